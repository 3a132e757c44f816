#include "RegistryNames.h"

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace platform::registry {
namespace {

// Code points of bytes that are not UTF-8 are placed above the Unicode range so they never
// equal a decoded character.
constexpr char32_t kRawByteBase = 0x110000;

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = Utf8SequenceLength(text, pos);
    if (length == 0) {
        ++pos;
        return kRawByteBase + lead;
    }
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    pos += length;
    return cp;
}

locale_t Utf8Locale() {
    static locale_t const locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

char32_t Upper(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 0x20 : cp;
    if (cp >= kRawByteBase) return cp;
    locale_t locale = Utf8Locale();
    if (locale == locale_t{}) return cp;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale));
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) return 1;
    std::size_t length = (lead >> 5) == 0x6    ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (Upper(NextCodePoint(a, i)) != Upper(NextCodePoint(b, j))) return false;
    }
    return i == a.size() && j == b.size();
}

std::size_t NameHash(std::string_view name) {
    // FNV-1a over the upper-cased code points; ASCII, nearly every name, without decoding.
    std::uint64_t hash = 14695981039346656037ull;
    std::size_t pos = 0;
    while (pos < name.size()) {
        char32_t cp = static_cast<unsigned char>(name[pos]);
        if (cp < 0x80) {
            if (cp >= 'a' && cp <= 'z') cp -= 0x20;
            ++pos;
        } else {
            cp = Upper(NextCodePoint(name, pos));
        }
        hash = (hash ^ cp) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

LSTATUS SplitKeyPath(const char* path, std::vector<std::string>& steps) {
    steps.clear();
    if (path == nullptr) return ERROR_SUCCESS;
    std::string_view rest(path);
    if (rest.size() > 1 && rest.back() == '\\') rest.remove_suffix(1);
    if (rest.empty()) return ERROR_SUCCESS;
    while (true) {
        std::size_t cut = rest.find('\\');
        std::string_view step = rest.substr(0, cut);
        if (step.empty() || step.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
        steps.emplace_back(step);
        if (steps.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
        if (cut == std::string_view::npos) return ERROR_SUCCESS;
        rest.remove_prefix(cut + 1);
    }
}

}  // namespace platform::registry
