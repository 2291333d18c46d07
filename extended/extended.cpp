#include "extended/extended_bits.h"

#include "extended/extended.h"

#include <limits>

namespace qz {

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must have the 64-bit significand of the x87 extended format");
static_assert(std::numeric_limits<Extended>::radix == 2);

std::string HexLiteral(const ExtendedBits& bits) {
    std::string text = bits.negative ? "-" : "";
    if (bits.exponent == kExtendedExponentMax) {
        // The explicit leading bit does not count: a set fraction makes a NaN.
        text += (bits.significand << 1) != 0 ? "nan" : "inf";
        return text;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    text += "0x";
    text += kDigits[bits.significand >> 60];
    std::uint64_t fraction = bits.significand << 4;
    if (fraction != 0) {
        text += '.';
        while (fraction != 0) {
            text += kDigits[fraction >> 60];
            fraction <<= 4;
        }
    }
    // The leading hex digit carries three bits after the binary point's own one.
    constexpr std::int32_t kBiasAndNibble = kExtendedExponentBias + 3;
    std::int32_t exponent = 0;
    if (bits.exponent == 0) {
        // Zero, or a subnormal, whose scale is that of the smallest normal exponent.
        exponent = bits.significand == 0 ? 0 : 1 - kBiasAndNibble;
    } else {
        exponent = static_cast<std::int32_t>(bits.exponent) - kBiasAndNibble;
    }
    text += exponent < 0 ? "p-" : "p+";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

} // namespace qz
