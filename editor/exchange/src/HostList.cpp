// The host list reader. A line is one of three shapes, told apart by how it begins and how
// many words it has; everything else is skipped:
//   ||ads.example.com^          an ad-blocking host rule with no option after the ^
//   0.0.0.0 ads.example.com     a hosts-file line: an address, then one or more names
//   ads.example.com             one host alone
// A "#" at the start of a line or after a blank begins a comment (hosts files); a "#" inside
// a word does not, so the element-hiding rules of filter lists ("example.com##.ad") stay
// whole words and are skipped like every other word that is no host.
#include "ImportFile.h"
#include "exchange/NamesText.h"
#include "exchange/SiteListReaders.h"
#include "platform/XmlDocument.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <string>

namespace quillet::exchange {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// An IPv4 or IPv6 address as hosts files write them (an IPv6 address may carry a zone:
// "fe80::1%lo0").
bool IsAddress(std::string_view word) {
    if (word.size() >= INET6_ADDRSTRLEN + 16) return false;
    std::string text(word.substr(0, word.find('%')));
    std::array<unsigned char, sizeof(in6_addr)> address{};
    return inet_pton(AF_INET, text.c_str(), address.data()) == 1 ||
           inet_pton(AF_INET6, text.c_str(), address.data()) == 1;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// The names a hosts file gives this machine and its local networks: never sites.
bool IsLocalName(std::string_view name) {
    static constexpr std::string_view kLocal[] = {
        "localhost",     "localhost.localdomain", "local",        "broadcasthost",
        "ip6-localhost", "ip6-loopback",          "ip6-localnet", "ip6-mcastprefix",
        "ip6-allnodes",  "ip6-allrouters",        "ip6-allhosts",
    };
    return std::any_of(std::begin(kLocal), std::end(kLocal),
                       [name](std::string_view local) { return EqualsAsciiNoCase(name, local); });
}

// The host rule for a bare name: as the host of an http address it must crack to exactly
// itself (no port, path, user or escape in it), it must not be an address, and it must be
// able to become the element the document stores a site as.
void AddHostName(std::string_view name, ImportNameList& names) {
    if (name.empty() || IsAddress(name) || IsLocalName(name)) return;
    const std::optional<std::string> host = HostOfUrl("http://" + std::string(name));
    if (!host || *host != name || !platform::XmlDocument::IsValidElementName(name)) return;
    names.Add(name);
}

// The next blank-separated word of text, taken off its front ("" when none is left).
std::string_view NextWord(std::string_view& text) {
    text = Trimmed(text);
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

void ReadLine(std::string_view line, ImportNameList& names) {
    line = Trimmed(line);
    if (line.substr(0, 2) == "||") {
        // Only the plain rule: whatever follows the ^ ($third-party, a path, a second rule)
        // narrows it to something a site list cannot say.
        if (line.size() > 3 && line.find('^') == line.size() - 1)
            AddHostName(line.substr(2, line.size() - 3), names);
        return;
    }
    // Filter list comments and section heads, and hosts-file comments.
    if (line.empty() || line.front() == '!' || line.front() == '[' || line.front() == '#') return;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '#' && IsBlank(line[i - 1])) {
            line = line.substr(0, i);
            break;
        }
    }
    const std::string_view first = NextWord(line);
    if (Trimmed(line).empty()) {
        AddHostName(first, names);
        return;
    }
    // A hosts-file line; it may give one address several names.
    if (!IsAddress(first)) return;
    for (std::string_view name = NextWord(line); !name.empty(); name = NextWord(line))
        AddHostName(name, names);
}

}  // namespace

bool ParseHostList(std::string_view bytes, ImportNameList& names) {
    if (bytes.size() > kMaxImportBytes) return false;
    ForEachName(bytes, [&](std::string_view line) { ReadLine(line, names); });
    return true;
}

bool ReadHostList(const std::string& path, ImportNameList& names) {
    std::string bytes;
    return ReadImportFile(path, bytes) && ParseHostList(bytes, names);
}

}  // namespace quillet::exchange
