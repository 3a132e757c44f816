// The one 64-bit hash of an upper-cased host, shared by the site lists' tables, the windows'
// page-host table and the URL scan that computes it while it upper-cases. It reads the host
// sixteen bytes at a time (two little-endian words, the last block padded with zero bytes),
// each block folded in with one wide multiplication, and the length comes in at the end;
// the scan can fold in each block as soon as it has it, and text read eight bytes at a time
// gives the same hash through Word. Equal texts hash alike; it decides nothing alone, every
// hit is compared in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace filter {

class HostHasher {
public:
    // Sixteen bytes of the host (zero past its end).
    void Block(std::uint64_t low, std::uint64_t high) {
        state_ = Mix(state_ ^ low, high ^ kBlockKey);
    }
    // Eight bytes: two words make a block; a last one alone is padded with a zero word.
    void Word(std::uint64_t word) {
        if (half_) {
            Block(pending_, word);
            half_ = false;
        } else {
            pending_ = word;
            half_ = true;
        }
    }
    std::uint64_t Finish(std::size_t length) const {
        const std::uint64_t state = half_ ? Mix(state_ ^ pending_, kBlockKey) : state_;
        return Mix(state ^ kFinishKey, static_cast<std::uint64_t>(length) ^ kLengthKey);
    }

private:
    // The two halves of the 128-bit product folded together.
    static std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
        __extension__ using Wide = unsigned __int128;
        const Wide product = static_cast<Wide>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }

    // Odd constants with bytes above 0x7F, so no word of ASCII text cancels one.
    static constexpr std::uint64_t kBlockKey = 0xE7037ED1A0B428DBull;
    static constexpr std::uint64_t kFinishKey = 0x8EBC6AF09C88C6E3ull;
    static constexpr std::uint64_t kLengthKey = 0xA0761D6478BD642Full;

    std::uint64_t state_ = 0x243F6A8885A308D3ull;
    std::uint64_t pending_ = 0;
    bool half_ = false;
};

// The bytes as they stand; the caller has upper-cased them.
inline std::uint64_t HashHost(std::string_view text) {
    HostHasher hasher;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        hasher.Word(word);
    }
    if (i < text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, text.size() - i);
        hasher.Word(word);
    }
    return hasher.Finish(text.size());
}

}  // namespace filter
