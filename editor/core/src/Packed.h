// Numbers and texts packed end to end in one string, as the history's steps keep what only
// they know: a number as a variable-length integer (7 bits a byte, so small numbers and
// small differences take one byte), a text as its length and its bytes. A step that keeps
// 100,000 deleted names this way holds little more than their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::core::packed {

inline void PutNumber(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// A difference, which may be negative: zigzag-coded, so -1 and 1 take one byte each.
inline void PutDifference(std::string& out, std::int64_t value) {
    PutNumber(out,
              (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

inline void PutText(std::string& out, std::string_view text) {
    PutNumber(out, text.size());
    out.append(text);
}

// Reads back what the Put functions wrote, in the same order. The bytes are the program's
// own; a reader never runs past the end all the same.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size(); }

    std::uint64_t Number() {
        std::uint64_t value = 0;
        for (int shift = 0; at_ < bytes_.size() && shift < 64; shift += 7) {
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
        }
        return value;
    }

    std::int64_t Difference() {
        const std::uint64_t coded = Number();
        return static_cast<std::int64_t>(coded >> 1) ^ -static_cast<std::int64_t>(coded & 1);
    }

    std::string_view Text() {
        const std::uint64_t size = Number();
        const std::size_t take = size < bytes_.size() - std::min(at_, bytes_.size())
                                     ? static_cast<std::size_t>(size)
                                     : bytes_.size() - std::min(at_, bytes_.size());
        const std::string_view text = bytes_.substr(std::min(at_, bytes_.size()), take);
        at_ += take;
        return text;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace quillet::core::packed
