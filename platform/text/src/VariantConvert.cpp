#include "platform/VariantConvert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The words compare in ASCII only: "falſe" upper-cases to "FALSE" but is no boolean.
bool IsWordNoCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != word[i]) return false;
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this make every non-zero number overflow and every fraction vanish,
// so larger ones are clamped rather than counted.
constexpr std::int64_t kExponentClamp = 1'000'000;

// A number as written: "&H"/"&O" forms carry their value; decimal forms keep their digits
// (the integer digits, then the fraction digits) and the position of the decimal point.
struct Number {
    bool negative = false;
    bool radix = false;         // "&H" or "&O" form
    std::uint32_t bits = 0;     // its value
    std::string_view whole;     // decimal digits before the point
    std::string_view fraction;  // decimal digits after the point
    std::int64_t exponent = 0;

    std::size_t DigitCount() const { return whole.size() + fraction.size(); }
    // Digit at a position of the digit string whole+fraction; zero outside it.
    int DigitAt(std::int64_t index) const {
        if (index < 0 || index >= static_cast<std::int64_t>(DigitCount())) return 0;
        const auto i = static_cast<std::size_t>(index);
        const char c = i < whole.size() ? whole[i] : fraction[i - whole.size()];
        return c - '0';
    }
};

bool ParseRadix(std::string_view digits, unsigned shift, Number& number) {
    if (digits.empty()) return false;
    std::uint64_t value = 0;
    const unsigned limit = 1u << shift;
    for (char c : digits) {
        unsigned digit;
        if (IsDigit(c))
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (digit >= limit) return false;
        value = (value << shift) | digit;
        if (value > 0xFFFFFFFFull) return false;
    }
    number.radix = true;
    number.bits = static_cast<std::uint32_t>(value);
    return true;
}

std::size_t CountDigits(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - from;
}

bool ParseNumber(std::string_view text, Number& number) {
    text = Trim(text);
    if (text.size() >= 2 && text[0] == '&') {
        if (text[1] == 'H' || text[1] == 'h') return ParseRadix(text.substr(2), 4, number);
        if (text[1] == 'O' || text[1] == 'o') return ParseRadix(text.substr(2), 3, number);
        return false;
    }
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    const std::size_t wholeCount = CountDigits(text, i);
    number.whole = text.substr(i, wholeCount);
    i += wholeCount;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fractionCount = CountDigits(text, i);
        number.fraction = text.substr(i, fractionCount);
        i += fractionCount;
    }
    if (number.DigitCount() == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        const std::size_t exponentCount = CountDigits(text, i);
        if (exponentCount == 0) return false;
        std::int64_t exponent = 0;
        for (std::size_t k = i; k < i + exponentCount; ++k)
            if (exponent < kExponentClamp) exponent = exponent * 10 + (text[k] - '0');
        number.exponent = negativeExponent ? -exponent : exponent;
        i += exponentCount;
    }
    return i == text.size();
}

bool IsZero(const Number& number) {
    if (number.radix) return number.bits == 0;
    for (char c : number.whole)
        if (c != '0') return false;
    for (char c : number.fraction)
        if (c != '0') return false;
    return true;
}

// Rounds the decimal number to the nearest integer, halves to even; fails beyond int32.
bool ToInt32(const Number& number, std::int32_t& value) {
    if (number.radix) {
        // The "&H" and "&O" forms give the 32 bits of the value, as in "&HFFFFFFFF" = -1.
        value = static_cast<std::int32_t>(number.bits);
        return true;
    }
    const auto count = static_cast<std::int64_t>(number.DigitCount());
    std::int64_t first = 0;  // first non-zero digit
    while (first < count && number.DigitAt(first) == 0) ++first;
    if (first == count) {
        value = 0;
        return true;
    }
    // Position of the decimal point within the digit string.
    const std::int64_t point = static_cast<std::int64_t>(number.whole.size()) + number.exponent;
    // Eleven integer digits are at least 10^10, beyond any 32-bit value.
    if (point - first > 10) return false;
    std::uint64_t magnitude = 0;
    for (std::int64_t k = first; k < point; ++k)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(number.DigitAt(k));
    if (point < count) {
        const int roundDigit = number.DigitAt(point);
        bool restNonZero = false;
        // Digits before the first non-zero one are zero: start there, so a point far to the
        // left of the digits ("1e-9999999") costs no more than the digits themselves.
        for (std::int64_t k = std::max(point + 1, first); k < count && !restNonZero; ++k)
            restNonZero = number.DigitAt(k) != 0;
        if (roundDigit > 5 || (roundDigit == 5 && (restNonZero || (magnitude & 1) != 0)))
            ++magnitude;
    }
    const std::uint64_t limit = number.negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit) return false;
    value = number.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                            : static_cast<std::int32_t>(magnitude);
    return true;
}

}  // namespace

bool VarBoolFromStr(std::string_view text, bool& value) {
    const std::string_view trimmed = Trim(text);
    if (IsWordNoCase(trimmed, "true")) {
        value = true;
        return true;
    }
    if (IsWordNoCase(trimmed, "false")) {
        value = false;
        return true;
    }
    Number number;
    if (!ParseNumber(trimmed, number)) return false;
    value = !IsZero(number);
    return true;
}

bool VarI4FromStr(std::string_view text, std::int32_t& value) {
    Number number;
    if (!ParseNumber(text, number)) return false;
    return ToInt32(number, value);
}

}  // namespace platform
