#include "filter/SiteList.h"

#include "platform/TextCase.h"

#include <algorithm>

namespace filter {
namespace {

// No ASCII key has its top bit set, so this marks "no key: compare the names".
constexpr std::uint64_t kNoKey = 0x8000000000000000ull;

std::uint64_t KeyOf(std::string_view name) {
    std::uint64_t key = 0;
    const std::size_t n = std::min<std::size_t>(name.size(), 8);
    for (std::size_t i = 0; i < 8; ++i) {
        unsigned char c = 0;
        if (i < n) {
            c = static_cast<unsigned char>(name[i]);
            if (c >= 0x80) return kNoKey;
            if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 0x20);
        }
        key = (key << 8) | c;
    }
    return key;
}

}  // namespace

void SiteList::Clear() {
    // Releases the memory too: a list of the other mode must not keep this one's size.
    std::string().swap(arena_);
    std::vector<Entry>().swap(entries_);
}

void SiteList::Append(std::string_view name) {
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    arena_.append(name);
    entries_.push_back(Entry{KeyOf(name), offset, static_cast<std::uint32_t>(name.size())});
}

int SiteList::Compare(const Entry& entry, std::uint64_t key, std::string_view name) const {
    if (((entry.key | key) & kNoKey) == 0 && entry.key != key) return entry.key < key ? -1 : 1;
    return platform::CompareNoCase(Name(entry), name);
}

void SiteList::Sort() {
    std::sort(entries_.begin(), entries_.end(),
              [this](const Entry& a, const Entry& b) { return Compare(a, b.key, Name(b)) < 0; });
    arena_.shrink_to_fit();
    entries_.shrink_to_fit();
}

bool SiteList::Contains(std::string_view host) const {
    const std::uint64_t key = KeyOf(host);
    std::size_t low = 0;
    std::size_t high = entries_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const int order = Compare(entries_[mid], key, host);
        if (order == 0) return true;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

std::string_view SiteList::At(std::size_t index) const { return Name(entries_[index]); }

std::size_t SiteList::HeapBytes() const {
    // A string's inline buffer is no heap memory.
    const std::size_t inlineChars = std::string().capacity();
    const std::size_t arena = arena_.capacity() > inlineChars ? arena_.capacity() + 1 : 0;
    return arena + entries_.capacity() * sizeof(Entry);
}

}  // namespace filter
