// BSTR layout: [uint32 byte length][bytes][NUL]; the BSTR points at the bytes. The prefix
// makes SysStringLen O(1) and lets a BSTR carry embedded NULs while still reading as a C
// string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/Variant.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

BSTR Allocate(const char* text, std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max() - kPrefix - 1) return nullptr;
    auto* block = static_cast<char*>(std::malloc(kPrefix + length + 1));
    if (!block) return nullptr;
    const auto stored = static_cast<std::uint32_t>(length);
    std::memcpy(block, &stored, kPrefix);
    char* chars = block + kPrefix;
    if (text) {
        std::memcpy(chars, text, length);
    } else {
        std::memset(chars, 0, length);
    }
    chars[length] = '\0';
    return chars;
}

}  // namespace

void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* block) { std::free(block); }

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    return Allocate(text, std::strlen(text));
}

BSTR SysAllocString(std::string_view text) { return Allocate(text.data(), text.size()); }

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return Allocate(text, length); }

void SysFreeString(BSTR text) {
    if (text) std::free(text - kPrefix);
}

UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    std::uint32_t length = 0;
    std::memcpy(&length, text - kPrefix, kPrefix);
    return length;
}

UINT SysStringByteLen(BSTR text) { return SysStringLen(text); }

namespace platform {

std::string_view BstrView(BSTR text) {
    if (!text) return {};
    return std::string_view(text, SysStringLen(text));
}

}  // namespace platform
