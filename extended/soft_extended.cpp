#include "extended/soft_extended.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace qz {

namespace {

using soft_detail::kSignBit;
using soft_detail::kTopBit;
using soft_detail::Wide;

constexpr std::int32_t kBias = kExtendedExponentBias;

// std::bit_cast, which emscripten's C++ library lacks.
template <typename To, typename From> To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
constexpr std::int32_t kMaxExponent = kExtendedExponentMax;

// (high · 2^64 + low) / divisor for high < divisor: the quotient and the remainder.
Wide DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if QZ_SOFT_EXTENDED_INT128
    const soft_detail::UInt128 dividend = (static_cast<soft_detail::UInt128>(high) << 64) | low;
    return {static_cast<std::uint64_t>(dividend / divisor),
            static_cast<std::uint64_t>(dividend % divisor)};
#else
    // One quotient bit a step; the remainder stays below the divisor, so 2r + 1 < 2^65.
    std::uint64_t quotient = 0;
    std::uint64_t remainder = high;
    for (int i = 63; i >= 0; --i) {
        const std::uint64_t carry = remainder >> 63;
        remainder = (remainder << 1) | ((low >> i) & 1);
        quotient <<= 1;
        if (carry != 0 || remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return {quotient, remainder};
#endif
}

// A finite non-zero value as sign, biased exponent and significand with its top bit set;
// a subnormal's exponent goes below 1.
struct Unpacked {
    std::uint32_t sign;
    std::int32_t exponent;
    std::uint64_t significand;
};

bool IsZero(const ExtendedBits& bits) {
    return bits.exponent == 0 && bits.significand == 0;
}
bool IsNanBits(const ExtendedBits& bits) {
    return bits.exponent == kMaxExponent && (bits.significand << 1) != 0;
}
bool IsInfiniteBits(const ExtendedBits& bits) {
    return bits.exponent == kMaxExponent && (bits.significand << 1) == 0;
}

Unpacked Normalised(const ExtendedBits& bits) {
    const std::uint32_t sign = bits.negative ? kSignBit : 0;
    if (bits.exponent != 0) {
        return {sign, bits.exponent, bits.significand};
    }
    const int zeros = std::countl_zero(bits.significand);
    return {sign, 1 - zeros, bits.significand << zeros};
}

SoftExtended Make(std::uint32_t sign, std::uint32_t exponent, std::uint64_t significand) {
    return SoftExtended::FromBits({sign != 0, static_cast<std::uint16_t>(exponent), significand});
}

SoftExtended Zero(std::uint32_t sign) {
    return Make(sign, 0, 0);
}
SoftExtended Infinity(std::uint32_t sign) {
    return Make(sign, kExtendedExponentMax, kTopBit);
}
// The x87's answer to an invalid operation (inf − inf, 0 × inf, 0 / 0, inf / inf).
SoftExtended Indefinite() {
    return Make(kSignBit, kExtendedExponentMax, std::uint64_t{3} << 62);
}

// The NaN result of an operation with a NaN operand: that NaN made quiet. Of two NaNs a
// quiet one goes before a signalling one; of two of a kind, the larger significand.
SoftExtended PropagateNan(const ExtendedBits& x, const ExtendedBits& y) {
    constexpr std::uint64_t kQuiet = std::uint64_t{1} << 62;
    const bool xNan = IsNanBits(x);
    const bool yNan = IsNanBits(y);
    const ExtendedBits* pick = &x;
    if (xNan && yNan) {
        const bool xQuiet = (x.significand & kQuiet) != 0;
        const bool yQuiet = (y.significand & kQuiet) != 0;
        if (xQuiet != yQuiet ? yQuiet
                             : (y.significand > x.significand ||
                                (y.significand == x.significand && !y.negative))) {
            pick = &y;
        }
    } else if (yNan) {
        pick = &y;
    }
    return Make(pick->negative ? kSignBit : 0, kExtendedExponentMax, pick->significand | kQuiet);
}

// (high, low) shifted right by count; the bits shifted out leave a one in the lowest bit.
Wide ShiftRightSticky(Wide value, std::int32_t count) {
    if (count <= 0) {
        return value;
    }
    if (count < 64) {
        const auto c = static_cast<unsigned>(count);
        const bool lost = (value.low << (64 - c)) != 0;
        return {value.high >> c,
                (value.low >> c) | (value.high << (64 - c)) | static_cast<std::uint64_t>(lost)};
    }
    if (count < 128) {
        const auto c = static_cast<unsigned>(count - 64);
        const bool lost = value.low != 0 || (c != 0 && (value.high << (64 - c)) != 0);
        return {0, (c == 0 ? value.high : value.high >> c) | static_cast<std::uint64_t>(lost)};
    }
    return {0, static_cast<std::uint64_t>((value.high | value.low) != 0)};
}

// value.high · 2^(exponent − bias − 63) plus the fraction value.low / 2^64 of a unit, the
// high word's top bit set, rounded once to nearest, ties to even: to a subnormal below the
// smallest normal exponent, to infinity above the largest.
SoftExtended RoundAndPack(std::uint32_t sign, std::int32_t exponent, Wide value) {
    if (exponent < 1) {
        // A subnormal: its top bit clear, it never rounds past all ones; one that rounds up
        // to 2^63 is the smallest normal number.
        value = ShiftRightSticky(value, 1 - exponent);
        const std::uint64_t significand =
            soft_detail::RoundToNearestEven(value.high, value.low, 0).significand;
        return Make(sign, static_cast<std::uint32_t>(significand >> 63), significand);
    }
    const soft_detail::Magnitude rounded = soft_detail::RoundToNearestEven(
        value.high, value.low, static_cast<std::uint32_t>(exponent));
    if (rounded.exponent >= static_cast<std::uint32_t>(kMaxExponent)) {
        return Infinity(sign);
    }
    return Make(sign, rounded.exponent, rounded.significand);
}

} // namespace

SoftExtended::SoftExtended(double value) noexcept {
    const auto bits = BitCast<std::uint64_t>(value);
    const std::uint32_t sign = (bits >> 63) != 0 ? kSignBit : 0;
    const auto exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0x7FF) {
        // Infinity, or a NaN made quiet with its payload on top, as the x87 loads it.
        *this = fraction == 0 ? Infinity(sign)
                              : Make(sign, kExtendedExponentMax,
                                     kTopBit | (std::uint64_t{1} << 62) | (fraction << 11));
    } else if (exponent == 0) {
        if (fraction == 0) {
            *this = Zero(sign);
        } else {
            // A subnormal double, fraction · 2^-1074, is a normal extended value.
            const int zeros = std::countl_zero(fraction);
            *this = Make(sign, static_cast<std::uint32_t>(kBias - 1074 + 63 - zeros),
                         fraction << zeros);
        }
    } else {
        *this = Make(sign, static_cast<std::uint32_t>(exponent - 1023 + kBias),
                     kTopBit | (fraction << 11));
    }
}

SoftExtended::operator double() const noexcept {
    return NarrowToDouble(*this);
}

std::uint64_t SoftExtended::TruncatedMagnitude() const noexcept {
    const ExtendedBits bits = Bits();
    const std::int32_t e = static_cast<std::int32_t>(bits.exponent) - kBias;
    if (bits.exponent == kMaxExponent || e < 0 || e > 63) {
        return 0; // below one, or beyond every 64-bit integer
    }
    return bits.significand >> (63 - e);
}

SoftExtended SoftExtended::AddSlow(SoftExtended x, SoftExtended y) noexcept {
    const ExtendedBits xb = x.Bits();
    const ExtendedBits yb = y.Bits();
    if (IsNanBits(xb) || IsNanBits(yb)) {
        return PropagateNan(xb, yb);
    }
    if (IsInfiniteBits(xb)) {
        return IsInfiniteBits(yb) && xb.negative != yb.negative ? Indefinite() : x;
    }
    if (IsInfiniteBits(yb)) {
        return y;
    }
    if (IsZero(xb)) {
        // +0 + -0 is +0 when rounding to nearest; only two negative zeros give -0.
        return IsZero(yb) ? Zero(xb.negative && yb.negative ? kSignBit : 0) : y;
    }
    if (IsZero(yb)) {
        return x;
    }
    // Subnormals as they are, with the smallest normal exponent: the significands then line
    // up, and (exponent, significand) orders the magnitudes.
    std::int32_t ex = std::max<std::int32_t>(xb.exponent, 1);
    std::int32_t ey = std::max<std::int32_t>(yb.exponent, 1);
    const bool bigIsX = ex > ey || (ex == ey && xb.significand >= yb.significand);
    const ExtendedBits& big = bigIsX ? xb : yb;
    const ExtendedBits& small = bigIsX ? yb : xb;
    const std::int32_t e = bigIsX ? ex : ey;
    const std::int32_t d = bigIsX ? ex - ey : ey - ex;
    // Two bits of headroom above the larger significand for the carry.
    const Wide a{big.significand >> 2, big.significand << 62};
    const Wide b = ShiftRightSticky({small.significand >> 2, small.significand << 62}, d);
    Wide r{};
    if (big.negative == small.negative) {
        r.low = a.low + b.low;
        r.high = a.high + b.high + static_cast<std::uint64_t>(r.low < a.low);
    } else {
        r.low = a.low - b.low;
        r.high = a.high - b.high - static_cast<std::uint64_t>(a.low < b.low);
    }
    if (r.high == 0 && r.low == 0) {
        return Zero(0);
    }
    const int zeros = r.high != 0 ? std::countl_zero(r.high) : 64 + std::countl_zero(r.low);
    if (zeros >= 64) {
        r = {r.low << (zeros - 64), 0};
    } else if (zeros > 0) {
        r = {(r.high << zeros) | (r.low >> (64 - zeros)), r.low << zeros};
    }
    // The larger significand's top bit sat at bit 125; it now sits at 127.
    return RoundAndPack(big.negative ? kSignBit : 0, e + 2 - zeros, r);
}

SoftSum SoftSum::AddedGenerally(std::uint64_t significand, std::uint32_t exponent,
                                std::uint64_t termSignificand,
                                std::uint32_t termSignExponent) noexcept {
    SoftSum sum;
    if (exponent == kGeneral && significand == 0 &&
        termSignExponent - kShortcutExponent < soft_detail::kExponentMask - kShortcutExponent) {
        // The first term on +0, exactly itself.
        sum.significand_ = termSignificand;
        sum.exponent_ = termSignExponent;
        return sum;
    }
    if ((exponent & kGeneral) == 0 && termSignExponent - 1 < soft_detail::kNormalExponents) {
        // Both positive and normal: a carry, or a term above or 64 places below.
        const soft_detail::Magnitude magnitude =
            exponent >= termSignExponent
                ? soft_detail::AddMagnitudes(significand, exponent, termSignificand,
                                             exponent - termSignExponent)
                : soft_detail::AddMagnitudes(termSignificand, termSignExponent, significand,
                                             termSignExponent - exponent);
        if (magnitude.exponent < soft_detail::kExponentMask) {
            sum.significand_ = magnitude.significand;
            sum.exponent_ = magnitude.exponent;
            return sum;
        }
    }
    const auto value = [](std::uint64_t s, std::uint32_t e) {
        SoftExtended x;
        x.significand_ = s;
        x.signExponent_ = static_cast<std::uint16_t>(e);
        return x;
    };
    const SoftExtended result =
        value(termSignificand, termSignExponent) + value(significand, exponent);
    sum.significand_ = result.significand_;
    sum.exponent_ = result.signExponent_;
    if (sum.exponent_ - kShortcutExponent >= soft_detail::kExponentMask - kShortcutExponent) {
        sum.exponent_ |= kGeneral; // not positive normal, or below the shortcuts' exponents
    }
    return sum;
}

SoftExtended SoftExtended::MultiplySlow(SoftExtended x, SoftExtended y) noexcept {
    const ExtendedBits xb = x.Bits();
    const ExtendedBits yb = y.Bits();
    if (IsNanBits(xb) || IsNanBits(yb)) {
        return PropagateNan(xb, yb);
    }
    const std::uint32_t sign = (xb.negative != yb.negative) ? kSignBit : 0;
    if (IsInfiniteBits(xb) || IsInfiniteBits(yb)) {
        return IsZero(xb) || IsZero(yb) ? Indefinite() : Infinity(sign);
    }
    if (IsZero(xb) || IsZero(yb)) {
        return Zero(sign);
    }
    const Unpacked a = Normalised(xb);
    const Unpacked b = Normalised(yb);
    Wide p = soft_detail::MultiplyWide(a.significand, b.significand);
    const bool top = (p.high >> 63) != 0;
    if (!top) {
        p = {(p.high << 1) | (p.low >> 63), p.low << 1};
    }
    return RoundAndPack(sign, a.exponent + b.exponent - kBias + (top ? 1 : 0), p);
}

SoftExtended operator/(SoftExtended x, SoftExtended y) noexcept {
    const ExtendedBits xb = x.Bits();
    const ExtendedBits yb = y.Bits();
    if (IsNanBits(xb) || IsNanBits(yb)) {
        return PropagateNan(xb, yb);
    }
    const std::uint32_t sign = (xb.negative != yb.negative) ? kSignBit : 0;
    if (IsInfiniteBits(xb)) {
        return IsInfiniteBits(yb) ? Indefinite() : Infinity(sign);
    }
    if (IsInfiniteBits(yb)) {
        return Zero(sign);
    }
    if (IsZero(yb)) {
        return IsZero(xb) ? Indefinite() : Infinity(sign);
    }
    if (IsZero(xb)) {
        return Zero(sign);
    }
    const Unpacked a = Normalised(xb);
    const Unpacked b = Normalised(yb);
    // A 64-bit quotient in [2^63, 2^64); the remainder tells below, at or above half a unit.
    Wide q{};
    std::int32_t exponent = a.exponent - b.exponent + kBias;
    if (a.significand >= b.significand) {
        q = DivideWide(a.significand >> 1, a.significand << 63, b.significand);
    } else {
        q = DivideWide(a.significand, 0, b.significand);
        --exponent;
    }
    const std::uint64_t remainder = q.low;
    const std::uint64_t rest = b.significand - remainder;
    std::uint64_t fraction = 0;
    if (remainder >= rest) {
        fraction |= kTopBit;
    }
    if (remainder != 0 && remainder != rest) {
        fraction |= 1;
    }
    return RoundAndPack(sign, exponent, {q.high, fraction});
}

bool IsNan(const SoftExtended& x) noexcept {
    return IsNanBits(x.Bits());
}

bool IsInfinite(const SoftExtended& x) noexcept {
    return IsInfiniteBits(x.Bits());
}

std::int32_t BinaryExponent(const SoftExtended& x) noexcept {
    const ExtendedBits bits = x.Bits();
    if (IsZero(bits)) {
        return FP_ILOGB0;
    }
    if (bits.exponent == kMaxExponent) {
        return IsNanBits(bits) ? FP_ILOGBNAN : INT_MAX;
    }
    return Normalised(bits).exponent - kBias;
}

SoftExtended RoundHalfEven(const SoftExtended& x) noexcept {
    const ExtendedBits bits = x.Bits();
    if (IsNanBits(bits)) {
        return PropagateNan(bits, bits);
    }
    const std::int32_t e = static_cast<std::int32_t>(bits.exponent) - kBias;
    if (bits.exponent == kMaxExponent || IsZero(bits) || e >= 63) {
        return x; // infinite, zero, or an integer already
    }
    const std::uint32_t sign = bits.negative ? kSignBit : 0;
    if (e < -1) {
        return Zero(sign); // |x| < 1/2, subnormals included
    }
    // e from -1 to 62: the low 63 - e bits (1 to 64) are the fraction.
    const auto fractionBits = static_cast<unsigned>(63 - e);
    std::uint64_t integer = fractionBits == 64 ? 0 : bits.significand >> fractionBits;
    const std::uint64_t fraction =
        fractionBits == 64 ? bits.significand
                           : bits.significand & ((std::uint64_t{1} << fractionBits) - 1);
    const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
    if (fraction > half || (fraction == half && (integer & 1) != 0)) {
        ++integer; // at most 2^63: no overflow
    }
    const SoftExtended rounded(integer);
    return sign != 0 ? -rounded : rounded;
}

double NarrowToDouble(const SoftExtended& x) noexcept {
    const ExtendedBits bits = x.Bits();
    const std::uint64_t sign = bits.negative ? kTopBit : 0;
    constexpr std::uint64_t kInfinity = std::uint64_t{0x7FF} << 52;
    if (bits.exponent == kMaxExponent) {
        if ((bits.significand << 1) == 0) {
            return BitCast<double>(sign | kInfinity);
        }
        // The top of the payload, made quiet.
        return BitCast<double>(sign | kInfinity | (std::uint64_t{1} << 51) |
                               ((bits.significand >> 11) & ((std::uint64_t{1} << 52) - 1)));
    }
    if (IsZero(bits)) {
        return BitCast<double>(sign);
    }
    const Unpacked u = Normalised(bits);
    const std::int32_t e = u.exponent - kBias;
    if (e > 1023) {
        return BitCast<double>(sign | kInfinity);
    }
    // Keep 53 bits of a normal double, fewer for a subnormal one (below 2^-1022).
    constexpr std::int32_t kDoubleMinExponent = -1022;
    const std::int32_t shift = 11 + (e < kDoubleMinExponent ? kDoubleMinExponent - e : 0);
    if (shift > 64) {
        return BitCast<double>(sign); // below half the smallest subnormal double
    }
    const auto s = static_cast<unsigned>(shift);
    std::uint64_t kept = s == 64 ? 0 : u.significand >> s;
    const std::uint64_t rest =
        s == 64 ? u.significand : u.significand & ((std::uint64_t{1} << s) - 1);
    const std::uint64_t half = std::uint64_t{1} << (s - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept;
    }
    // kept holds the implicit bit at 2^52 for a normal double; a carry into 2^53 steps the
    // exponent field, past the largest double into infinity. A subnormal that rounds up to
    // 2^52 is the smallest normal double.
    const std::uint64_t field =
        e < kDoubleMinExponent ? kept
                               : (static_cast<std::uint64_t>(e - kDoubleMinExponent) << 52) + kept;
    return BitCast<double>(sign | field);
}

} // namespace qz
