#pragma once

#include "extended/extended_bits.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

// 128-bit intermediate results: the compiler's 128-bit integer where it has one, 64-bit
// pieces elsewhere (MSVC). QZ_SOFT_EXTENDED_PORTABLE forces the second, so that it is tested
// on machines that have the first.
#if defined(__SIZEOF_INT128__) && !(defined(QZ_SOFT_EXTENDED_PORTABLE) && QZ_SOFT_EXTENDED_PORTABLE)
#define QZ_SOFT_EXTENDED_INT128 1
#else
#define QZ_SOFT_EXTENDED_INT128 0
#endif

// The 64 × 64 → 128-bit product from the 128-bit integer only where the processor multiplies
// that wide: WebAssembly has no such instruction, and four 32-bit products inline are faster
// there than the library call the compiler makes for the 128-bit one.
#if QZ_SOFT_EXTENDED_INT128 && !defined(__wasm__)
#define QZ_SOFT_EXTENDED_INT128_PRODUCT 1
#else
#define QZ_SOFT_EXTENDED_INT128_PRODUCT 0
#endif

namespace qz {

namespace soft_detail {

struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

#if QZ_SOFT_EXTENDED_INT128
__extension__ using UInt128 = unsigned __int128;
#endif

#if QZ_SOFT_EXTENDED_INT128_PRODUCT
inline Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
    const UInt128 product = static_cast<UInt128>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}
#else
inline Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFF;
    const std::uint64_t aLow = a & kHalf, aHigh = a >> 32;
    const std::uint64_t bLow = b & kHalf, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highHigh = aHigh * bHigh;
    // The middle column: at most 3 × (2^32 − 1), no overflow.
    const std::uint64_t middle = (lowLow >> 32) + (highLow & kHalf) + (lowHigh & kHalf);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kHalf)};
}
#endif

inline constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
inline constexpr std::uint32_t kSignBit = 0x8000;
inline constexpr std::uint32_t kExponentMask = 0x7FFF;
// e - 1 below this, in unsigned arithmetic, for the biased exponents of normal numbers.
inline constexpr std::uint32_t kNormalExponents = 0x7FFE;

// A magnitude: a significand with its top bit set and a biased exponent.
struct Magnitude {
    std::uint64_t significand;
    std::uint32_t exponent;
};

// The one rounding of every operation, to nearest, ties to even: the significand `high`, and
// `low`, the bits below its last place from the top (the top one half a unit). A significand
// that rounds up past all ones becomes the next power of two, one exponent higher. Whether
// the exponent is then in range is the caller's to check.
inline Magnitude RoundToNearestEven(std::uint64_t high, std::uint64_t low, std::uint32_t exponent) {
    // Up when low is above half a unit, or at half with high odd: then low + (half - 1 + odd)
    // carries.
    const std::uint64_t biased = low + ((kTopBit - 1) + (high & 1));
    const auto up = static_cast<std::uint64_t>(biased < low);
    const std::uint64_t rounded = high + up;
    const auto wrapped = static_cast<std::uint64_t>(rounded < up);
    return {rounded | (wrapped << 63), exponent + static_cast<std::uint32_t>(wrapped)};
}

// b moved d places below the last place of a 64-bit significand: the part that stays within
// it, and the 64 bits below, from the top. From 65 places on b is below half a unit, which
// never rounds up, so nothing of it is kept.
inline Wide ShiftedBelow(std::uint64_t b, std::uint32_t d) {
    if (d < 64) {
        return {b >> d, (b << (63 - d)) << 1};
    }
    return {0, d == 64 ? b : 0};
}

// The sum of two normal magnitudes, rounded once: a with biased exponent e, and b, d places
// below it (d >= 0), in straight-line code for every d. An exponent of kExponentMask or more
// in the result is an overflow, which the caller takes to the general path.
inline Magnitude AddMagnitudes(std::uint64_t a, std::uint32_t e, std::uint64_t b, std::uint32_t d) {
    const Wide moved = ShiftedBelow(b, d);
    const std::uint64_t sum = a + moved.high;
    // A carry out of the top bit: one place more, the lowest bit below kept as a sticky one.
    const auto carry = static_cast<std::uint64_t>(sum < a);
    const std::uint64_t high = (sum >> carry) | (carry << 63);
    const std::uint64_t low = (moved.low >> carry) | (moved.low & carry) | ((sum & carry) << 63);
    return RoundToNearestEven(high, low, e + static_cast<std::uint32_t>(carry));
}

// The encodings the x87 never makes, read as its operations read them: a pseudo-denormal
// (exponent 0, top bit set) is the normal number of the same value; an unnormal, pseudo-
// infinity or pseudo-NaN (exponent not 0, top bit clear), which the x87 refuses as an
// invalid operand, is the indefinite NaN its operations answer. Every other value is kept.
// So every SoftExtended has its top bit set exactly where its exponent is not 0, as the
// fast paths take for granted.
constexpr ExtendedBits Canonical(ExtendedBits bits) {
    const bool topBit = (bits.significand & kTopBit) != 0;
    if (bits.exponent == 0 && topBit) {
        bits.exponent = 1;
    } else if (bits.exponent != 0 && !topBit) {
        bits = {true, kExtendedExponentMax, std::uint64_t{3} << 62};
    }
    return bits;
}

} // namespace soft_detail

// The x87 80-bit extended format in software, bit for bit as the x87 unit computes with its
// precision control at 64 bits and rounding to nearest, ties to even: a 64-bit significand
// with its explicit leading bit, a 15-bit exponent, subnormals, infinities and NaNs.
//
// The value is kept in the x87's own layout, so the bits are at hand for the hex text and
// for tables of constants. The common case, two normal operands and a normal result, is
// inline; everything else (zeros, subnormals, infinities, NaNs, overflow and underflow) goes
// through one out-of-line path per operation. Nothing here throws, and the out-of-line
// functions say so: under WebAssembly a call that may throw, made where there is something to
// clean up, goes through a JavaScript trampoline.
class SoftExtended {
public:
    constexpr SoftExtended() = default;

    // Integers convert exactly, like an x87 integer load, implicitly as for long double.
    template <std::integral T>
    constexpr SoftExtended(T value) { // NOLINT(google-explicit-constructor)
        if constexpr (std::is_signed_v<T>) {
            const bool negative = value < 0;
            const auto wide = static_cast<std::int64_t>(value);
            const std::uint64_t magnitude =
                negative ? ~static_cast<std::uint64_t>(wide) + 1 : static_cast<std::uint64_t>(wide);
            *this = FromInteger(negative, magnitude);
        } else {
            *this = FromInteger(false, static_cast<std::uint64_t>(value));
        }
    }

    // Exact, as every double (subnormals included) is an extended value.
    SoftExtended(double value) noexcept; // NOLINT(google-explicit-constructor)
    // A long double would be narrowed to double first (and has 113 bits on some machines).
    SoftExtended(long double) = delete;

    // Through soft_detail::Canonical: an unnormal becomes the indefinite NaN.
    static constexpr SoftExtended FromBits(const ExtendedBits& given) {
        const ExtendedBits bits = soft_detail::Canonical(given);
        SoftExtended x;
        x.significand_ = bits.significand;
        x.signExponent_ =
            static_cast<std::uint16_t>(bits.exponent | (bits.negative ? soft_detail::kSignBit : 0));
        return x;
    }
    constexpr ExtendedBits Bits() const {
        return {(signExponent_ & soft_detail::kSignBit) != 0,
                static_cast<std::uint16_t>(signExponent_ & kExtendedExponentMax), significand_};
    }

    // Toward zero, as a cast of a long double; for values in the target's range.
    template <std::integral T> explicit operator T() const {
        const std::uint64_t magnitude = TruncatedMagnitude();
        if ((signExponent_ & soft_detail::kSignBit) != 0) {
            return static_cast<T>(~magnitude + 1);
        }
        return static_cast<T>(magnitude);
    }

    // The nearest double, as NarrowToDouble.
    explicit operator double() const noexcept;

    friend constexpr SoftExtended operator-(SoftExtended x) {
        x.signExponent_ ^= soft_detail::kSignBit;
        return x;
    }
    friend SoftExtended operator+(SoftExtended x, SoftExtended y);
    // A NaN subtrahend comes out with its own sign, as from the x87's subtraction.
    friend SoftExtended operator-(SoftExtended x, SoftExtended y) {
        if ((y.signExponent_ & soft_detail::kExponentMask) == soft_detail::kExponentMask &&
            (y.significand_ << 1) != 0) {
            return AddSlow(x, y);
        }
        return x + -y;
    }
    friend SoftExtended operator*(SoftExtended x, SoftExtended y);
    friend SoftExtended TimesPowerOfTwo(SoftExtended power, SoftExtended y);
    friend bool IsPowerOfTwo(const SoftExtended& x);
    friend SoftExtended operator/(SoftExtended x, SoftExtended y) noexcept;

    SoftExtended& operator+=(const SoftExtended& y) { return *this = *this + y; }
    SoftExtended& operator-=(const SoftExtended& y) { return *this = *this - y; }
    SoftExtended& operator*=(const SoftExtended& y) { return *this = *this * y; }
    SoftExtended& operator/=(const SoftExtended& y) { return *this = *this / y; }

    // IEEE comparisons: +0 equals -0, a NaN is unordered (only != holds).
    friend bool operator==(const SoftExtended& x, const SoftExtended& y);
    friend bool operator<(const SoftExtended& x, const SoftExtended& y);
    friend bool operator!=(const SoftExtended& x, const SoftExtended& y) { return !(x == y); }
    friend bool operator>(const SoftExtended& x, const SoftExtended& y) { return y < x; }
    friend bool operator<=(const SoftExtended& x, const SoftExtended& y) { return x < y || x == y; }
    friend bool operator>=(const SoftExtended& x, const SoftExtended& y) { return y <= x; }

private:
    static constexpr SoftExtended FromInteger(bool negative, std::uint64_t magnitude) {
        SoftExtended x;
        if (magnitude != 0) {
            const int zeros = std::countl_zero(magnitude);
            x.significand_ = magnitude << zeros;
            x.signExponent_ = static_cast<std::uint16_t>(kExtendedExponentBias + 63 - zeros);
        }
        if (negative) {
            x.signExponent_ |= soft_detail::kSignBit;
        }
        return x;
    }

    std::uint64_t TruncatedMagnitude() const noexcept;

    // Out of line and noexcept: no unwinding around the calls on the fast paths.
    static SoftExtended AddSlow(SoftExtended x, SoftExtended y) noexcept;
    static SoftExtended MultiplySlow(SoftExtended x, SoftExtended y) noexcept;

    friend class SoftSum;

    std::uint64_t significand_ = 0;
    // Sign bit, then the biased exponent. With the unused word the object has no padding,
    // so that a copy is two plain 64-bit moves, not a merge into what was there.
    std::uint32_t signExponent_ = 0;
    [[maybe_unused]] std::uint32_t unused_ = 0;
};

// Both normal and a normal result: one rounding of the exact sum or difference. The cases
// follow the exponent difference d of the larger and the smaller magnitude.
inline SoftExtended operator+(SoftExtended x, SoftExtended y) {
    using soft_detail::kTopBit;
    const std::uint32_t ex = x.signExponent_ & soft_detail::kExponentMask;
    const std::uint32_t ey = y.signExponent_ & soft_detail::kExponentMask;
    if (ex - 1 >= soft_detail::kNormalExponents || ey - 1 >= soft_detail::kNormalExponents) {
        return SoftExtended::AddSlow(x, y); // a zero, subnormal, infinity or NaN
    }
    // Values, not references, keep both operands in registers.
    const bool bigIsX = ex > ey || (ex == ey && x.significand_ >= y.significand_);
    std::uint32_t e = bigIsX ? ex : ey;
    const std::uint32_t d = bigIsX ? ex - ey : ey - ex;
    const std::uint64_t a = bigIsX ? x.significand_ : y.significand_;
    const std::uint64_t b = bigIsX ? y.significand_ : x.significand_;
    const std::uint32_t sign = (bigIsX ? x.signExponent_ : y.signExponent_) & soft_detail::kSignBit;
    std::uint64_t result = 0;

    if (((x.signExponent_ ^ y.signExponent_) & soft_detail::kSignBit) == 0) {
        const soft_detail::Magnitude magnitude = soft_detail::AddMagnitudes(a, e, b, d);
        if (magnitude.exponent >= soft_detail::kExponentMask) {
            return SoftExtended::AddSlow(x, y);
        }
        result = magnitude.significand;
        e = magnitude.exponent;
    } else if (d == 0) {
        // Nearly equal magnitudes: the difference is exact.
        const std::uint64_t difference = a - b;
        if (difference == 0) {
            return SoftExtended(); // +0 in round to nearest
        }
        const auto zeros = static_cast<std::uint32_t>(std::countl_zero(difference));
        if (zeros >= e) {
            return SoftExtended::AddSlow(x, y); // a subnormal difference
        }
        result = difference << zeros;
        e -= zeros;
    } else if (d == 1) {
        // b/2 has one bit below a's last place: the difference is exact or a tie.
        const std::uint64_t half = b & 1;
        const std::uint64_t difference = a - (b >> 1) - half; // plus half a unit
        if ((difference & kTopBit) != 0) {
            result = soft_detail::RoundToNearestEven(difference, half << 63, e).significand;
        } else {
            const std::uint64_t doubled = (difference << 1) | half; // exact, in half units
            const auto zeros = static_cast<std::uint32_t>(std::countl_zero(doubled));
            if (zeros + 1 >= e) {
                return SoftExtended::AddSlow(x, y);
            }
            result = doubled << zeros;
            e -= zeros + 1;
        }
    } else {
        // d >= 2: the difference loses at most one leading place. b aligned below a as a
        // 128-bit value, the bits beyond kept as one sticky bit.
        std::uint64_t bHigh = 0;
        std::uint64_t bLow = 0;
        if (d < 64) {
            bHigh = b >> d;
            bLow = b << (64 - d);
        } else if (d == 64) {
            bLow = b;
        } else if (d < 128) {
            bLow = (b >> (d - 64)) | static_cast<std::uint64_t>((b << (128 - d)) != 0);
        } else {
            bLow = 1;
        }
        std::uint64_t low = 0 - bLow;
        std::uint64_t high = a - bHigh - static_cast<std::uint64_t>(bLow != 0);
        if ((high & kTopBit) == 0) {
            high = (high << 1) | (low >> 63);
            low <<= 1;
            --e;
        }
        const soft_detail::Magnitude rounded = soft_detail::RoundToNearestEven(high, low, e);
        if (rounded.exponent == 0) {
            return SoftExtended::AddSlow(x, y);
        }
        result = rounded.significand;
        e = rounded.exponent;
    }
    SoftExtended sum;
    sum.significand_ = result;
    sum.signExponent_ = static_cast<std::uint16_t>(sign | e);
    return sum;
}

// Both normal and a normal result: the 128-bit product rounded once.
inline SoftExtended operator*(SoftExtended x, SoftExtended y) {
    const std::uint32_t ex = x.signExponent_ & soft_detail::kExponentMask;
    const std::uint32_t ey = y.signExponent_ & soft_detail::kExponentMask;
    if (ex - 1 < soft_detail::kNormalExponents && ey - 1 < soft_detail::kNormalExponents) {
        auto [high, low] = soft_detail::MultiplyWide(x.significand_, y.significand_);
        // The product of two significands in [2^63, 2^64) has its top bit at 127 or 126.
        const std::uint64_t top = high >> 63;
        const std::uint64_t shift = top ^ 1;
        high = (high << shift) | ((low >> 63) & shift);
        low <<= shift;
        // Below the normal exponents the unsigned exponent wraps far above them.
        const std::uint32_t e =
            ex + ey + static_cast<std::uint32_t>(top) - std::uint32_t{kExtendedExponentBias};
        const soft_detail::Magnitude rounded = soft_detail::RoundToNearestEven(high, low, e);
        if (rounded.exponent - 1 < soft_detail::kNormalExponents) {
            SoftExtended product;
            product.significand_ = rounded.significand;
            product.signExponent_ = static_cast<std::uint16_t>(
                ((x.signExponent_ ^ y.signExponent_) & soft_detail::kSignBit) | rounded.exponent);
            return product;
        }
    }
    return SoftExtended::MultiplySlow(x, y);
}

// power · y for a power of two `power` (the probabilities 1/4^n and 1/8^n): a change of y's
// exponent, exact while the product stays normal; the general product otherwise.
inline SoftExtended TimesPowerOfTwo(SoftExtended power, SoftExtended y) {
    const std::uint32_t ey = y.signExponent_ & soft_detail::kExponentMask;
    // Below the normal exponents the unsigned exponent wraps far above them.
    const std::uint32_t e = ey + (power.signExponent_ & soft_detail::kExponentMask) -
                            std::uint32_t{kExtendedExponentBias};
    if (ey - 1 < soft_detail::kNormalExponents && e - 1 < soft_detail::kNormalExponents) {
        SoftExtended product;
        product.significand_ = y.significand_;
        product.signExponent_ = static_cast<std::uint16_t>(
            ((power.signExponent_ ^ y.signExponent_) & soft_detail::kSignBit) | e);
        return product;
    }
    return power * y;
}

// A normal power of two, negative ones included.
inline bool IsPowerOfTwo(const SoftExtended& x) {
    return x.significand_ == soft_detail::kTopBit &&
           (x.signExponent_ & soft_detail::kExponentMask) - 1 < soft_detail::kNormalExponents;
}

// A sum built term by term, each step the same rounded addition as term + sum. A positive
// normal sum keeps its significand and biased exponent apart; every other value (zeros,
// negative, subnormal, infinite, NaN, and sums too small for the shortcuts below) keeps its
// sign and exponent field with kGeneral set, which no shortcut accepts. The common step, a
// term 1 to 63 places below the sum that carries nothing out, is three additions: the sum's
// exponent stays, so each step waits only on the one addition before. Ties and carries take
// a short way beside it; a term above the sum or 64 places below, and every other case, go
// through one out-of-line function.
class SoftSum {
public:
    constexpr SoftSum() = default; // +0

    void Add(SoftExtended term) {
        const std::uint64_t b = term.significand_;
        // Unsigned: a term above the sum, or any term of a general sum, wraps far up. A term
        // 0 to 63 places below a positive normal sum of exponent 64 or more is positive and
        // normal itself.
        const std::uint32_t d = exponent_ - term.signExponent_;
        std::uint64_t shifted = b;
        std::uint64_t below = 0;
        if (d - 1 < 63) {
            shifted = b >> d; // below 2^63
            // 64 - d as the shift takes it, modulo 64.
            below = b << ((0 - d) & 63);
            if (below != soft_detail::kTopBit) [[likely]] { // a tie waits on the last bit
                // Up when the bits below are above half a unit.
                const std::uint64_t increment =
                    shifted + static_cast<std::uint64_t>(below > soft_detail::kTopBit);
                const std::uint64_t sum = significand_ + increment;
                if (sum >= increment) [[likely]] { // no carry out of the top bit
                    significand_ = sum;
                    return;
                }
            }
        } else if (d - 65 < kNegligible) [[likely]] {
            // 65 places below or more: under half a unit, so the sum stays. From the exponent
            // 64 on, this holds for +0 and the subnormals (exponent field 0) as well.
            return;
        } else if (d != 0) {
            *this = AddedGenerally(significand_, exponent_, b, term.signExponent_);
            return;
        }
        AddedWithTieOrCarry(shifted, below);
    }

    SoftExtended Value() const {
        SoftExtended x;
        x.significand_ = significand_;
        x.signExponent_ = static_cast<std::uint16_t>(exponent_);
        return x;
    }

private:
    // The rest of a step on a positive normal sum: a tie, a carry out of the top bit (as equal
    // exponents always give), or both; shifted and below are the term's part within the sum's
    // places and the 64 bits below them.
    void AddedWithTieOrCarry(std::uint64_t shifted, std::uint64_t below) {
        const std::uint64_t exact = significand_ + shifted;
        if (exact >= shifted) {
            // No carry: a tie to the even one, or all ones rounded up to the power above.
            const std::uint64_t up =
                static_cast<std::uint64_t>(below > soft_detail::kTopBit) |
                (static_cast<std::uint64_t>(below == soft_detail::kTopBit) & exact);
            significand_ = exact + up;
            if (significand_ != 0) {
                return;
            }
            significand_ = soft_detail::kTopBit;
        } else {
            // One place more: the sum's last bit is then the half unit, the bits below sticky.
            const std::uint64_t carried = soft_detail::kTopBit | (exact >> 1);
            significand_ =
                carried + (exact & (static_cast<std::uint64_t>(below != 0) | carried) & 1);
        }
        // Past the largest exponent: infinity, which only the general path keeps.
        if (++exponent_ == soft_detail::kExponentMask) {
            significand_ = soft_detail::kTopBit;
            exponent_ |= kGeneral;
        }
    }

    static constexpr std::uint32_t kGeneral = std::uint32_t{1} << 31;
    // The smallest exponent of a positive normal sum kept apart: a subnormal term is then
    // at least 64 places below it.
    static constexpr std::uint32_t kShortcutExponent = 64;
    // The exponent differences from 65 to the largest, a normal sum over a subnormal term.
    static constexpr std::uint32_t kNegligible = soft_detail::kNormalExponents - 64;

    // Out of line, and on plain numbers rather than objects, so that the sums need not live
    // in memory for the rare call.
    static SoftSum AddedGenerally(std::uint64_t significand, std::uint32_t exponent,
                                  std::uint64_t termSignificand,
                                  std::uint32_t termSignExponent) noexcept;

    std::uint64_t significand_ = 0;
    std::uint32_t exponent_ = kGeneral; // +0
};

inline bool operator==(const SoftExtended& x, const SoftExtended& y) {
    const std::uint32_t ex = x.signExponent_ & soft_detail::kExponentMask;
    const std::uint32_t ey = y.signExponent_ & soft_detail::kExponentMask;
    if ((ex == soft_detail::kExponentMask && (x.significand_ << 1) != 0) ||
        (ey == soft_detail::kExponentMask && (y.significand_ << 1) != 0)) {
        return false; // a NaN
    }
    if (x.significand_ == 0 && y.significand_ == 0) {
        return true; // zeros of either sign
    }
    return x.signExponent_ == y.signExponent_ && x.significand_ == y.significand_;
}

inline bool operator<(const SoftExtended& x, const SoftExtended& y) {
    const std::uint32_t ex = x.signExponent_ & soft_detail::kExponentMask;
    const std::uint32_t ey = y.signExponent_ & soft_detail::kExponentMask;
    if ((ex == soft_detail::kExponentMask && (x.significand_ << 1) != 0) ||
        (ey == soft_detail::kExponentMask && (y.significand_ << 1) != 0)) {
        return false;
    }
    const bool xNegative = (x.signExponent_ & soft_detail::kSignBit) != 0;
    const bool yNegative = (y.signExponent_ & soft_detail::kSignBit) != 0;
    if (x.significand_ == 0 && y.significand_ == 0) {
        return false;
    }
    if (xNegative != yNegative) {
        return xNegative;
    }
    // One sign: the exponent, then the significand, orders the magnitudes.
    const bool smaller = ex < ey || (ex == ey && x.significand_ < y.significand_);
    const bool larger = ex > ey || (ex == ey && x.significand_ > y.significand_);
    return xNegative ? larger : smaller;
}

// The helpers below behave exactly like their long double counterparts on an x87 unit.

// The nearest integer, ties to even (as nearbyint in the default rounding mode).
SoftExtended RoundHalfEven(const SoftExtended& x) noexcept;

// The binary exponent b with 2^b <= |x| < 2^(b+1) (as ilogb, subnormals included; zero,
// infinity and NaN give ilogb's FP_ILOGB0, INT_MAX and FP_ILOGBNAN).
std::int32_t BinaryExponent(const SoftExtended& x) noexcept;

bool IsNan(const SoftExtended& x) noexcept;
bool IsInfinite(const SoftExtended& x) noexcept;

inline ExtendedBits BitsOf(const SoftExtended& x) {
    return x.Bits();
}
inline SoftExtended SoftFromBits(const ExtendedBits& bits) {
    return SoftExtended::FromBits(bits);
}
inline SoftExtended SoftFromDouble(double value) {
    return SoftExtended(value);
}

// The nearest double, ties to even, subnormal doubles and overflow to infinity included;
// a NaN keeps its sign and the top of its payload, as the x87 stores it.
double NarrowToDouble(const SoftExtended& x) noexcept;

inline std::string HexLiteral(const SoftExtended& x) {
    return HexLiteral(BitsOf(x));
}

} // namespace qz

namespace std {
template <> struct numeric_limits<qz::SoftExtended> {
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr int radix = 2;
    static constexpr int digits = 64;
    static constexpr int min_exponent = -16381;
    static constexpr int max_exponent = 16384;

    static constexpr qz::SoftExtended infinity() {
        return qz::SoftExtended::FromBits(
            {false, qz::kExtendedExponentMax, std::uint64_t{1} << 63});
    }
    static constexpr qz::SoftExtended quiet_NaN() {
        return qz::SoftExtended::FromBits(
            {false, qz::kExtendedExponentMax, std::uint64_t{3} << 62});
    }
    static constexpr qz::SoftExtended max() {
        return qz::SoftExtended::FromBits({false, qz::kExtendedExponentMax - 1, ~std::uint64_t{0}});
    }
    static constexpr qz::SoftExtended lowest() { return -max(); }
    static constexpr qz::SoftExtended min() {
        return qz::SoftExtended::FromBits({false, 1, std::uint64_t{1} << 63});
    }
    static constexpr qz::SoftExtended denorm_min() {
        return qz::SoftExtended::FromBits({false, 0, 1});
    }
    static constexpr qz::SoftExtended epsilon() {
        return qz::SoftExtended::FromBits(
            {false, qz::kExtendedExponentBias - 63, std::uint64_t{1} << 63});
    }
};
} // namespace std
