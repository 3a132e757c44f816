#include "filter/SiteList.h"

#include "filter/HostHash.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace filter {

std::uint64_t SiteList::KeyOf(std::string_view name) {
    if (name.empty()) return 0;
    // ASCII names, nearly all: the first eight bytes (NUL-padded) upper-cased at once.
    {
        std::uint64_t x = 0;
        std::memcpy(&x, name.data(), std::min<std::size_t>(name.size(), 8));
        if ((x & 0x8080808080808080ull) == 0) {
            const std::uint64_t ones = 0x0101010101010101ull;
            const std::uint64_t lower =
                (x + ones * (0x80 - 'a')) & ~(x + ones * (0x80 - 'z' - 1)) & (ones * 0x80);
            x -= lower >> 2;
            if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
            return x;
        }
    }
    // One byte of key per unit of the comparison (the case rule's unit keys): an ASCII
    // character upper-cased, or a non-ASCII letter whose capital is ASCII (dotless i, long
    // s); any other unit sorts after every ASCII one and saturates the rest of the key.
    std::uint64_t key = 0;
    std::size_t filled = 0;
    std::size_t i = 0;
    while (filled < 8 && i < name.size()) {
        std::size_t next = i;
        const std::uint32_t unit = platform::NoCaseKey(name, next);
        if (unit >= 0x80) break;
        i = next;
        key = (key << 8) | unit;
        ++filled;
    }
    const bool saturate = filled < 8 && i < name.size();
    for (; filled < 8; ++filled) key = (key << 8) | (saturate ? 0xFFu : 0x00u);
    return key;
}

void SiteList::Clear() {
    // Releases the memory too: a list of the other mode must not keep this one's size.
    Arena().swap(arena_);
    LargeVector<std::uint64_t>().swap(keys_);
    LargeVector<Span>().swap(spans_);
    std::vector<LargeVector<std::uint64_t>>().swap(index_);
    LargeVector<Slot>().swap(slots_);
    hasNonAscii_ = false;
}

void SiteList::Swap(SiteList& other) noexcept {
    arena_.swap(other.arena_);
    keys_.swap(other.keys_);
    spans_.swap(other.spans_);
    index_.swap(other.index_);
    slots_.swap(other.slots_);
    std::swap(hasNonAscii_, other.hasNonAscii_);
}

void SiteList::Append(std::string_view name) {
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    arena_.append(name);
    keys_.push_back(KeyOf(name));
    spans_.push_back(Span{offset, static_cast<std::uint32_t>(name.size())});
}

void SiteList::Sort() {
    // The hash table first, while the names still lie in the order of the arena: the pass
    // over them reads memory front to back.
    BuildHashIndex();
    // Keys and spans sorted together, so the comparison reads neighbouring memory; only
    // names with equal keys are compared in full.
    struct Entry {
        std::uint64_t key;
        Span span;
    };
    std::vector<Entry> entries(keys_.size());
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = Entry{keys_[i], spans_[i]};
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        if (a.key != b.key) return a.key < b.key;
        return platform::CompareNoCase(Name(a.span), Name(b.span)) < 0;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keys_[i] = entries[i].key;
        spans_[i] = entries[i].span;
    }
    arena_.shrink_to_fit();
    keys_.shrink_to_fit();
    spans_.shrink_to_fit();
    BuildIndex();
}

namespace {

// The first position in [0, size) whose key is not below `key` (size when none), without
// branches on the data.
std::size_t LowerBoundIn(const std::uint64_t* keys, std::size_t size, std::uint64_t key) {
    if (size == 0) return 0;
    const std::uint64_t* base = keys;
    std::size_t length = size;
    while (length > 1) {
        const std::size_t half = length / 2;
        base = (base[half - 1] < key) ? base + half : base;
        length -= half;
    }
    return static_cast<std::size_t>(base - keys) + (*base < key ? 1 : 0);
}

}  // namespace

void SiteList::BuildIndex() {
    index_.clear();
    const LargeVector<std::uint64_t>* below = &keys_;
    while (below->size() > kFanOut * kFanOut) {
        LargeVector<std::uint64_t> level;
        level.reserve(below->size() / kFanOut + 1);
        for (std::size_t i = 0; i < below->size(); i += kFanOut) level.push_back((*below)[i]);
        index_.push_back(std::move(level));
        below = &index_.back();
    }
}

std::size_t SiteList::LowerBound(std::uint64_t key) const {
    // The top level is small enough for a plain search; every level below narrows the
    // answer to one block of kFanOut keys, read from one or two adjacent cache lines.
    if (index_.empty()) return LowerBoundIn(keys_.data(), keys_.size(), key);
    std::size_t count = LowerBoundIn(index_.back().data(), index_.back().size(), key);
    for (std::size_t level = index_.size(); level-- > 0;) {
        const LargeVector<std::uint64_t>& keys = level == 0 ? keys_ : index_[level - 1];
        if (count == 0) continue;  // the first key of this level is not below either
        // keys[(count - 1) * kFanOut] < key <= keys[count * kFanOut]
        const std::size_t first = (count - 1) * kFanOut + 1;
        const std::size_t end = std::min(count * kFanOut, keys.size());
        std::size_t below = 0;
        for (std::size_t i = first; i < end; ++i) below += keys[i] < key;
        count = first + below;
    }
    return count;
}

namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// CompareNoCase equality of two ASCII texts.
bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

// HashHost of the ASCII capitals of an ASCII text, without a copy of it.
std::uint64_t HashOfAsciiCapitals(std::string_view name) {
    HostHasher hasher;
    for (std::size_t i = 0; i < name.size(); i += 8) {
        char word[8] = {};
        const std::size_t n = std::min<std::size_t>(8, name.size() - i);
        for (std::size_t k = 0; k < n; ++k) word[k] = AsciiUpper(name[i + k]);
        std::uint64_t value;
        std::memcpy(&value, word, 8);
        hasher.Word(value);
    }
    return hasher.Finish(name.size());
}

std::size_t SlotOf(std::uint64_t hash, std::size_t mask) {
    return static_cast<std::size_t>(hash) & mask;
}

std::uint16_t TagOf(std::uint64_t hash) { return static_cast<std::uint16_t>(hash >> 48); }

// HashOfAsciiCapitals of a name that goes into the table, or nothing for one that does not
// (not ASCII, or too long for a slot: a slot holds the length plus one in 16 bits), in one
// pass over it.
bool HashIfHashable(std::string_view name, std::uint64_t& hash) {
    if (name.size() >= 0xFFFF) return false;
    HostHasher hasher;
    for (std::size_t i = 0; i < name.size(); i += 8) {
        const std::size_t n = std::min<std::size_t>(8, name.size() - i);
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + i, n);
        if (word & 0x8080808080808080ull) return false;
        // ASCII capitals, eight at once: 0x20 comes off each byte in 'a'..'z'.
        const std::uint64_t ones = 0x0101010101010101ull;
        const std::uint64_t lower =
            (word + ones * (0x80 - 'a')) & ~(word + ones * (0x80 - 'z' - 1)) & (ones * 0x80);
        hasher.Word(word - (lower >> 2));
    }
    hash = hasher.Finish(name.size());
    return true;
}

}  // namespace

void SiteList::BuildHashIndex() {
    LargeVector<Slot>().swap(slots_);
    hasNonAscii_ = false;
    // Hashes first, so the slot each name goes to can be fetched well before it is needed.
    constexpr std::uint64_t kUnhashed = 0;  // a real hash of 0 is only probed, never stored
    std::vector<std::uint64_t> hashes(spans_.size(), kUnhashed);
    std::vector<bool> hashable(spans_.size(), false);
    std::size_t count = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        std::uint64_t hash = 0;
        if (HashIfHashable(Name(spans_[i]), hash)) {
            hashes[i] = hash;
            hashable[i] = true;
            ++count;
        } else {
            hasNonAscii_ = true;
        }
    }
    if (count == 0) return;
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, Slot{0, 0, 0});
    const std::size_t mask = size - 1;
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (i + kAhead < spans_.size())
            __builtin_prefetch(&slots_[SlotOf(hashes[i + kAhead], mask)], 1);
        if (!hashable[i]) continue;
        const Span span = spans_[i];
        const std::uint64_t hash = hashes[i];
        std::size_t at = SlotOf(hash, mask);
        bool present = false;
        for (; slots_[at].lengthPlusOne != 0; at = (at + 1) & mask) {
            // Duplicates stay in the list; one of them in the table answers for all.
            const Slot slot = slots_[at];
            if (slot.tag == TagOf(hash) && slot.lengthPlusOne - 1u == span.length &&
                AsciiEqualNoCase(Name(Span{slot.offset, slot.lengthPlusOne - 1u}), Name(span))) {
                present = true;
                break;
            }
        }
        if (!present)
            slots_[at] =
                Slot{span.offset, static_cast<std::uint16_t>(span.length + 1), TagOf(hash)};
    }
}

bool SiteList::HashContains(std::string_view host, std::uint64_t hash) const {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    const std::uint16_t tag = TagOf(hash);
    for (std::size_t at = SlotOf(hash, mask);; at = (at + 1) & mask) {
        const Slot slot = slots_[at];
        if (slot.lengthPlusOne == 0) return false;
        if (slot.tag != tag || slot.lengthPlusOne - 1u != host.size()) continue;
        const char* name = arena_.data() + slot.offset;
        // Names are stored in capitals as a rule, and hosts come so from the scan.
        if (std::memcmp(name, host.data(), host.size()) == 0 ||
            AsciiEqualNoCase(std::string_view(name, host.size()), host))
            return true;
    }
}

bool SiteList::Contains(std::string_view host) const {
    if (keys_.empty()) return false;
    if (!IsAscii(host)) return SortedContains(host);
    return Contains(host, true, HashOfAsciiCapitals(host));
}

bool SiteList::Contains(std::string_view host, bool ascii, std::uint64_t hash) const {
    if (keys_.empty()) return false;
    if (!ascii) return SortedContains(host);
    if (HashContains(host, hash)) return true;
    // Only a non-ASCII name can still equal an ASCII host.
    return hasNonAscii_ && SortedContains(host);
}

bool SiteList::SortedContains(std::string_view host) const {
    const std::uint64_t key = KeyOf(host);
    std::size_t low = LowerBound(key);
    if (low == keys_.size() || keys_[low] != key) return false;
    // The names with this key (usually just one): a binary search with the full comparison.
    std::size_t high = low + 1;
    if (high < keys_.size() && keys_[high] == key)
        high = key == UINT64_MAX ? keys_.size() : LowerBound(key + 1);
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const int order = platform::CompareNoCase(Name(spans_[mid]), host);
        if (order == 0) return true;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

std::string_view SiteList::At(std::size_t index) const { return Name(spans_[index]); }

std::size_t SiteList::HeapBytes() const {
    // A string's inline buffer is no heap memory.
    const std::size_t inlineChars = Arena().capacity();
    const std::size_t arena = arena_.capacity() > inlineChars ? arena_.capacity() + 1 : 0;
    std::size_t index = index_.capacity() * sizeof(std::vector<std::uint64_t>);
    for (const auto& level : index_) index += level.capacity() * sizeof(std::uint64_t);
    return arena + keys_.capacity() * sizeof(std::uint64_t) + spans_.capacity() * sizeof(Span) +
           index + slots_.capacity() * sizeof(Slot);
}

}  // namespace filter
