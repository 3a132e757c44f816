#include "NoCaseHash.h"

#include "platform/TextCase.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <string>

namespace quillet::exchange {
namespace {

struct HashKey {
    std::array<unsigned char, crypto_shorthash_KEYBYTES> bytes;
    HashKey() { randombytes_buf(bytes.data(), bytes.size()); }
};

const HashKey& Key() {
    static const HashKey key = [] {
        // sodium_init picks the random source and is safe to call from any thread, once
        // or many times; after a failure randombytes_buf still reads the kernel's source.
        if (sodium_init() < 0) return HashKey();
        return HashKey();
    }();
    return key;
}

std::uint32_t Hash(const unsigned char* data, std::size_t size) {
    std::array<unsigned char, crypto_shorthash_BYTES> out;
    crypto_shorthash(out.data(), data, size, Key().bytes.data());
    std::uint32_t value;
    std::memcpy(&value, out.data(), sizeof value);
    return value;
}

}  // namespace

std::uint32_t NoCaseHash(std::string_view name) {
    // Host names are short ASCII: upper-case them on the stack, as UpperCase would.
    constexpr std::size_t kStackBytes = 256;
    if (name.size() <= kStackBytes) {
        std::array<unsigned char, kStackBytes> upper;
        std::size_t i = 0;
        for (; i < name.size(); ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            if (c >= 0x80) break;
            upper[i] = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 0x20) : c;
        }
        if (i == name.size()) return Hash(upper.data(), name.size());
    }
    const std::string upper = platform::UpperCase(name);
    return Hash(reinterpret_cast<const unsigned char*>(upper.data()), upper.size());
}

}  // namespace quillet::exchange
