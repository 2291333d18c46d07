#include "probability/soft_extended.h"

#include <climits>
#include <cmath>
#include <limits>

namespace qz {

namespace {

using Backend = SoftExtended::backend_type;

// Boost keeps the significand normalised (top bit set) and value = significand ×
// 2^(exponent − 63); zero, infinity and NaN have exponents of their own.
constexpr int kSignificandBits = 64;
static_assert(Backend::bit_count == kSignificandBits);

std::uint64_t SignificandOf(const SoftExtended& x) {
    const auto& bits = x.backend().bits();
    constexpr unsigned kLimbBits = sizeof(*bits.limbs()) * CHAR_BIT;
    std::uint64_t value = 0;
    for (unsigned i = 0, shift = 0; i < bits.size() && shift < kSignificandBits;
         ++i, shift += kLimbBits) {
        value |= static_cast<std::uint64_t>(bits.limbs()[i]) << shift;
    }
    return value;
}

// significand × 2^(exponent − 63), exact for every normal extended value.
SoftExtended Compose(bool negative, std::uint64_t significand, std::int32_t exponent) {
    SoftExtended value =
        boost::multiprecision::ldexp(SoftExtended(significand), exponent - (kSignificandBits - 1));
    return negative ? -value : value;
}

} // namespace

bool IsNan(const SoftExtended& x) {
    return x.backend().exponent() == Backend::exponent_nan;
}

bool IsInfinite(const SoftExtended& x) {
    return x.backend().exponent() == Backend::exponent_infinity;
}

std::int32_t BinaryExponent(const SoftExtended& x) {
    return x.backend().exponent();
}

SoftExtended RoundHalfEven(const SoftExtended& x) {
    const auto exponent = x.backend().exponent();
    if (exponent == Backend::exponent_zero || IsNan(x) || IsInfinite(x) ||
        exponent >= kSignificandBits - 1) {
        return x; // zero, not finite, or an integer already
    }
    const bool negative = x.backend().sign();
    if (exponent < -1) {
        return negative ? -SoftExtended(0) : SoftExtended(0); // |x| < 1/2
    }
    // exponent from -1 to 62: the low 63 - exponent bits (1 to 64) are the fraction.
    const std::uint64_t significand = SignificandOf(x);
    const int fractionBits = kSignificandBits - 1 - exponent;
    std::uint64_t integer = fractionBits == kSignificandBits ? 0 : significand >> fractionBits;
    const std::uint64_t fraction = fractionBits == kSignificandBits
                                       ? significand
                                       : significand & ((std::uint64_t{1} << fractionBits) - 1);
    const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
    if (fraction > half || (fraction == half && (integer & 1) != 0)) {
        ++integer; // at most 2^63: no overflow
    }
    const SoftExtended rounded(integer);
    return negative ? -rounded : rounded;
}

ExtendedBits BitsOf(const SoftExtended& x) {
    ExtendedBits bits;
    bits.negative = x.backend().sign();
    const auto exponent = x.backend().exponent();
    if (exponent == Backend::exponent_zero) {
        return bits;
    }
    bits.exponent = kExtendedExponentMax;
    if (exponent == Backend::exponent_infinity) {
        bits.significand = std::uint64_t{1} << 63;
    } else if (exponent == Backend::exponent_nan) {
        bits.significand = std::uint64_t{3} << 62; // the x87 quiet NaN
    } else {
        bits.exponent = static_cast<std::uint16_t>(exponent + kExtendedExponentBias);
        bits.significand = SignificandOf(x);
    }
    return bits;
}

SoftExtended SoftFromBits(const ExtendedBits& bits) {
    SoftExtended value;
    if (bits.exponent == kExtendedExponentMax) {
        const bool nan = (bits.significand << 1) != 0;
        value = nan ? std::numeric_limits<SoftExtended>::quiet_NaN()
                    : std::numeric_limits<SoftExtended>::infinity();
        return bits.negative ? -value : value;
    }
    if (bits.exponent == 0 || bits.significand == 0) {
        return bits.negative ? -SoftExtended(0) : SoftExtended(0);
    }
    return Compose(bits.negative, bits.significand,
                   static_cast<std::int32_t>(bits.exponent) - kExtendedExponentBias);
}

SoftExtended SoftFromDouble(double value) {
    if (value == 0.0 || !std::isfinite(value)) {
        return SoftExtended(value); // zeros (with their sign), infinities and NaN
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent); // [1/2, 1)
    // The 53 bits of a double fit the 64 of the significand; ldexp by 64 is exact.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, kSignificandBits));
    return Compose(std::signbit(value), significand, exponent - 1);
}

double NarrowToDouble(const SoftExtended& x) {
    const bool negative = x.backend().sign();
    const auto exponent = x.backend().exponent();
    if (exponent == Backend::exponent_zero) {
        return negative ? -0.0 : 0.0;
    }
    if (IsNan(x)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (IsInfinite(x) || exponent > std::numeric_limits<double>::max_exponent - 1) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    // Keep 53 bits of a normal double, fewer for a subnormal one (below 2^-1022).
    constexpr int kDoubleMinExponent = std::numeric_limits<double>::min_exponent - 1; // -1022
    constexpr int kDropped = kSignificandBits - std::numeric_limits<double>::digits;  // 11
    const int shift =
        kDropped + (exponent < kDoubleMinExponent ? kDoubleMinExponent - exponent : 0);
    if (shift > kSignificandBits) {
        return negative ? -0.0 : 0.0; // below half the smallest subnormal double
    }
    const std::uint64_t significand = SignificandOf(x);
    std::uint64_t kept = shift == kSignificandBits ? 0 : significand >> shift;
    const std::uint64_t rest =
        shift == kSignificandBits ? significand : significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept; // may carry into the next power of two, which the double holds as well
    }
    // kept has at most 54 bits and the scale stays in range, so this is exact (or overflows
    // to infinity, as the rounding carried past the largest double).
    const double magnitude =
        std::ldexp(static_cast<double>(kept), exponent - (kSignificandBits - 1) + shift);
    return negative ? -magnitude : magnitude;
}

} // namespace qz
