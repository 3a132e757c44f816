#include "Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <string_view>

namespace platform::xml_detail {
namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The encoding an ASCII-compatible text names in its XML declaration, or empty.
std::string_view DeclaredName(std::string_view bytes) {
    if (!StartsWith(bytes, "<?xml") || bytes.size() < 6 || !IsBlank(bytes[5])) return {};
    const std::size_t close = bytes.find("?>");
    const std::string_view declaration = bytes.substr(0, close);
    std::size_t at = declaration.find("encoding");
    while (at != std::string_view::npos) {
        // Only as an attribute: after a blank, then optional blanks, "=", a quote.
        if (at > 0 && IsBlank(declaration[at - 1])) {
            std::size_t i = at + 8;
            while (i < declaration.size() && IsBlank(declaration[i])) ++i;
            if (i < declaration.size() && declaration[i] == '=') {
                ++i;
                while (i < declaration.size() && IsBlank(declaration[i])) ++i;
                if (i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) {
                    const char quote = declaration[i];
                    const std::size_t end = declaration.find(quote, i + 1);
                    if (end == std::string_view::npos) return {};
                    return declaration.substr(i + 1, end - i - 1);
                }
            }
        }
        at = declaration.find("encoding", at + 1);
    }
    return {};
}

class Converter {
public:
    explicit Converter(const std::string& from) : cd_(::iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (Ok()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // False when the input holds a sequence that is invalid or incomplete.
    bool Convert(std::string_view in, std::string& out) {
        out.clear();
        out.resize(in.size() * 2 + 16);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        std::size_t used = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t rc = ::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            used = out.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno != E2BIG) return false;
            out.resize(out.size() * 2);
        }
        out.resize(used);
        return true;
    }

private:
    iconv_t cd_;
};

Result<void> ConvertFrom(std::string& bytes, std::string_view body, const std::string& name) {
    Converter converter(name);
    if (!converter.Ok()) {
        return Unexpected(ErrorKind::Malformed, "unsupported encoding " + name);
    }
    std::string converted;
    if (!converter.Convert(body, converted)) {
        return Unexpected(ErrorKind::Malformed, "not valid " + name);
    }
    bytes = std::move(converted);
    return Ok();
}

}  // namespace

Result<void> ConvertToUtf8(std::string& bytes, DeclaredEncoding encoding) {
    if (encoding == DeclaredEncoding::Ignore) return Ok();
    const std::string_view view = bytes;
    // A byte order mark, longest first (the UTF-32 LE mark begins with the UTF-16 LE one).
    struct Mark {
        std::string_view bytes;
        const char* encoding;
    };
    static constexpr Mark kMarks[] = {
        {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
        {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
        {"\xFF\xFE", "UTF-16LE"},
        {"\xFE\xFF", "UTF-16BE"},
    };
    for (const Mark& mark : kMarks) {
        if (StartsWith(view, mark.bytes)) {
            return ConvertFrom(bytes, view.substr(mark.bytes.size()), mark.encoding);
        }
    }
    if (StartsWith(view, "\xEF\xBB\xBF")) return Ok();
    // No mark: the first "<" tells a wide text apart.
    static constexpr Mark kWideStarts[] = {
        {std::string_view("<\0\0\0", 4), "UTF-32LE"},
        {std::string_view("\0\0\0<", 4), "UTF-32BE"},
        {std::string_view("<\0?\0", 4), "UTF-16LE"},
        {std::string_view("\0<\0?", 4), "UTF-16BE"},
    };
    for (const Mark& start : kWideStarts) {
        if (StartsWith(view, start.bytes)) return ConvertFrom(bytes, view, start.encoding);
    }
    const std::string declared = AsciiLowered(DeclaredName(view));
    if (declared.empty() || declared == "utf-8" || declared == "utf8" ||
        declared.starts_with("utf-16") || declared.starts_with("utf-32") ||
        declared.starts_with("ucs-")) {
        return Ok();
    }
    return ConvertFrom(bytes, view, std::string(DeclaredName(view)));
}

}  // namespace platform::xml_detail
