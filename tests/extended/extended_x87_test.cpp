// The software extended type against the x87 unit, operation by operation, on millions of
// operands drawn where rounding is hard: equal and nearly equal exponents, exponent
// differences up to 70, carries out of the top bit, exact ties, cancellation to zero and to
// subnormals, the largest and smallest values, zeros, infinities and NaNs. Every result must
// have the x87's bits.
#include "extended/extended.h"
#include "extended/soft_extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#if !QZ_LONG_DOUBLE_IS_X87
#error "compares with the x87 unit's long double"
#endif

// Operand pairs per operation; the portable build of the type draws fewer.
#ifndef QZ_RANDOM_PAIRS
#define QZ_RANDOM_PAIRS 10000000
#endif

namespace qz {
namespace {

constexpr long kPairs = QZ_RANDOM_PAIRS;
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr int kBias = kExtendedExponentBias;

// Draws operands, and pairs of them, from the places where an operation can go wrong.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : random_(seed) {}

    std::uint64_t Bits64() { return random_(); }
    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

    // A significand with its top bit set, from one of several shapes.
    std::uint64_t Significand() {
        const std::uint64_t r = random_();
        switch (Below(8)) {
        case 0:
            return kTop; // a power of two
        case 1:
            return ~std::uint64_t{0} - (r & 0xFF); // just below the next power of two
        case 2:
            return kTop | (r >> (1 + Below(63))); // 1 + a little
        case 3:
            return kTop | (r & (~std::uint64_t{0} << Below(64))); // trailing zeros
        default:
            return kTop | r;
        }
    }

    // A biased exponent for a normal number: mostly near 1, the probabilities' range, some
    // anywhere, some next to the smallest and the largest.
    std::int32_t Exponent() {
        switch (Below(8)) {
        case 0:
            return 1 + Below(80);
        case 1:
            return kExtendedExponentMax - 1 - Below(80);
        case 2:
            return 1 + Below(kExtendedExponentMax - 1);
        default:
            return kBias - 1100 + Below(1200);
        }
    }

    ExtendedBits Normal(bool negative, std::int32_t exponent, std::uint64_t significand) {
        if (exponent < 1) {
            // Below the normal range: the subnormal of the same scale (or zero).
            const std::int32_t shift = 1 - exponent;
            return {negative, 0, shift >= 64 ? 0 : significand >> shift};
        }
        if (exponent >= kExtendedExponentMax) {
            return {negative, kExtendedExponentMax - 1, significand};
        }
        return {negative, static_cast<std::uint16_t>(exponent), significand};
    }

    // Any operand: normal mostly, now and then a zero, subnormal, infinity or NaN.
    ExtendedBits Any() {
        const bool negative = OneIn(2);
        switch (Below(64)) {
        case 0:
            return {negative, 0, 0};
        case 1:
            return {negative, kExtendedExponentMax, kTop};
        case 2: // a quiet or a signalling NaN with a payload
            return {negative, kExtendedExponentMax,
                    kTop | (random_() >> 1) | (OneIn(2) ? kTop >> 1 : 0) | 1};
        case 3:
        case 4:
        case 5:
            return {negative, 0, Significand() >> (1 + Below(63))};
        default:
            return {negative, static_cast<std::uint16_t>(Exponent()), Significand()};
        }
    }

    // A second operand for a sum beside x: exponents 0 to 70 apart, nearly equal values
    // (cancellation), tails that make exact ties, or anything.
    ExtendedBits Addend(const ExtendedBits& x) {
        const bool negative = OneIn(2);
        const std::int32_t ex = x.exponent == 0 ? 1 : x.exponent;
        if (x.exponent == kExtendedExponentMax || OneIn(8)) {
            return Any();
        }
        switch (Below(5)) {
        case 0: { // nearly equal magnitudes, mostly of opposite sign
            const std::uint64_t delta = random_() >> (1 + Below(63));
            std::uint64_t s = OneIn(2) ? x.significand + delta : x.significand - delta;
            s = x.exponent == 0 ? s >> 1 : s | kTop;
            const std::int32_t e = x.exponent == 0 ? 0 : ex - Below(2);
            return Normal(!x.negative != OneIn(4), e, s);
        }
        case 1: { // a tail that lands exactly half a unit below the larger operand
            const int d = 1 + Below(66);
            std::uint64_t s = Significand();
            const int cut = std::min(63, d - 1 - Below(2) + (OneIn(4) ? Below(3) : 0));
            if (cut >= 0) {
                s = (s & (~std::uint64_t{0} << cut)) | (std::uint64_t{1} << cut);
            }
            return Normal(negative, ex - d, s | kTop);
        }
        default: {
            const int d = OneIn(4) ? Below(71) - 35 : Below(71);
            return Normal(negative, ex - d, Significand());
        }
        }
    }

    // A second factor: products near the underflow and the overflow, exact ties (an odd
    // significand of k bits times one of 65 - k or 66 - k bits), or anything.
    ExtendedBits Factor(ExtendedBits& x) {
        const bool negative = OneIn(2);
        if (x.exponent == kExtendedExponentMax || OneIn(8)) {
            return Any();
        }
        const std::int32_t ex = x.exponent == 0 ? 1 : x.exponent;
        switch (Below(5)) {
        case 4: // just below the smallest normal: rounds up into it, or stays subnormal
            return Normal(negative, kBias - NearlyAllOnes(x) + Below(2), kTop | LowBits());
        case 0: { // exact ties and products that just fit
            const int kx = 1 + Below(64);
            const int ky = std::clamp(65 - kx + Below(3) - 1, 1, 64);
            x.significand = OddOfBits(kx) << (64 - kx);
            if (x.exponent == 0) {
                x.exponent = 1;
            }
            return Normal(negative, kBias + Below(200) - 100, OddOfBits(ky) << (64 - ky));
        }
        case 1: // near the smallest normal result, subnormals that round up to it included
            return Normal(negative, kBias + 1 - ex + 10 - Below(80), Significand());
        case 2: // near the largest
            return Normal(negative, 2 * kBias - ex + kBias - 80 + Below(90), Significand());
        default:
            return Normal(negative, kBias + Below(2000) - 1000, Significand());
        }
    }

    // A divisor: quotients near the underflow and the overflow, equal significands, powers of
    // two, or anything.
    ExtendedBits Divisor(ExtendedBits& x) {
        const bool negative = OneIn(2);
        if (x.exponent == kExtendedExponentMax || OneIn(8)) {
            return Any();
        }
        const std::int32_t ex = x.exponent == 0 ? 1 : x.exponent;
        switch (Below(6)) {
        case 5: // just below the smallest normal: rounds up into it, or stays subnormal
            return Normal(negative, NearlyAllOnes(x) + kBias - Below(2), kTop | LowBits());
        case 0:
            return Normal(negative, kBias + Below(200) - 100,
                          x.exponent == 0 ? Significand() : x.significand);
        case 1: // quotients near the smallest normal
            return Normal(negative, ex + kBias - 1 + Below(80) - 10, Significand());
        case 2: // near the largest
            return Normal(negative, ex - kBias + 1 - Below(80) + 10, Significand());
        default:
            return Normal(negative, kBias + Below(2000) - 1000, Significand());
        }
    }

    // Makes x a normal number whose significand is all ones or nearly; its exponent.
    std::int32_t NearlyAllOnes(ExtendedBits& x) {
        x.significand = ~std::uint64_t{0} - LowBits();
        if (x.exponent == 0) {
            x.exponent = 1;
        }
        return x.exponent;
    }
    std::uint64_t LowBits() { return OneIn(2) ? 0 : static_cast<std::uint64_t>(Below(4)); }

    // An odd number with exactly k bits.
    std::uint64_t OddOfBits(int k) {
        if (k == 1) {
            return 1;
        }
        const std::uint64_t mask = k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
        return (random_() & mask) | (std::uint64_t{1} << (k - 1)) | 1;
    }

private:
    std::mt19937_64 random_;
};

// Counts mismatches and keeps the first few for the failure message.
class Mismatches {
public:
    void Check(bool equal, const std::function<std::string()>& describe) {
        ++checked_;
        if (!equal && ++count_ <= 8) {
            text_ += "\n  " + describe();
        }
    }
    std::string Report() const {
        return std::to_string(count_) + " of " + std::to_string(checked_) + " differ:" + text_;
    }
    bool None() const { return count_ == 0; }

private:
    long checked_ = 0;
    long count_ = 0;
    std::string text_;
};

std::string Text(const ExtendedBits& bits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%04x:%016llx", bits.negative ? "-" : "+", bits.exponent,
                  static_cast<unsigned long long>(bits.significand));
    return buffer;
}

// x op y on both types; the bits of the results must be equal.
template <typename Hard, typename Soft>
void CheckBinary(Mismatches& mismatches, const char* op, const ExtendedBits& x,
                 const ExtendedBits& y, Hard hard, Soft soft) {
    const ExtendedBits expected = BitsOf(hard(LongDoubleFromBits(x), LongDoubleFromBits(y)));
    const ExtendedBits actual = BitsOf(soft(SoftFromBits(x), SoftFromBits(y)));
    mismatches.Check(expected == actual, [&] {
        return Text(x) + " " + op + " " + Text(y) + ": x87 " + Text(expected) + ", soft " +
               Text(actual);
    });
}

TEST(SoftOnManyOperands, Sums) {
    Draw draw(1);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        const ExtendedBits x = draw.Any();
        const ExtendedBits y = draw.Addend(x);
        CheckBinary(
            mismatches, "+", x, y, [](long double a, long double b) { return a + b; },
            [](const SoftExtended& a, const SoftExtended& b) { return a + b; });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

// A running sum at x plus the term y: the sum's own fast path for two positive normal
// values, and its way to the general addition for everything else.
TEST(SoftOnManyOperands, RunningSums) {
    Draw draw(11);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        // A sum holds what adding to +0 leaves: -0 becomes +0, a signalling NaN quiet.
        SoftSum start;
        start.Add(SoftFromBits(draw.Any()));
        const ExtendedBits x = BitsOf(start.Value());
        const ExtendedBits y = draw.Addend(x);
        CheckBinary(
            mismatches, "+=", x, y, [](long double sum, long double term) { return term + sum; },
            [](const SoftExtended& value, const SoftExtended& term) {
                SoftSum sum;
                sum.Add(value);
                sum.Add(term);
                return sum.Value();
            });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, Differences) {
    Draw draw(2);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        const ExtendedBits x = draw.Any();
        ExtendedBits y = draw.Addend(x);
        y.negative = !y.negative; // the same hard places as for the sums
        CheckBinary(
            mismatches, "-", x, y, [](long double a, long double b) { return a - b; },
            [](const SoftExtended& a, const SoftExtended& b) { return a - b; });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, Products) {
    Draw draw(3);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        ExtendedBits x = draw.Any();
        const ExtendedBits y = draw.Factor(x);
        CheckBinary(
            mismatches, "*", x, y, [](long double a, long double b) { return a * b; },
            [](const SoftExtended& a, const SoftExtended& b) { return a * b; });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, Quotients) {
    Draw draw(4);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        ExtendedBits x = draw.Any();
        const ExtendedBits y = draw.Divisor(x);
        CheckBinary(
            mismatches, "/", x, y, [](long double a, long double b) { return a / b; },
            [](const SoftExtended& a, const SoftExtended& b) { return a / b; });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, Comparisons) {
    Draw draw(5);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        const ExtendedBits x = draw.Any();
        ExtendedBits y = draw.Addend(x);
        switch (draw.Below(4)) {
        case 0:
            y = x; // equal, NaNs and both zeros included
            break;
        case 1:
            y = x;
            y.negative = !y.negative;
            break;
        default:
            break;
        }
        const long double a = LongDoubleFromBits(x);
        const long double b = LongDoubleFromBits(y);
        const SoftExtended sa = SoftFromBits(x);
        const SoftExtended sb = SoftFromBits(y);
        const int expected =
            (a < b) | (a == b) << 1 | (a > b) << 2 | (a <= b) << 3 | (a >= b) << 4 | (a != b) << 5;
        const int actual = (sa < sb) | (sa == sb) << 1 | (sa > sb) << 2 | (sa <= sb) << 3 |
                           (sa >= sb) << 4 | (sa != sb) << 5;
        mismatches.Check(expected == actual, [&] {
            return Text(x) + " <=> " + Text(y) + ": x87 " + std::to_string(expected) + ", soft " +
                   std::to_string(actual);
        });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, ConversionsFromIntegers) {
    Draw draw(6);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        const std::uint64_t bits = draw.Bits64() >> draw.Below(64);
        const auto signedValue = static_cast<std::int64_t>(draw.OneIn(2) ? bits : ~bits);
        const auto small = static_cast<std::int32_t>(signedValue);
        const ExtendedBits expected[3] = {BitsOf(static_cast<long double>(bits)),
                                          BitsOf(static_cast<long double>(signedValue)),
                                          BitsOf(static_cast<long double>(small))};
        const ExtendedBits actual[3] = {BitsOf(SoftExtended(bits)),
                                        BitsOf(SoftExtended(signedValue)),
                                        BitsOf(SoftExtended(small))};
        for (int k = 0; k < 3; ++k) {
            mismatches.Check(expected[k] == actual[k], [&] {
                return std::to_string(k == 0 ? static_cast<long long>(bits) : signedValue) +
                       ": x87 " + Text(expected[k]) + ", soft " + Text(actual[k]);
            });
        }
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, ConversionsFromDoubles) {
    Draw draw(7);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        std::uint64_t bits = draw.Bits64();
        switch (draw.Below(8)) {
        case 0: { // subnormal doubles and zeros (a shift of 64 keeps no fraction bit)
            const int shift = 12 + draw.Below(53);
            bits &= kTop | (shift < 64 ? ~std::uint64_t{0} >> shift : 0);
            break;
        }
        case 1: // infinities and NaNs
            bits |= std::uint64_t{0x7FF} << 52;
            if (draw.OneIn(2)) {
                bits &= ~((std::uint64_t{1} << 52) - 1);
            }
            break;
        default:
            break;
        }
        const double value = std::bit_cast<double>(bits);
        const ExtendedBits expected = BitsOf(static_cast<long double>(value));
        const ExtendedBits actual = BitsOf(SoftFromDouble(value));
        mismatches.Check(expected == actual, [&] {
            char text[40];
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
            return std::string(text) + ": x87 " + Text(expected) + ", soft " + Text(actual);
        });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, NarrowingToDouble) {
    Draw draw(8);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        ExtendedBits x = draw.Any();
        if (x.exponent != 0 && x.exponent != kExtendedExponentMax && !draw.OneIn(8)) {
            // Around the double's range, subnormal doubles and overflow included.
            const std::int32_t e = kBias - 1080 + draw.Below(2110);
            x.exponent = static_cast<std::uint16_t>(e);
            if (draw.OneIn(3)) {
                // Exactly between two doubles, or next to it: the dropped bits 100…0 (± 1).
                const int dropped = std::clamp(11 + (kBias - 1022 - e), 11, 64);
                const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
                const std::uint64_t mask = dropped == 64 ? ~std::uint64_t{0} : 2 * half - 1;
                x.significand = (x.significand & ~mask) | half;
                x.significand += static_cast<std::uint64_t>(draw.Below(3)) - 1;
                x.significand |= kTop;
            }
        }
        const double expected = static_cast<double>(LongDoubleFromBits(x));
        const double actual = NarrowToDouble(SoftFromBits(x));
        const auto expectedBits = std::bit_cast<std::uint64_t>(expected);
        const auto actualBits = std::bit_cast<std::uint64_t>(actual);
        mismatches.Check(expectedBits == actualBits, [&] {
            char text[80];
            std::snprintf(text, sizeof text, ": x87 %016llx, soft %016llx",
                          static_cast<unsigned long long>(expectedBits),
                          static_cast<unsigned long long>(actualBits));
            return Text(x) + text;
        });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, RoundingToIntegers) {
    Draw draw(9);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        ExtendedBits x = draw.Any();
        if (x.exponent != 0 && x.exponent != kExtendedExponentMax && !draw.OneIn(8)) {
            const int e = draw.Below(68) - 3;
            x.exponent = static_cast<std::uint16_t>(kBias + e);
            if (e >= -1 && e < 63 && draw.OneIn(3)) {
                // A fraction of exactly one half.
                const int fractionBits = 63 - e;
                const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
                const std::uint64_t mask = fractionBits == 64 ? ~std::uint64_t{0} : 2 * half - 1;
                x.significand = ((x.significand & ~mask) | half) | kTop;
            }
        }
        const ExtendedBits expected = BitsOf(RoundHalfEven(LongDoubleFromBits(x)));
        const ExtendedBits actual = BitsOf(RoundHalfEven(SoftFromBits(x)));
        mismatches.Check(expected == actual, [&] {
            return "round " + Text(x) + ": x87 " + Text(expected) + ", soft " + Text(actual);
        });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

TEST(SoftOnManyOperands, BinaryExponents) {
    Draw draw(10);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        const ExtendedBits x = draw.Any();
        const int expected = BinaryExponent(LongDoubleFromBits(x));
        const int actual = BinaryExponent(SoftFromBits(x));
        mismatches.Check(expected == actual, [&] {
            return "ilogb " + Text(x) + ": x87 " + std::to_string(expected) + ", soft " +
                   std::to_string(actual);
        });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}

#if defined(__GLIBC__)
TEST(SoftOnManyOperands, HexTextIsGlibcsPercentLa) {
    Draw draw(11);
    Mismatches mismatches;
    for (long i = 0; i < kPairs; ++i) {
        const ExtendedBits x = draw.Any();
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%La", LongDoubleFromBits(x));
        const std::string expected(buffer, static_cast<std::size_t>(length));
        const std::string actual = HexLiteral(SoftFromBits(x));
        mismatches.Check(expected == actual, [&] {
            return Text(x).append(": glibc ").append(expected).append(", soft ").append(actual);
        });
    }
    EXPECT_TRUE(mismatches.None()) << mismatches.Report();
}
#endif

} // namespace
} // namespace qz

#if defined(QZ_SOFT_EXTENDED_PORTABLE) && QZ_SOFT_EXTENDED_PORTABLE
static_assert(!QZ_SOFT_EXTENDED_INT128 && !QZ_SOFT_EXTENDED_INT128_PRODUCT,
              "the portable wide arithmetic is the one under test");
#endif
