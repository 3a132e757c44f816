// The variant conversions against an exact reference for the numbers it can hold, and the
// case-insensitive comparison as a total order that treats a text and its capitals alike.
#include "FuzzSupport.h"
#include "platform/TextCase.h"
#include "platform/VariantConvert.h"

#include <optional>
#include <string>

namespace {

using palisar::fuzz::AsText;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Decimal {
    bool negative = false;
    std::string digits;   // whole then fraction digits, leading zeros removed
    long long scale = 0;  // value = digits * 10^scale
    bool zero = true;
};

// The decimal form as VarI4FromStr documents it, or nullopt for any other text (the
// "&H"/"&O" forms and numbers beyond what the reference computes exactly are left out).
std::optional<Decimal> ParseDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    std::string all;
    long long fraction = 0;
    while (i < text.size() && IsDigit(text[i])) all += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            all += text[i++];
            ++fraction;
        }
    }
    if (all.empty()) return std::nullopt;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == start) return std::nullopt;
        if (negative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return d;  // zero
    d.digits = all.substr(first);
    d.zero = false;
    d.scale = exponent - fraction;
    return d;
}

// The nearest 32-bit integer, halves to even; nullopt when it does not fit or the number is
// beyond what __int128 holds exactly (then the reference says nothing).
std::optional<std::optional<std::int32_t>> Rounded(const Decimal& d) {
    if (d.zero) return std::optional<std::int32_t>(0);
    if (d.digits.size() > 30) return std::nullopt;
    __int128 n = 0;
    for (char c : d.digits) n = n * 10 + (c - '0');
    const __int128 limit = d.negative ? __int128{0x80000000LL} : __int128{0x7FFFFFFFLL};
    __int128 magnitude = 0;
    if (d.scale >= 0) {
        if (static_cast<long long>(d.digits.size()) + d.scale > 11)
            return std::optional<std::int32_t>();
        magnitude = n;
        for (long long k = 0; k < d.scale; ++k) magnitude *= 10;
    } else if (-d.scale > 36) {
        // At most 30 digits below 10^-36: far below one half.
        magnitude = 0;
    } else {
        __int128 divisor = 1;
        for (long long k = 0; k < -d.scale; ++k) divisor *= 10;
        magnitude = n / divisor;
        const __int128 remainder = n % divisor;
        if (remainder * 2 > divisor || (remainder * 2 == divisor && (magnitude & 1) != 0))
            ++magnitude;
    }
    if (magnitude > limit) return std::optional<std::int32_t>();
    return std::optional<std::int32_t>(
        static_cast<std::int32_t>(d.negative ? -magnitude : magnitude));
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);

    std::int32_t number = 4242;
    const bool converted = platform::VarI4FromStr(text, number);
    bool flag = false;
    const bool flagged = platform::VarBoolFromStr(text, flag);
    FUZZ_CHECK(converted || number == 4242, "a failed conversion changed the value");
    if (const auto decimal = ParseDecimal(text)) {
        if (const auto expected = Rounded(*decimal)) {
            FUZZ_CHECK(converted == expected->has_value(), "converts or fails against the rules");
            if (converted)
                FUZZ_CHECK(number == **expected, "VarI4FromStr gives " + std::to_string(number) +
                                                     ", the rules " + std::to_string(**expected));
        }
        FUZZ_CHECK(flagged && flag == !decimal->zero, "a number as a boolean: zero is false");
    }
    // Every integer is a boolean; a number that fits is non-zero exactly when it converts so.
    if (converted) FUZZ_CHECK(flagged, "an integer text is no boolean");

    // The comparison: a total order over the first three lines, and case-blind.
    const auto lines = palisar::fuzz::SplitLines(text);
    const std::string_view a = lines[0];
    const std::string_view b = lines.size() > 1 ? lines[1] : std::string_view("b");
    const std::string_view c = lines.size() > 2 ? lines[2] : std::string_view("C");
    const int ab = Sign(platform::CompareNoCase(a, b));
    const int bc = Sign(platform::CompareNoCase(b, c));
    const int ac = Sign(platform::CompareNoCase(a, c));
    FUZZ_CHECK(platform::CompareNoCase(a, a) == 0, "a text differs from itself");
    FUZZ_CHECK(ab == -Sign(platform::CompareNoCase(b, a)), "not antisymmetric");
    if (ab <= 0 && bc <= 0) FUZZ_CHECK(ac <= 0, "not transitive");
    if (ab == 0 && bc == 0) FUZZ_CHECK(ac == 0, "equality is not transitive");
    const std::string upper = platform::UpperCase(a);
    FUZZ_CHECK(platform::EqualNoCase(a, upper), "a text and its capitals differ");
    std::string inPlace(a);
    platform::UpperCaseInPlace(inPlace);
    FUZZ_CHECK(inPlace == upper, "the two forms of upper-casing differ");
    return 0;
}
