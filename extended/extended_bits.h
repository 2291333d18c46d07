#pragma once

#include <cstdint>
#include <string>

namespace qz {

// An 80-bit extended value field by field, as the x87 format lays it out: the sign, the
// 15-bit biased exponent (bias 16383; 0 for zero and subnormals, 0x7FFF for infinities and
// NaNs) and the 64-bit significand with its explicit leading bit.
struct ExtendedBits {
    bool negative = false;
    std::uint16_t exponent = 0;
    std::uint64_t significand = 0;

    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

inline constexpr std::uint16_t kExtendedExponentBias = 16383;
inline constexpr std::uint16_t kExtendedExponentMax = 0x7FFF;

// The value as glibc's printf("%La") prints an x87 long double ("0xc.ccccccccccccccfp-5",
// "0x8p-3", "0x0p+0", "-inf", "nan"): the first hex digit holds the top four bits of the
// significand, the other fifteen follow without trailing zeros. Written from the bits, so
// every platform and both extended types print the same text.
std::string HexLiteral(const ExtendedBits& bits);

} // namespace qz
