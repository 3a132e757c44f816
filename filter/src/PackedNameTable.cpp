#include "filter/PackedNameTable.h"

#include "filter/HostHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace filter {
namespace {

static_assert(std::endian::native == std::endian::little);

constexpr std::size_t kHeader = 2;  // bytes used, marks
constexpr std::size_t kRoom = PackedNameTable::kBucketBytes - kHeader;
constexpr unsigned char kOverflowed = 1;
constexpr std::size_t kOutOfLine = 8;  // tag, 0, 4-byte offset, 2-byte length
// Buckets are sized for this share of their room, so few overflow.
constexpr std::size_t kFillPercent = 60;
// A staged name: its hash, its length, then its capitals.
constexpr std::size_t kStagedHeader = 10;
constexpr std::size_t kStagingStart = std::size_t{1} << 20;

std::size_t EntryBytes(std::size_t length) {
    return length <= PackedNameTable::kInlineLength ? 2 + length : kOutOfLine;
}

std::uint64_t Load8(const void* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// Equality of n >= 1 bytes where eight bytes from each start are readable.
bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n <= 8) {
        const std::uint64_t mask = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        return ((Load8(a) ^ Load8(b)) & mask) == 0;
    }
    if (n <= 16) return Load8(a) == Load8(b) && Load8(a + n - 8) == Load8(b + n - 8);
    return std::memcmp(a, b, n) == 0;
}

// ASCII capitals of eight bytes at once: 0x20 comes off each byte in 'a'..'z'.
std::uint64_t AsciiCapitals(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t lower =
        (word + ones * (0x80 - 'a')) & ~(word + ones * (0x80 - 'z' - 1)) & (ones * 0x80);
    return word - (lower >> 2);
}

}  // namespace

const void* PackedNameTable::BucketAddress(std::uint64_t hash) const {
    if (bucketCount_ == 0) return nullptr;
    return buckets_.Data() + BucketOf(hash) * kBucketBytes;
}

bool PackedNameTable::InBucket(const unsigned char* bucket, const char* key, std::size_t length,
                               std::uint8_t tag) const {
    const unsigned char* p = bucket + kHeader;
    const unsigned char* end = p + bucket[0];
    while (p < end) {
        const std::size_t entryLength = p[1];
        if (entryLength != 0) {
            if (p[0] == tag && entryLength == length &&
                SameBytes(reinterpret_cast<const char*>(p + 2), key, length))
                return true;
            p += 2 + entryLength;
            continue;
        }
        std::uint32_t offset;
        std::uint16_t longLength;
        std::memcpy(&offset, p + 2, 4);
        std::memcpy(&longLength, p + 6, 2);
        if (p[0] == tag && longLength == length &&
            std::memcmp(longNames_.data() + offset, key, length) == 0)
            return true;
        p += kOutOfLine;
    }
    return false;
}

bool PackedNameTable::Find(const char* key, std::size_t length, std::uint64_t hash) const {
    if (bucketCount_ == 0 || length == 0 || length > kMaxLength) return false;
    const std::uint8_t tag = TagOf(hash);
    std::size_t at = BucketOf(hash);
    const auto* base = reinterpret_cast<const unsigned char*>(buckets_.Data());
    for (std::size_t visited = 0; visited < bucketCount_; ++visited) {
        const unsigned char* bucket = base + at * kBucketBytes;
        if (InBucket(bucket, key, length, tag)) return true;
        if (!(bucket[1] & kOverflowed)) return false;
        at = at + 1 == bucketCount_ ? 0 : at + 1;
    }
    return false;
}

bool PackedNameTable::Insert(const char* name, std::size_t length, std::uint64_t hash) {
    const std::uint8_t tag = TagOf(hash);
    const std::size_t bytes = EntryBytes(length);
    std::size_t at = BucketOf(hash);
    auto* base = reinterpret_cast<unsigned char*>(buckets_.Data());
    for (std::size_t visited = 0; visited < bucketCount_; ++visited) {
        unsigned char* bucket = base + at * kBucketBytes;
        // Room only shrinks, so an equal name (as large as this one) sits in this bucket or
        // an earlier one of the run when this is the first with room: a duplicate is found
        // before it could be placed twice.
        if (InBucket(bucket, name, length, tag)) return true;
        if (bucket[0] + bytes <= kRoom) {
            unsigned char* entry = bucket + kHeader + bucket[0];
            entry[0] = tag;
            if (length <= kInlineLength) {
                entry[1] = static_cast<unsigned char>(length);
                std::memcpy(entry + 2, name, length);
            } else {
                const auto offset = static_cast<std::uint32_t>(longNames_.size());
                const auto longLength = static_cast<std::uint16_t>(length);
                longNames_.append(name, length);
                entry[1] = 0;
                std::memcpy(entry + 2, &offset, 4);
                std::memcpy(entry + 6, &longLength, 2);
            }
            bucket[0] = static_cast<unsigned char>(bucket[0] + bytes);
            return true;
        }
        bucket[1] |= kOverflowed;
        at = at + 1 == bucketCount_ ? 0 : at + 1;
    }
    return false;
}

std::size_t PackedNameTable::HeapBytes() const {
    // A string's inline buffer is no heap memory.
    const std::size_t inlineChars = std::string().capacity();
    const std::size_t longNames =
        longNames_.capacity() > inlineChars ? longNames_.capacity() + 1 : 0;
    return buckets_.Size() + longNames;
}

bool PackedNameTable::Builder::AddAscii(std::string_view name) {
    const std::size_t length = name.size();
    if (length == 0 || length > kMaxLength) return false;
    // Room for the record and for whole words of capitals past its end.
    const std::size_t need = used_ + kStagedHeader + length + 8;
    if (need > staging_.Size())
        staging_.Grow(std::max(need, std::max(kStagingStart, 2 * staging_.Size())));
    char* record = staging_.Data() + used_;
    char* out = record + kStagedHeader;
    HostHasher hasher;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const std::uint64_t word = Load8(name.data() + i);
        if (word & 0x8080808080808080ull) return false;
        const std::uint64_t upper = AsciiCapitals(word);
        std::memcpy(out + i, &upper, 8);
        hasher.Word(upper);
    }
    if (i < length) {
        // The last bytes as the low ones of a word that ends with the name (no byte past
        // its end is read), or, for a short name, copied.
        std::uint64_t word = 0;
        if (length >= 8)
            word = Load8(name.data() + length - 8) >> (8 * (8 - (length - i)));
        else
            std::memcpy(&word, name.data(), length);
        if (word & 0x8080808080808080ull) return false;
        const std::uint64_t upper = AsciiCapitals(word);  // the zero padding stays zero
        std::memcpy(out + i, &upper, 8);
        hasher.Word(upper);
    }
    const std::uint64_t hash = hasher.Finish(length);
    const auto staged = static_cast<std::uint16_t>(length);
    std::memcpy(record, &hash, 8);
    std::memcpy(record + 8, &staged, 2);
    used_ += kStagedHeader + length;
    ++count_;
    entryBytes_ += EntryBytes(length);
    return true;
}

PackedNameTable PackedNameTable::Builder::Build() {
    PackedNameTable table;
    if (count_ == 0) return table;
    std::size_t buckets = (entryBytes_ * 100 + kRoom * kFillPercent - 1) / (kRoom * kFillPercent);
    const char* staged = staging_.Data();
    const auto hashAt = [staged](std::size_t at) { return Load8(staged + at); };
    const auto lengthAt = [staged](std::size_t at) {
        std::uint16_t length;
        std::memcpy(&length, staged + at + 8, 2);
        return static_cast<std::size_t>(length);
    };
    for (;;) {
        table.bucketCount_ = buckets;
        table.buckets_ = MappedMemory((buckets + 1) * kBucketBytes);
        table.buckets_.Prefault();
        table.longNames_.clear();
        // The bucket of a name a few names ahead is fetched while this one goes in: the
        // table is far larger than the caches, and each insert would wait for its line.
        constexpr std::size_t kAhead = 12;
        std::size_t ahead = 0;
        for (std::size_t n = 0; n < kAhead && ahead < used_; ++n) {
            __builtin_prefetch(table.BucketAddress(hashAt(ahead)), 1);
            ahead += kStagedHeader + lengthAt(ahead);
        }
        bool placed = true;
        for (std::size_t at = 0; at < used_ && placed;) {
            if (ahead < used_) {
                __builtin_prefetch(table.BucketAddress(hashAt(ahead)), 1);
                ahead += kStagedHeader + lengthAt(ahead);
            }
            const std::size_t length = lengthAt(at);
            placed = table.Insert(staged + at + kStagedHeader, length, hashAt(at));
            at += kStagedHeader + length;
        }
        if (placed) break;
        buckets *= 2;  // no bucket had room for some name: only with freak lengths
    }
    staging_ = MappedMemory();
    used_ = count_ = entryBytes_ = 0;
    return table;
}

}  // namespace filter
