#include "filter/PackedNameTable.h"

#include "filter/HostHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace filter {
namespace {

static_assert(std::endian::native == std::endian::little);

// Buckets are sized for this share of their name bytes, so few overflow.
constexpr std::size_t kFillPercent = 60;
// A staged name: its hash, its length, then its capitals.
constexpr std::size_t kStagedHeader = 10;
constexpr std::size_t kStagingStart = std::size_t{1} << 20;

// ASCII capitals of eight bytes at once: 0x20 comes off each byte in 'a'..'z'.
std::uint64_t AsciiCapitals(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t lower =
        (word + ones * (0x80 - 'a')) & ~(word + ones * (0x80 - 'z' - 1)) & (ones * 0x80);
    return word - (lower >> 2);
}

}  // namespace

bool PackedNameTable::Insert(const char* name, std::size_t length, std::uint64_t hash) {
    const std::uint8_t tag = TagOf(hash);
    const bool outOfLine = length > kInlineLength;
    const std::size_t bytes = outOfLine ? kLongEntry : length;
    std::size_t at = BucketOf(hash);
    for (std::size_t visited = 0; visited < bucketCount_; ++visited) {
        auto* bucket = reinterpret_cast<unsigned char*>(buckets_.Data() + at * kBucketBytes);
        const std::size_t count = bucket[kCount];
        // Room only shrinks, so an equal name (as large as this one) sits in this bucket or
        // an earlier one of the run when this is the first with room: a duplicate is found
        // before it could be placed twice.
        for (unsigned entry = 0; entry < count; ++entry) {
            if (bucket[kTags + entry] == tag && EntryIs(bucket, entry, name, length)) return true;
        }
        const std::size_t used = count == 0 ? 0 : bucket[kEnds + count - 1];
        if (count < kEntries && used + bytes <= kDataBytes) {
            unsigned char* data = bucket + kData + used;
            if (outOfLine) {
                const auto offset = static_cast<std::uint32_t>(longNames_.size());
                const auto longLength = static_cast<std::uint16_t>(length);
                longNames_.append(name, length);
                std::memcpy(data, &offset, 4);
                std::memcpy(data + 4, &longLength, 2);
                bucket[kOutOfLine] = static_cast<unsigned char>(bucket[kOutOfLine] | (1u << count));
            } else {
                std::memcpy(data, name, length);
            }
            bucket[kTags + count] = tag;
            bucket[kEnds + count] = static_cast<unsigned char>(used + bytes);
            bucket[kCount] = static_cast<unsigned char>(count + 1);
            return true;
        }
        bucket[kMarks] |= kOverflowed;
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

bool PackedNameTable::CapitalsOf(std::string_view name, char* out, std::uint64_t& hash) {
    const std::size_t length = name.size();
    if (length == 0 || length > kMaxLength) return false;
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
    hash = hasher.Finish(length);
    return true;
}

bool PackedNameTable::Builder::AddAscii(std::string_view name) {
    const std::size_t length = name.size();
    if (length == 0 || length > kMaxLength) return false;
    // Room for the record and for whole words of capitals past its end.
    const std::size_t need = used_ + kStagedHeader + length + 8;
    if (need > staging_.Size())
        staging_.Grow(std::max(need, std::max(kStagingStart, 2 * staging_.Size())));
    char* record = staging_.Data() + used_;
    std::uint64_t hash = 0;
    if (!CapitalsOf(name, record + kStagedHeader, hash)) return false;
    const auto staged = static_cast<std::uint16_t>(length);
    std::memcpy(record, &hash, 8);
    std::memcpy(record + 8, &staged, 2);
    used_ += kStagedHeader + length;
    ++count_;
    dataBytes_ += length > kInlineLength ? kLongEntry : length;
    return true;
}

PackedNameTable PackedNameTable::Builder::Build() {
    PackedNameTable table;
    if (count_ == 0) return table;
    // Enough buckets for the names' bytes at the fill share, and for their number with
    // room to spare.
    std::size_t buckets =
        (dataBytes_ * 100 + kDataBytes * kFillPercent - 1) / (kDataBytes * kFillPercent);
    buckets = std::max(buckets, (count_ + kEntries / 2 - 1) / (kEntries / 2));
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
    used_ = count_ = dataBytes_ = 0;
    return table;
}

}  // namespace filter
