#include "filter/PackedNameTable.h"

#include "filter/HostHash.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace filter {
namespace {

static_assert(std::endian::native == std::endian::little);

// A staged name: its hash, its length, then its capitals.
constexpr std::size_t kStagedHeader = 10;
constexpr std::size_t kStagingStart = std::size_t{1} << 20;
constexpr unsigned char kLastByte = 0x80;

std::uint64_t Load8(const void* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// ASCII capitals of eight bytes at once: 0x20 comes off each byte in 'a'..'z'.
std::uint64_t AsciiCapitals(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t lower =
        (word + ones * (0x80 - 'a')) & ~(word + ones * (0x80 - 'z' - 1)) & (ones * 0x80);
    return word - (lower >> 2);
}

// A staged name's mark (in its length's top bit): it may be a duplicate.
constexpr std::uint16_t kMaybeSeen = 0x8000;

// The length of the name that begins at `name` (its last byte is marked); 16 bytes past any
// byte of it are readable (the arena's padding).
std::size_t NameLength(const char* name) {
#if defined(__SSE2__)
    for (std::size_t at = 0;; at += 16) {
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name + at))));
        if (ends != 0) return at + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
    }
#else
    std::size_t n = 0;
    while (!(static_cast<unsigned char>(name[n]) & kLastByte)) ++n;
    return n + 1;
#endif
}

// Whether the names that begin at `a` and `b` are the same.
bool SameName(const char* a, const char* b) {
    const std::size_t length = NameLength(a);
    return NameLength(b) == length && std::memcmp(a, b, length) == 0;
}

// Whether the name at `name` is the key of `length` bytes (more than 32: the rare long one).
bool IsLongKey(const char* name, const char* key, std::size_t length) {
    return NameLength(name) == length && std::memcmp(name, key, length - 1) == 0 &&
           static_cast<unsigned char>(name[length - 1]) ==
               (static_cast<unsigned char>(key[length - 1]) | kLastByte);
}

}  // namespace

bool PackedNameTable::FindPassed(const char* key, std::size_t length, std::uint64_t hash) const {
    const std::size_t bucket = BucketOf(hash, buckets_);
    const std::uint32_t* starts = Starts();
    const char* arena = Arena();
    const char* name = arena + starts[bucket];
    const char* const end = arena + starts[bucket + 1];
#if defined(__SSE2__)
    if (length <= 32) {
        // The key in two blocks, zero past its end, its last byte marked as a name's is.
        const __m128i index0 = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i index1 =
            _mm_setr_epi8(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        const __m128i size = _mm_set1_epi8(static_cast<char>(length));
        const __m128i last = _mm_set1_epi8(static_cast<char>(length - 1));
        const __m128i mark = _mm_set1_epi8(static_cast<char>(kLastByte));
        const auto keyBlock = [&](const char* at, __m128i index) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i kept = _mm_and_si128(bytes, _mm_cmplt_epi8(index, size));
            return _mm_or_si128(kept, _mm_and_si128(_mm_cmpeq_epi8(index, last), mark));
        };
        const __m128i key0 = keyBlock(key, index0);
        const __m128i key1 = keyBlock(key + 16, index1);
        const auto wanted = static_cast<std::uint32_t>((std::uint64_t{1} << length) - 1);
        while (name < end) {
            const __m128i name0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
            const __m128i name1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16));
            const auto same =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(name0, key0))) |
                (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(name1, key1))) << 16);
            if ((same & wanted) == wanted) return true;
            // On to the byte after this name's last one.
            const auto ends = static_cast<std::uint32_t>(_mm_movemask_epi8(name0)) |
                              (static_cast<std::uint32_t>(_mm_movemask_epi8(name1)) << 16);
            name +=
                ends != 0 ? static_cast<std::size_t>(std::countr_zero(ends)) + 1 : NameLength(name);
        }
        return false;
    }
#endif
    for (; name < end; name += NameLength(name)) {
        if (length <= 32 ? NameLength(name) == length && std::memcmp(name, key, length - 1) == 0 &&
                               static_cast<unsigned char>(name[length - 1]) ==
                                   (static_cast<unsigned char>(key[length - 1]) | kLastByte)
                         : IsLongKey(name, key, length))
            return true;
    }
    return false;
}

void PackedNameTable::GiveMemoryTo(SpareMemory& spare) {
    spare.Give(std::move(memory_));
    filterBlocks_ = buckets_ = names_ = 0;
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

PackedNameTable::Builder::~Builder() { ReturnStaging(); }

void PackedNameTable::Builder::ReturnStaging() {
    if (spare_) spare_->Give(std::move(staging_));
    staging_ = MappedMemory();
    used_ = count_ = nameBytes_ = 0;
    for (auto* each : {first_, last_, fill_, end_}) std::fill(each, each + kPartitions, 0);
}

namespace {

// A staging chunk: the offset of its partition's next chunk (0: none) and the bytes its
// records take, then the records.
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kChunkBytes = std::size_t{16} << 10;

struct ChunkHeader {
    std::uint32_t next;
    std::uint32_t used;
};

ChunkHeader HeaderAt(const char* staging, std::size_t chunk) {
    ChunkHeader header;
    std::memcpy(&header, staging + chunk, sizeof header);
    return header;
}

void SetHeader(char* staging, std::size_t chunk, const ChunkHeader& header) {
    std::memcpy(staging + chunk, &header, sizeof header);
}

}  // namespace

std::size_t PackedNameTable::Builder::RoomIn(std::size_t partition, std::size_t bytes) {
    if (fill_[partition] + bytes <= end_[partition]) {
        const std::size_t at = fill_[partition];
        fill_[partition] += static_cast<std::uint32_t>(bytes);
        return at;
    }
    // A new chunk at the end of the staging (offset 0 stays unused: it means "none").
    const std::size_t capacity = std::max(kChunkBytes - kChunkHeader, bytes);
    if (used_ == 0) used_ = kChunkHeader;
    const std::size_t chunk = used_;
    const std::size_t need = chunk + kChunkHeader + capacity;
    if (need > staging_.Size()) {
        if (staging_.Size() == 0 && spare_) staging_ = spare_->TakeLargest();
        if (need > staging_.Size())
            staging_.Grow(std::max(need, std::max(kStagingStart, 2 * staging_.Size())));
    }
    CloseChunk(partition);
    SetHeader(staging_.Data(), chunk, ChunkHeader{0, 0});
    const std::uint32_t last = last_[partition];
    if (last != 0) {
        ChunkHeader previous = HeaderAt(staging_.Data(), last);
        previous.next = static_cast<std::uint32_t>(chunk);
        SetHeader(staging_.Data(), last, previous);
    } else {
        first_[partition] = static_cast<std::uint32_t>(chunk);
    }
    last_[partition] = static_cast<std::uint32_t>(chunk);
    fill_[partition] = static_cast<std::uint32_t>(chunk + kChunkHeader + bytes);
    end_[partition] = static_cast<std::uint32_t>(need);
    used_ = need;
    return chunk + kChunkHeader;
}

void PackedNameTable::Builder::CloseChunk(std::size_t partition) {
    const std::uint32_t last = last_[partition];
    if (last == 0) return;
    ChunkHeader header = HeaderAt(staging_.Data(), last);
    header.used = fill_[partition] - last - static_cast<std::uint32_t>(kChunkHeader);
    SetHeader(staging_.Data(), last, header);
}

bool PackedNameTable::Builder::AddAscii(std::string_view name) {
    const std::size_t length = name.size();
    if (length == 0 || length > kMaxLength) return false;
    // The capitals and their hash first (the hash picks the partition), then the record.
    char small[256 + 8];
    std::string large;
    char* capitals = small;
    if (length + 8 > sizeof small) {
        large.resize(length + 8);
        capitals = large.data();
    }
    std::uint64_t hash = 0;
    if (!CapitalsOf(name, capitals, hash)) return false;
    const std::size_t partition = static_cast<std::size_t>(hash >> (64 - kPartitionBits));
    const std::size_t at = RoomIn(partition, kStagedHeader + length);  // may move the staging
    char* record = staging_.Data() + at;
    const auto staged = static_cast<std::uint16_t>(length);
    std::memcpy(record, &hash, 8);
    std::memcpy(record + 8, &staged, 2);
    std::memcpy(record + kStagedHeader, capitals, length);
    ++count_;
    nameBytes_ += length;
    return true;
}

PackedNameTable PackedNameTable::Builder::Build() {
    PackedNameTable table;
    if (count_ == 0) {
        ReturnStaging();
        return table;
    }
    const std::size_t buckets = (count_ + kNamesPerBucket - 1) / kNamesPerBucket;
    const std::size_t filterBlocks = std::max<std::size_t>(
        1, (count_ * kFilterBitsPerName + 8 * kFilterBlockBytes - 1) / (8 * kFilterBlockBytes));
    const std::size_t filterBytes = filterBlocks * kFilterBlockBytes;
    const std::size_t startBytes = (buckets + 1) * sizeof(std::uint32_t);
    const std::size_t bytes = filterBytes + startBytes + nameBytes_ + kArenaPadding;
    table.memory_ = spare_ ? spare_->Take(bytes) : MappedMemory(bytes);
    table.filterBlocks_ = filterBlocks;
    table.buckets_ = buckets;
    char* memory = table.memory_.Data();
    // A block taken again holds an earlier table: every part is written before it is read.
    std::memset(memory, 0, filterBytes + startBytes);
    auto* words = reinterpret_cast<std::uint32_t*>(memory);
    auto* starts = reinterpret_cast<std::uint32_t*>(memory + filterBytes);
    char* arena = memory + filterBytes + startBytes;

    const auto hashOf = [](const char* record) { return Load8(record); };
    const auto lengthOf = [](const char* record) {
        std::uint16_t length;
        std::memcpy(&length, record + 8, 2);
        return static_cast<std::size_t>(length & ~kMaybeSeen);
    };
    // Partition by partition (whose names fall into one narrow range of filter blocks and
    // of buckets): the names go into the filter, then, ordered by bucket, into the arena,
    // which is so written from front to back. A name whose filter bits were all set
    // already may be a duplicate of one before it (or one in about a hundred others); only
    // such a name is compared with the names its bucket holds so far, and a duplicate is
    // left out. One whose bits were not all set has a hash no earlier name has.
    std::vector<const char*> records;
    std::vector<const char*> ordered;
    std::vector<std::uint32_t> counts;
    std::size_t write = 0;       // the arena's end so far
    std::size_t nextBucket = 0;  // the first bucket whose start is not written yet
    std::size_t duplicates = 0;
    for (std::size_t partition = 0; partition < kPartitions; ++partition) CloseChunk(partition);
    for (std::size_t partition = 0; partition < kPartitions; ++partition) {
        records.clear();
        for (std::uint32_t chunk = first_[partition]; chunk != 0;) {
            const ChunkHeader header = HeaderAt(staging_.Data(), chunk);
            char* record = staging_.Data() + chunk + kChunkHeader;
            char* const end = record + header.used;
            for (; record < end; record += kStagedHeader + lengthOf(record)) {
                const std::uint64_t hash = hashOf(record);
                std::uint32_t* block = words + FilterBlockOf(hash, filterBlocks) * kFilterWords;
                std::uint32_t seen = 1;
                for (std::size_t w = 0; w < kFilterWords; ++w) {
                    const unsigned bit = FilterBitOf(hash, w);
                    seen &= block[w] >> bit;
                    block[w] |= 1u << bit;
                }
                if (seen & 1) record[9] = static_cast<char>(record[9] | (kMaybeSeen >> 8));
                records.push_back(record);
            }
            chunk = header.next;
        }
        if (records.empty()) continue;
        // A stable counting sort by bucket, over the partition's range of buckets.
        constexpr unsigned kShift = 64 - kPartitionBits;
        const std::size_t low = BucketOf(std::uint64_t{partition} << kShift, buckets);
        const std::size_t high = BucketOf(
            (std::uint64_t{partition} << kShift) | ((std::uint64_t{1} << kShift) - 1), buckets);
        counts.assign(high - low + 2, 0);
        for (const char* record : records) ++counts[BucketOf(hashOf(record), buckets) - low + 1];
        for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
        ordered.resize(records.size());
        for (const char* record : records)
            ordered[counts[BucketOf(hashOf(record), buckets) - low]++] = record;
        for (const char* record : ordered) {
            const std::size_t bucket = BucketOf(hashOf(record), buckets);
            while (nextBucket <= bucket) starts[nextBucket++] = static_cast<std::uint32_t>(write);
            const std::size_t length = lengthOf(record);
            char* name = arena + write;
            std::memcpy(name, record + kStagedHeader, length);
            name[length - 1] = static_cast<char>(name[length - 1] | kLastByte);
            bool duplicate = false;
            if (static_cast<unsigned char>(record[9]) & (kMaybeSeen >> 8)) {
                for (const char* kept = arena + starts[bucket]; kept < name && !duplicate;) {
                    duplicate = SameName(kept, name);
                    kept += NameLength(kept);
                }
            }
            if (duplicate)
                ++duplicates;  // written, and overwritten by the next name
            else
                write += length;
        }
    }
    while (nextBucket <= buckets) starts[nextBucket++] = static_cast<std::uint32_t>(write);
    std::memset(arena + write, 0, kArenaPadding);
    table.names_ = count_ - duplicates;
    // What duplicates took goes back (the shrink keeps whole pages).
    table.memory_.Shrink(filterBytes + startBytes + write + kArenaPadding);
    ReturnStaging();
    return table;
}

}  // namespace filter
