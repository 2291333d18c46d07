#pragma once

#include "probability/extended_bits.h"

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <cstdint>

namespace qz {

// The x87 80-bit extended format in software: a 64-bit significand, the exponent range
// of the x87 normal numbers, every operation rounded to nearest, ties to even. Expression
// templates are off so that every operation rounds on its own, as the hardware does.
//
// It has no subnormals: results below 2^-16382 become zero, where the x87 unit would keep
// a subnormal. No probability comes anywhere near that (the smallest that the program
// computes is above 2^-1000), so both types give the same bits for every value it shows.
using SoftExtended = boost::multiprecision::number<
    boost::multiprecision::backends::cpp_bin_float<
        64, boost::multiprecision::backends::digit_base_2, void, std::int16_t, -16382, 16383>,
    boost::multiprecision::et_off>;

// The helpers below behave exactly like their long double counterparts on an x87 unit,
// where Boost's own functions do not (its nearbyint and rint round halves away from zero).

// The nearest integer, ties to even (as nearbyint in the default rounding mode).
SoftExtended RoundHalfEven(const SoftExtended& x);

// The binary exponent b with 2^b <= |x| < 2^(b+1), for finite non-zero x (as ilogb).
std::int32_t BinaryExponent(const SoftExtended& x);

bool IsNan(const SoftExtended& x);
bool IsInfinite(const SoftExtended& x);

ExtendedBits BitsOf(const SoftExtended& x);
// The value of bits; a subnormal bit pattern becomes zero (see above).
SoftExtended SoftFromBits(const ExtendedBits& bits);

// A double widened: exact, as every double (subnormals included) is an extended value.
SoftExtended SoftFromDouble(double value);

// The nearest double, ties to even, subnormal doubles and overflow to infinity included.
double NarrowToDouble(const SoftExtended& x);

inline std::string HexLiteral(const SoftExtended& x) {
    return HexLiteral(BitsOf(x));
}

} // namespace qz
