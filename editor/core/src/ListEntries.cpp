#include "ListEntries.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace quillet::core {
namespace {

// The name an entry is matched by: the part after a namespace prefix, as the document's
// lookups take it.
std::string_view MatchName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A keyed hash of the exact name, so names read from a hostile file cannot be chosen to
// make the table of one removal collide.
struct KeyedHash {
    std::size_t operator()(std::string_view name) const {
        static const std::array<unsigned char, crypto_shorthash_KEYBYTES> key = [] {
            std::array<unsigned char, crypto_shorthash_KEYBYTES> bytes;
            // After a failed sodium_init randombytes_buf still reads the kernel's source.
            if (sodium_init() < 0) {
                randombytes_buf(bytes.data(), bytes.size());
                return bytes;
            }
            randombytes_buf(bytes.data(), bytes.size());
            return bytes;
        }();
        std::array<unsigned char, crypto_shorthash_BYTES> out;
        crypto_shorthash(out.data(), reinterpret_cast<const unsigned char*>(name.data()),
                         name.size(), key.data());
        std::size_t value;
        std::memcpy(&value, out.data(), sizeof value);
        return value;
    }
};

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

std::size_t EntryCount(const config::ConfigDocument& document, std::string_view listPath) {
    std::size_t count = 0;
    if (const platform::XmlNode list = document.Document().SelectSingleNode(listPath)) {
        for (platform::XmlNode child = list.FirstChild(); child; child = child.NextSibling())
            ++count;
    }
    return count;
}

std::vector<std::string> LastEntryNames(const config::ConfigDocument& document,
                                        std::string_view listPath, std::size_t count) {
    const std::size_t total = EntryCount(document, listPath);
    const std::size_t skip = total - std::min(count, total);
    std::vector<std::string> names;
    names.reserve(total - skip);
    std::size_t index = 0;
    if (const platform::XmlNode list = document.Document().SelectSingleNode(listPath)) {
        for (platform::XmlNode child = list.FirstChild(); child;
             child = child.NextSibling(), ++index) {
            if (index >= skip) names.emplace_back(child.Name());
        }
    }
    return names;
}

std::vector<std::optional<std::size_t>> RemovalPlaces(const config::ConfigDocument& document,
                                                      std::string_view listPath,
                                                      std::span<const std::string_view> names) {
    std::vector<std::optional<std::size_t>> places(names.size());
    const platform::XmlNode list = document.Document().SelectSingleNode(listPath);
    if (!list || names.empty()) return places;
    // The removals of each name, chained in their order: the k-th removal of a name takes
    // the k-th entry of that name.
    struct Chain {
        std::uint32_t next;  // the first removal of the name not yet given a place
        std::uint32_t last;
    };
    std::unordered_map<std::string_view, Chain, KeyedHash> chains;
    chains.reserve(names.size());
    std::vector<std::uint32_t> following(names.size(), kNone);
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        // The document removes nothing for a text no element can be named.
        if (!platform::XmlDocument::IsValidElementName(names[i])) continue;
        const auto [chain, added] = chains.try_emplace(names[i], Chain{i, i});
        if (!added) {
            following[chain->second.last] = i;
            chain->second.last = i;
        }
    }
    std::size_t place = 0;
    for (platform::XmlNode child = list.FirstChild(); child; child = child.NextSibling(), ++place) {
        const auto chain = chains.find(MatchName(child.Name()));
        if (chain == chains.end() || chain->second.next == kNone) continue;
        places[chain->second.next] = place;
        chain->second.next = following[chain->second.next];
    }
    return places;
}

}  // namespace quillet::core
