#pragma once

// Extended: the one type every probability is computed in, the x87 80-bit extended format
// (64-bit significand, 15-bit exponent, rounding to nearest, ties to even). A double loses
// digits that the 15-digit texts show.
//
// Where long double is that format (x86 with g++, clang or MinGW) Extended is long double.
// Elsewhere (aarch64, whose long double has 113 bits; MSVC, whose long double is a double;
// WebAssembly), and wherever QZ_SOFT_EXTENDED is set, it is SoftExtended, the same format in
// software, subnormals, infinities and NaNs included. Both give the same bits for every
// operation the program does, so every platform shows and writes the same texts. Beyond
// + - * /, comparisons and exact conversions from integers, every use of a value goes through
// the functions below, which behave alike on both types.

#include "extended/extended_bits.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381
#define QZ_LONG_DOUBLE_IS_X87 1
#else
#define QZ_LONG_DOUBLE_IS_X87 0
#endif

#if (defined(QZ_SOFT_EXTENDED) && QZ_SOFT_EXTENDED) || !QZ_LONG_DOUBLE_IS_X87
#define QZ_EXTENDED_IS_SOFT 1
#include "extended/soft_extended.h"
#else
#define QZ_EXTENDED_IS_SOFT 0
#endif

// The code built on Extended lives in an inline namespace named after the type, so that a
// program can hold the core twice (the benchmark compares both types) and a library built
// with the other choice fails to link instead of mixing the two.
#ifndef QZ_EXTENDED_NAMESPACE
#if QZ_EXTENDED_IS_SOFT
#define QZ_EXTENDED_NAMESPACE soft
#else
#define QZ_EXTENDED_NAMESPACE native
#endif
#endif

namespace qz {

#if QZ_LONG_DOUBLE_IS_X87
// The x87 long double field by field; the same layout on every x86 ABI (the padding of
// 12- and 16-byte long doubles follows the ten bytes).
inline ExtendedBits BitsOf(long double x) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof x);
    ExtendedBits bits;
    for (int i = 7; i >= 0; --i) {
        bits.significand = (bits.significand << 8) | bytes[i];
    }
    const auto top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    bits.negative = (top & 0x8000) != 0;
    bits.exponent = static_cast<std::uint16_t>(top & kExtendedExponentMax);
    return bits;
}

inline long double LongDoubleFromBits(const ExtendedBits& bits) {
    unsigned char bytes[sizeof(long double)] = {};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(bits.significand >> (8 * i));
    }
    const auto top = static_cast<std::uint16_t>(bits.exponent | (bits.negative ? 0x8000 : 0));
    bytes[8] = static_cast<unsigned char>(top & 0xFF);
    bytes[9] = static_cast<unsigned char>(top >> 8);
    long double x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

// In the default rounding mode, to nearest, which the program never changes.
inline long double RoundHalfEven(long double x) {
    return std::nearbyint(x);
}
inline std::int32_t BinaryExponent(long double x) {
    return std::ilogb(x);
}
inline bool IsNan(long double x) {
    return std::isnan(x);
}
inline bool IsInfinite(long double x) {
    return std::isinf(x);
}
inline double NarrowToDouble(long double x) {
    return static_cast<double>(x);
}
inline std::string HexLiteral(long double x) {
    return HexLiteral(BitsOf(x));
}
// The software type's shortcut for a factor that is a power of two; the x87 just multiplies.
inline long double TimesPowerOfTwo(long double power, long double y) {
    return power * y;
}
inline bool IsPowerOfTwo(long double x) {
    const ExtendedBits bits = BitsOf(x);
    return bits.significand == (std::uint64_t{1} << 63) && bits.exponent != 0 &&
           bits.exponent != kExtendedExponentMax;
}
#endif

inline namespace QZ_EXTENDED_NAMESPACE {

#if QZ_EXTENDED_IS_SOFT
using Extended = SoftExtended;

inline Extended WidenToExtended(double value) {
    return SoftFromDouble(value);
}
inline Extended ExtendedFromBits(const ExtendedBits& bits) {
    return SoftFromBits(bits);
}

using ExtendedSum = SoftSum;
#else
using Extended = long double;

inline Extended WidenToExtended(double value) {
    return value;
}
inline Extended ExtendedFromBits(const ExtendedBits& bits) {
    return LongDoubleFromBits(bits);
}

// A sum built term by term, each step term + sum.
class ExtendedSum {
public:
    void Add(long double term) { value_ = term + value_; }
    long double Value() const { return value_; }

private:
    long double value_ = 0;
};
#endif

} // namespace QZ_EXTENDED_NAMESPACE

} // namespace qz
