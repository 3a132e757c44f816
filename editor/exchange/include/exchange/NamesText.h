// The names text that site lists exchange through the clipboard and drag-and-drop (names
// joined by CR LF), and the host of a dropped or pasted address.
//
// Line ends: a piece ends at a CR or an LF; any run of further CR and LF characters after it
// belongs to the same separator, so "a\r\n\r\nb", "a\nb" and "a\rb" all give "a" and "b".
// LF alone ends a line here because text on this platform ends its lines with LF: a
// names text from any other program would otherwise be one long name. Empty pieces (a
// text that ends with a line end, or an empty text) give no name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::exchange {

// The pieces of a names text in order, as views into text; no piece is empty.
std::vector<std::string_view> SplitNamesText(std::string_view text);

// Calls visit(piece) for every piece of SplitNamesText, without building the vector.
template <typename Visit>
void ForEachName(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        if (end > start) visit(text.substr(start, end - start));
        start = end;
        while (start < n && (text[start] == '\r' || text[start] == '\n')) ++start;
    }
}

// The names joined by CR LF, none after the last: the text Copy puts on the clipboard.
std::string JoinNamesText(std::span<const std::string> names);
std::string JoinNamesText(std::span<const std::string_view> names);

// The host name of an address, escapes decoded (URL cracking with ICU_DECODE into the
// system's 260-character buffer), or none when the address does not crack or names no
// host: bare host names, relative links, mailto: and javascript: addresses give none.
std::optional<std::string> HostOfUrl(std::string_view url);

}  // namespace quillet::exchange
