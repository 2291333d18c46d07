#pragma once

// Extended values for the tests, made the same way with either extended type: from bits,
// from exact integers and one rounded division, never from a long double literal (on
// aarch64 that would round to 113 bits first).

#include "extended/extended.h"

#include <cstdint>
#include <string>

namespace qz::testing_support {

// The value that printf("%La") prints as 0x<d>.<ddd…>p<exponent>, the sixteen hex digits
// being significand: significand × 2^(exponent − 60).
inline Extended Hex(std::uint64_t significand, int exponent) {
    return ExtendedFromBits(ExtendedBits{
        false, static_cast<std::uint16_t>(exponent + kExtendedExponentBias + 3), significand});
}

// 2^exponent, for a normal extended value.
inline Extended PowerOfTwo(int exponent) {
    return ExtendedFromBits(
        ExtendedBits{false, static_cast<std::uint16_t>(exponent + kExtendedExponentBias),
                     std::uint64_t{1} << 63});
}

// 10^n, exact up to 10^27; beyond that a few units off, which texts of 15 digits ignore.
inline Extended PowerOfTen(int n) {
    Extended power(1);
    for (int i = 0; i < n; ++i) {
        power = power * Extended(10);
    }
    return power;
}

// digits × 10^exponent with one rounding for |exponent| ≤ 27: the nearest extended value,
// as the compiler's literal of that decimal number is.
inline Extended Decimal(std::int64_t digits, int exponent) {
    return exponent >= 0 ? Extended(digits) * PowerOfTen(exponent)
                         : Extended(digits) / PowerOfTen(-exponent);
}

inline Extended Magnitude(const Extended& x) {
    return x < Extended(0) ? -x : x;
}

// The unit in the last place of a positive normal x.
inline Extended UnitInLastPlace(const Extended& x) {
    return PowerOfTwo(BinaryExponent(x) - 63);
}

// A decimal text with "." as the separator ("0.25", "9.5367431640625E-7"), read back as an
// extended value: the digits as an integer, scaled by ten once per place. Each step rounds,
// so the value is within a few thousand units in the last place, plenty beside 15 digits.
inline Extended ParseDecimal(const std::string& text) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    i += negative ? 1 : 0;
    std::int64_t digits = 0;
    int exponent = 0;
    bool fraction = false;
    for (; i < text.size() && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            fraction = true;
        } else {
            digits = digits * 10 + (text[i] - '0');
            exponent -= fraction ? 1 : 0;
        }
    }
    if (i < text.size()) {
        exponent += std::stoi(text.substr(i + 1));
    }
    Extended value(digits);
    for (; exponent > 0; --exponent) {
        value = value * Extended(10);
    }
    for (; exponent < 0; ++exponent) {
        value = value / Extended(10);
    }
    return negative ? -value : value;
}

} // namespace qz::testing_support
