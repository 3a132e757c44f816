// The one 64-bit hash of an upper-cased host, shared by the site lists' index, the windows'
// page-host table and the URL scan that computes it while it upper-cases. It reads the host
// eight bytes at a time (little-endian words, the last one padded with zero bytes), so the
// scan can fold in each word as soon as it has written it; the length comes in at the end.
// Equal texts hash alike; it decides nothing alone, every hit is compared in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace filter {

class HostHasher {
public:
    void Word(std::uint64_t word) {
        state_ = (state_ ^ word) * 0x9E3779B97F4A7C15ull;
        state_ ^= state_ >> 29;
    }
    std::uint64_t Finish(std::size_t length) const {
        std::uint64_t h = state_ ^ (static_cast<std::uint64_t>(length) * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }

private:
    std::uint64_t state_ = 0x243F6A8885A308D3ull;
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
