/*
 * Turns text into names and names into text with CR LF between them, and takes the host out of a
 * URL.
 */
#include "exchange/NamesText.h"

#include "platform/UrlCrack.h"

#include <array>

namespace quillet::exchange {

std::vector<std::string_view> SplitNamesText(std::string_view text) {
    std::vector<std::string_view> pieces;
    ForEachName(text, [&](std::string_view piece) { pieces.push_back(piece); });
    return pieces;
}

namespace {
template <typename Name>
std::string Join(std::span<const Name> names) {
    std::size_t size = 0;
    // Counts two bytes of CR LF for every name, one pair more than is written, so the appends
    // never reallocate: "a" and "bc" reserve 7 bytes and fill 5.
    for (const Name& name : names) size += std::string_view(name).size() + 2;
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text.append("\r\n");
        text.append(names[i]);
    }
    return text;
}
}  // namespace

std::string JoinNamesText(std::span<const std::string> names) { return Join(names); }
std::string JoinNamesText(std::span<const std::string_view> names) { return Join(names); }

std::optional<std::string> HostOfUrl(std::string_view url) {
    std::array<char, kCrackHostBufferChars> host;
    URL_COMPONENTSA parts;
    parts.lpszHostName = host.data();
    // The length goes in as the buffer's capacity and comes back as the host's length; zero means
    // the URL names no host.
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    if (!InternetCrackUrlA(url, ICU_DECODE, &parts) || parts.dwHostNameLength == 0)
        return std::nullopt;
    return std::string(host.data(), parts.dwHostNameLength);
}

}  // namespace quillet::exchange
