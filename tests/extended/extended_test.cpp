// The extended type's helpers: the same results from the software type as from the x87
// unit, and the hex text as glibc prints it.
#include "extended/extended.h"
#include "extended/soft_extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// Failures show the value, not the bytes of the struct.
void PrintTo(const ExtendedBits& bits, std::ostream* out) {
    *out << HexLiteral(bits);
}

namespace {

// The explicit integer bit of the 64-bit significand. It is set in every normal value, so
// Bits(false, 16383, kTop) is exactly 1.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// Arguments go in field order (sign, biased exponent, significand), so a table row reads like the
// stored encoding.
ExtendedBits Bits(bool negative, std::uint16_t exponent, std::uint64_t significand) {
    return ExtendedBits{negative, exponent, significand};
}

// significand × 2^(exponent − 63) in the software type.
SoftExtended Soft(std::uint64_t significand, std::int32_t exponent, bool negative = false) {
    // Adding the bias turns the exponent of the top bit into the stored field. Soft(kTop, -1)
    // stores 16382 and means 0.5, and Soft(n, 63) is the integer n itself, as in IntegerAlready.
    return SoftFromBits(
        Bits(negative, static_cast<std::uint16_t>(exponent + kExtendedExponentBias), significand));
}

// One glibc-format expectation. The name becomes the test's name through the lambda at the end of
// the instantiation.
struct HexCase {
    const char* name;
    ExtendedBits bits;
    const char* text;
};

class HexLiteralTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexLiteralTest, PrintsLikeGlibc) {
    EXPECT_EQ(HexLiteral(GetParam().bits), GetParam().text);
}

// The leading hex digit holds the integer bit and the next three, so the printed exponent is the
// binary one minus 3 (1 is 0x8p-3). Trailing zero digits are dropped. Subnormals keep exponent
// -16385 with a leading digit below 8, and the NaN text carries the sign bit.
INSTANTIATE_TEST_SUITE_P(
    Bits, HexLiteralTest,
    testing::Values(
        HexCase{"Zero", Bits(false, 0, 0), "0x0p+0"},
        HexCase{"MinusZero", Bits(true, 0, 0), "-0x0p+0"},
        HexCase{"One", Bits(false, 16383, kTop), "0x8p-3"},
        HexCase{"Half", Bits(false, 16382, kTop), "0x8p-4"},
        HexCase{"ThreeSixteenths", Bits(false, 16380, 0xC000000000000000), "0xcp-6"},
        HexCase{"Fifteen", Bits(false, 16386, 0xF000000000000000), "0xfp+0"},
        HexCase{"Sixteen", Bits(false, 16387, kTop), "0x8p+1"},
        HexCase{"MinusOneAndAHalf", Bits(true, 16383, 0xC000000000000000), "-0xcp-3"},
        HexCase{"TwoFifthsOfTheRecursion", Bits(false, 16381, 0xCCCCCCCCCCCCCCCF),
                "0xc.ccccccccccccccfp-5"},
        HexCase{"TenToTheEighteen", Bits(false, 16442, 0xDE0B6B3A76400000), "0xd.e0b6b3a764p+56"},
        HexCase{"Largest", Bits(false, 0x7FFE, ~std::uint64_t{0}), "0xf.fffffffffffffffp+16380"},
        HexCase{"SmallestNormal", Bits(false, 1, kTop), "0x8p-16385"},
        HexCase{"SmallestSubnormal", Bits(false, 0, 1), "0x0.000000000000001p-16385"},
        HexCase{"Subnormal", Bits(false, 0, 0x4000000000000000), "0x4p-16385"},
        HexCase{"Infinity", Bits(false, 0x7FFF, kTop), "inf"},
        HexCase{"MinusInfinity", Bits(true, 0x7FFF, kTop), "-inf"},
        HexCase{"NotANumber", Bits(false, 0x7FFF, 0xC000000000000000), "nan"},
        HexCase{"MinusNotANumber", Bits(true, 0x7FFF, 0xC000000000000000), "-nan"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoftExtended, BitsRoundTrip) {
    // Only canonical encodings: both zeros, a subnormal, normals at both ends of the range, both
    // infinities and the quiet NaN. Non-canonical ones are not kept as given; NonCanonicalTest
    // covers them.
    for (const auto& bits :
         {Bits(false, 0, 0), Bits(true, 0, 0), Bits(false, 0, 1), Bits(true, 0, kTop >> 1),
          Bits(false, 16383, kTop), Bits(true, 16381, 0xCCCCCCCCCCCCCCCF), Bits(false, 1, kTop),
          Bits(false, 0x7FFE, ~std::uint64_t{0}), Bits(false, 0x7FFF, kTop),
          Bits(true, 0x7FFF, kTop), Bits(false, 0x7FFF, 0xC000000000000000)}) {
        EXPECT_EQ(BitsOf(SoftFromBits(bits)), bits) << HexLiteral(bits);
    }
}

struct RoundCase {
    const char* name;
    SoftExtended value;
    SoftExtended rounded;
};

class SoftRoundTest : public testing::TestWithParam<RoundCase> {};

// Rounding is to the nearest integer with ties to even, and a zero result keeps the operand's
// sign. -0.5 gives -0, not +0, and the bit comparison would catch the difference.
TEST_P(SoftRoundTest, NearestTiesToEven) {
    const SoftExtended rounded = RoundHalfEven(GetParam().value);
    EXPECT_EQ(BitsOf(rounded), BitsOf(GetParam().rounded))
        << HexLiteral(GetParam().value) << " gave " << HexLiteral(rounded);
}

// BelowHalf is Soft(all ones, -2), just under 0.5, so it rounds to 0. AboveHalf is Soft(kTop | 1,
// -1), 0.5 + 2^-64, so it rounds to 1. The ties 1.5, 2.5 and 3.5 go to the even 2, 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Values, SoftRoundTest,
    testing::Values(
        RoundCase{"Zero", SoftExtended(0), SoftExtended(0)},
        RoundCase{"MinusZero", -SoftExtended(0), -SoftExtended(0)},
        RoundCase{"BelowHalf", Soft(~std::uint64_t{0}, -2), SoftExtended(0)},
        RoundCase{"HalfToZero", SoftExtended(0.5), SoftExtended(0)},
        RoundCase{"MinusHalfToMinusZero", SoftExtended(-0.5), -SoftExtended(0)},
        RoundCase{"AboveHalf", Soft(kTop | 1, -1), SoftExtended(1)},
        RoundCase{"JustBelowOne", Soft(~std::uint64_t{0}, -1), SoftExtended(1)},
        RoundCase{"OneAndAHalfUp", SoftExtended(1.5), SoftExtended(2)},
        RoundCase{"TwoAndAHalfDown", SoftExtended(2.5), SoftExtended(2)},
        RoundCase{"MinusTwoAndAHalf", SoftExtended(-2.5), SoftExtended(-2)},
        RoundCase{"MinusThreeAndAHalf", SoftExtended(-3.5), SoftExtended(-4)},
        RoundCase{"JustAboveTwoAndAHalf", Soft(0xA000000000000001, 1), SoftExtended(3)},
        // The largest magnitude with a fraction: 2^62 + 1/2 and 2^62 + 3/2.
        RoundCase{"HalfAtTwoToTheSixtyTwo", Soft(kTop | 1, 62), Soft(kTop, 62)},
        RoundCase{"OddHalfAtTwoToTheSixtyTwo", Soft(kTop | 3, 62), Soft(kTop | 4, 62)},
        RoundCase{"IntegerAlready", Soft(0xDE0B6B3A76400001, 63), Soft(0xDE0B6B3A76400001, 63)},
        RoundCase{"EighteenDigitsAndAHalf", SoftExtended(123456789012345678) + SoftExtended(0.5),
                  SoftExtended(123456789012345678)}),
    [](const auto& info) { return std::string(info.param.name); });

struct NarrowCase {
    const char* name;
    SoftExtended value;
    double narrowed;
};

class SoftNarrowTest : public testing::TestWithParam<NarrowCase> {};

// The signbit check is separate because EXPECT_EQ treats -0.0 and 0.0 as equal.
TEST_P(SoftNarrowTest, NearestDoubleTiesToEven) {
    const double narrowed = NarrowToDouble(GetParam().value);
    EXPECT_EQ(narrowed, GetParam().narrowed) << HexLiteral(GetParam().value);
    EXPECT_EQ(std::signbit(narrowed), std::signbit(GetParam().narrowed));
}

// 2^-1074, the smallest positive subnormal double.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// A double keeps 52 of the 63 fraction bits. Bit 10 of the dropped eleven is half a double unit.
// Soft(kTop | 1 << 10, 0) is 1 + 2^-53, a tie that stays at the even 1. With 3 << 10 it rounds up
// to 1 + 2^-51. Subnormal is 1.5 × 2^-1070, that is 24 × 2^-1074. SubnormalTieToEven is 1.5 ×
// 2^-1074, which goes to 2 × kTiny.
INSTANTIATE_TEST_SUITE_P(
    Values, SoftNarrowTest,
    testing::Values(NarrowCase{"One", SoftExtended(1), 1.0},
                    NarrowCase{"MinusZero", -SoftExtended(0), -0.0},
                    NarrowCase{"TieToEvenDown", Soft(kTop | (1u << 10), 0), 1.0},
                    NarrowCase{"TieToEvenUp", Soft(kTop | (3u << 10), 0), 1.0 + 0x1p-51},
                    NarrowCase{"AboveTie", Soft(kTop | (1u << 10) | 1, 0), 1.0 + 0x1p-52},
                    NarrowCase{"CarryIntoNextPower", Soft(~std::uint64_t{0}, 0), 2.0},
                    NarrowCase{"TwoFifths", SoftExtended(2) / SoftExtended(5), 0.4},
                    NarrowCase{"SmallestNormal", Soft(kTop, -1022), DBL_MIN},
                    NarrowCase{"Subnormal", Soft(kTop | (kTop >> 1), -1070), 24 * kTiny},
                    NarrowCase{"SubnormalTieToEven", Soft(kTop | (kTop >> 1), -1074), 2 * kTiny},
                    NarrowCase{"HalfSmallestToZero", Soft(kTop, -1075), 0.0},
                    NarrowCase{"AboveHalfSmallest", Soft(kTop | 1, -1075), kTiny},
                    NarrowCase{"FarBelow", Soft(kTop, -1200, true), -0.0},
                    NarrowCase{"Largest", Soft(0xFFFFFFFFFFFFF800, 1023), DBL_MAX},
                    NarrowCase{"RoundsPastLargest", Soft(0xFFFFFFFFFFFFFC00, 1023),
                               std::numeric_limits<double>::infinity()},
                    NarrowCase{"Overflow", Soft(kTop, 1024, true),
                               -std::numeric_limits<double>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoftExtended, WideningIsExact) {
    // Every double, subnormals included, has an extended value of the same magnitude, so narrowing
    // the widened value must return the input unchanged.
    for (const double value : {0.4, -1.0 / 3, DBL_MAX, DBL_MIN, kTiny, 3 * kTiny, 1e-300}) {
        const SoftExtended wide = SoftFromDouble(value);
        EXPECT_EQ(NarrowToDouble(wide), value);
    }
    // The smallest subnormal double is 2^-1074, a normal extended value.
    EXPECT_EQ(BitsOf(SoftFromDouble(kTiny)),
              Bits(false, static_cast<std::uint16_t>(kExtendedExponentBias - 1074), kTop));
    EXPECT_EQ(BitsOf(SoftFromDouble(-0.0)), Bits(true, 0, 0));
}

TEST(SoftExtended, BinaryExponent) {
    // The exponent of the highest set bit, floor(log2|x|). For -1000, which lies in [512, 1024),
    // it is 9.
    EXPECT_EQ(BinaryExponent(SoftExtended(1)), 0);
    EXPECT_EQ(BinaryExponent(Soft(~std::uint64_t{0}, -1)), -1);
    EXPECT_EQ(BinaryExponent(SoftExtended(-1000)), 9);
    EXPECT_EQ(BinaryExponent(Soft(kTop, -16382)), -16382);
    // Subnormals are scaled as significand × 2^-16445. kTop >> 1 is 2^62, giving 2^-16383, and a
    // significand of 1 gives 2^-16445.
    EXPECT_EQ(BinaryExponent(SoftFromBits(Bits(false, 0, kTop >> 1))), -16383);
    EXPECT_EQ(BinaryExponent(SoftFromBits(Bits(true, 0, 1))), -16445);
}

// A value in the text HexLiteral writes ("-0xc.ccccccccccccccdp-5", "0x4p-16385", "inf",
// "-nan"), read back into its bits; the NaN is the x87's default one.
ExtendedBits ParseHexLiteral(std::string_view text) {
    ExtendedBits bits;
    if (!text.empty() && text.front() == '-') {
        bits.negative = true;
        text.remove_prefix(1);
    }
    // Both words keep the maximum exponent. Infinity has only the integer bit set; the NaN also
    // sets the bit below it, and with the sign from the prefix "-nan" reads as kIndefinite.
    if (text == "inf" || text == "nan") {
        bits.exponent = kExtendedExponentMax;
        bits.significand = text == "inf" ? kTop : kTop | (kTop >> 1);
        return bits;
    }
    // Only digits and lowercase letters appear, as HexLiteral writes them, so no uppercase
    // handling is done.
    const auto digit = [](char c) -> std::uint64_t {
        return static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    };
    EXPECT_EQ(text.substr(0, 2), "0x") << text;
    // The first digit fills the top four bits, so a leading 8 sets exactly kTop.
    bits.significand = digit(text[2]) << 60;
    std::size_t i = 3;
    if (text[i] == '.') {
        // Fraction digits fill successive nibbles from bit 56 down until 'p' is reached. The
        // fifteen digits of "0xf.fffffffffffffffp-3" reach bit 0.
        for (int shift = 56; text[++i] != 'p'; shift -= 4) {
            bits.significand |= digit(text[i]) << shift;
        }
    }
    const int exponent = std::stoi(std::string(text.substr(i + 1)));
    // A zero significand means ±0; the exponent is left as constructed and the printed "+0" is not
    // checked.
    if (bits.significand == 0) {
        return bits;
    }
    // The leading hex digit carries three bits after the binary point's own one; below the
    // top bit the value is a subnormal at the smallest normal scale.
    if ((bits.significand & kTop) == 0) {
        // -16385 is 1 - 16383 - 3: the smallest normal scale written with the three-bit shift of
        // the leading digit.
        EXPECT_EQ(exponent, 1 - kExtendedExponentBias - 3) << text;
        return bits;
    }
    // The bias and the digit shift are added back. "0x8p-3" gives -3 + 16383 + 3 = 16383, the
    // field of 1.
    bits.exponent = static_cast<std::uint16_t>(exponent + kExtendedExponentBias + 3);
    EXPECT_NE(bits.exponent, 0) << text << " is written with a leading digit below 8";
    return bits;
}

enum class Op {
    kAdd,
    kSubtract,
    kMultiply,
    // x is the power of two and y the other factor, as Apply passes them.
    kTimesPowerOfTwo, // x a power of two
    kDivide,
    kLess,
    kEqual,
    // Narrow to double and widen back, so the result is written and compared in extended hex.
    kNarrow,
    kRound,
    kIlogb
};

struct EdgeCase {
    const char* name;
    Op op;
    const char* x;
    // Apply parses y even when the operation ignores it, so each row still supplies a readable
    // text here (the one-operand rows pass kOne).
    const char* y; // unused by the operations of one operand
    const char* result;
};

// The result of one operation as text: a value as HexLiteral writes it, a truth value, or
// an exponent. The same for both types.
template <typename T, typename FromBits, typename Widen>
std::string Apply(Op op, const EdgeCase& edge, FromBits fromBits, Widen widen) {
    // T is SoftExtended or long double, and the caller supplies the matching bits reader and
    // double widener. This lets one expectation table check both types through the same overloads
    // of HexLiteral, NarrowToDouble, RoundHalfEven and BinaryExponent.
    const T x = fromBits(ParseHexLiteral(edge.x));
    const T y = fromBits(ParseHexLiteral(edge.y));
    switch (op) {
    case Op::kAdd:
        return HexLiteral(x + y);
    case Op::kSubtract:
        return HexLiteral(x - y);
    case Op::kMultiply:
        return HexLiteral(x * y);
    case Op::kTimesPowerOfTwo:
        EXPECT_TRUE(IsPowerOfTwo(x)) << edge.x;
        return HexLiteral(TimesPowerOfTwo(x, y));
    case Op::kDivide:
        return HexLiteral(x / y);
    case Op::kLess:
        return x < y ? "true" : "false";
    case Op::kEqual:
        return x == y ? "true" : "false";
    case Op::kNarrow:
        return HexLiteral(widen(NarrowToDouble(x)));
    case Op::kRound:
        return HexLiteral(RoundHalfEven(x));
    case Op::kIlogb:
        return std::to_string(BinaryExponent(x));
    }
    // Reached only for a value outside the enumerators; the empty text then fails the comparison.
    return "";
}

class EdgeCaseTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCaseTest, SoftExtended) {
    const EdgeCase& edge = GetParam();
    EXPECT_EQ(Apply<SoftExtended>(edge.op, edge, SoftFromBits, SoftFromDouble), edge.result)
        << edge.x << ", " << edge.y;
}

#if QZ_LONG_DOUBLE_IS_X87
// The table itself, checked against the x87 unit.
TEST_P(EdgeCaseTest, X87) {
    const EdgeCase& edge = GetParam();
    // The same rows run on the hardware, so each expected text is confirmed by the x87 itself, not
    // just by the software type.
    EXPECT_EQ(Apply<long double>(edge.op, edge, LongDoubleFromBits,
                                 [](double d) { return static_cast<long double>(d); }),
              edge.result)
        << edge.x << ", " << edge.y;
}
#endif

// 1.
constexpr const char* kOne = "0x8p-3";
// The largest finite value: all 64 significand bits set at biased exponent 0x7FFE.
constexpr const char* kLargest = "0xf.fffffffffffffffp+16380";
// 2^-16382, the smallest normal value.
constexpr const char* kSmallestNormal = "0x8p-16385";
// 2^-2, written with the leading digit 8 and the exponent lowered by 3.
constexpr const char* kQuarter = "0x8p-5";
// 2^-3.
constexpr const char* kEighth = "0x8p-6";

// The unit in the last place of 1 is 2^-63. In HalfUnitTiesToEvenDown, 0x8p-67 is 2^-64, exactly
// half a unit, so 1 + 2^-64 stays at the even 1. With an odd last bit the same half unit rounds up
// by 2^-63. Invalid operations (inf - inf, 0 × inf, 0 / 0) expect "-nan", the x87 default NaN
// whose sign bit is set.
INSTANTIATE_TEST_SUITE_P(
    Operations, EdgeCaseTest,
    testing::Values(
        // Sums: carries, ties and what lies below half a unit.
        EdgeCase{"OnePlusOne", Op::kAdd, kOne, kOne, "0x8p-2"},
        EdgeCase{"CarryOutOfTheTopBit", Op::kAdd, "0xf.fffffffffffffffp-3", "0x8p-66", "0x8p-2"},
        EdgeCase{"CarryThenTieToEven", Op::kAdd, "0xcp-3", "0xc.000000000000001p-3", "0xcp-2"},
        EdgeCase{"HalfUnitTiesToEvenDown", Op::kAdd, kOne, "0x8p-67", kOne},
        EdgeCase{"HalfUnitTiesToEvenUp", Op::kAdd, "0x8.000000000000001p-3", "0x8p-67",
                 "0x8.000000000000002p-3"},
        EdgeCase{"AboveHalfUnitRoundsUp", Op::kAdd, kOne, "0x8.000000000000001p-67",
                 "0x8.000000000000001p-3"},
        EdgeCase{"FarBelowIsLost", Op::kAdd, kOne, "0x8p-70", kOne},
        EdgeCase{"CancellationToPlusZero", Op::kAdd, "0xc.ccccccccccccccdp-5",
                 "-0xc.ccccccccccccccdp-5", "0x0p+0"},
        EdgeCase{"MinusZeroPlusMinusZero", Op::kAdd, "-0x0p+0", "-0x0p+0", "-0x0p+0"},
        EdgeCase{"PlusZeroPlusMinusZero", Op::kAdd, "0x0p+0", "-0x0p+0", "0x0p+0"},
        EdgeCase{"SubnormalsSumToTheSmallestNormal", Op::kAdd, "0x4p-16385", "0x4p-16385",
                 kSmallestNormal},
        EdgeCase{"LargestPlusHalfUnitOverflows", Op::kAdd, kLargest, "0x8p+16316", "inf"},
        EdgeCase{"LargestPlusLessThanHalfUnit", Op::kAdd, kLargest, "0xf.fffffffffffffffp+16315",
                 kLargest},
        EdgeCase{"InfinityPlusLargest", Op::kAdd, "inf", kLargest, "inf"},
        EdgeCase{"NanPlusOne", Op::kAdd, "nan", kOne, "nan"},
        // Differences: exponents 65 apart, nearly equal exponents, cancellation.
        EdgeCase{"ExponentsSixtyFiveApart", Op::kSubtract, "0xcp-3", "0xf.fffffffffffffffp-68",
                 "0xcp-3"},
        EdgeCase{"PowerOfTwoMinusJustBelowHalfUnit", Op::kSubtract, kOne, "0xf.fffffffffffffffp-68",
                 "0xf.fffffffffffffffp-4"},
        EdgeCase{"PowerOfTwoMinusQuarterUnitTiesUp", Op::kSubtract, kOne, "0x8p-68", kOne},
        EdgeCase{"ExponentsOneApartTieToEven", Op::kSubtract, "0xep-2", "0x8.000000000000001p-3",
                 "0xap-2"},
        EdgeCase{"CancellationToSubnormal", Op::kSubtract, "0xcp-16385", kSmallestNormal,
                 "0x4p-16385"},
        EdgeCase{"SubnormalDifference", Op::kSubtract, "0x0.000000000000003p-16385",
                 "0x0.000000000000001p-16385", "0x0.000000000000002p-16385"},
        EdgeCase{"InfinityMinusInfinity", Op::kSubtract, "inf", "inf", "-nan"},
        // Products: ties, the subnormal range, overflow.
        EdgeCase{"ProductTieToEvenDown", Op::kMultiply, "0x8.00000008p-3", "0x8.00000008p-3",
                 "0x8.0000001p-3"},
        EdgeCase{"ProductTieToEvenUp", Op::kMultiply, "0x8.00000008p-3", "0x8.00000018p-3",
                 "0x8.000000200000002p-3"},
        EdgeCase{"ProductSubnormal", Op::kMultiply, "0x8p-8195", "0x8p-8195", "0x2p-16385"},
        EdgeCase{"ProductSubnormalTieToEven", Op::kMultiply, "0xcp-8226", "0x8p-8225",
                 "0x0.000000000000002p-16385"},
        EdgeCase{"ProductHalfTheSmallestSubnormal", Op::kMultiply, "0x8p-8226", "0x8p-8226",
                 "0x0p+0"},
        EdgeCase{"SubnormalProductRoundsUpToTheSmallestNormal", Op::kMultiply,
                 "0xf.fffffffffffffffp-3", "0x4p-16385", kSmallestNormal},
        EdgeCase{"SubnormalTimesTwo", Op::kMultiply, "0x4p-16385", "0x8p-2", kSmallestNormal},
        EdgeCase{"ProductOverflows", Op::kMultiply, "0x8p+8189", "-0x8p+8189", "-inf"},
        EdgeCase{"MinusZeroTimesOne", Op::kMultiply, "-0x0p+0", kOne, "-0x0p+0"},
        EdgeCase{"ZeroTimesInfinity", Op::kMultiply, "0x0p+0", "inf", "-nan"},
        // Products by a power of two, the probabilities 1/4^n and 1/8^n among them: exact
        // exponent changes in the normal range, the general product at its ends.
        EdgeCase{"QuarterOfAProbability", Op::kTimesPowerOfTwo, kQuarter, "0xc.ccccccccccccccdp-5",
                 "0xc.ccccccccccccccdp-7"},
        EdgeCase{"EighthOfMinusOne", Op::kTimesPowerOfTwo, kEighth, "-0x8p-3", "-0x8p-6"},
        EdgeCase{"QuarterDownToTheSmallestNormal", Op::kTimesPowerOfTwo, kQuarter, "0x8p-16383",
                 kSmallestNormal},
        EdgeCase{"QuarterJustBelowTheSmallestNormalRoundsUpIntoIt", Op::kTimesPowerOfTwo, kQuarter,
                 "0xf.fffffffffffffffp-16384", kSmallestNormal},
        EdgeCase{"EighthOfTheSmallestNormalIsSubnormal", Op::kTimesPowerOfTwo, kEighth,
                 kSmallestNormal, "0x1p-16385"},
        EdgeCase{"EighthOfANormalIsAnExactSubnormal", Op::kTimesPowerOfTwo, kEighth, "0xcp-16385",
                 "0x1.8p-16385"},
        EdgeCase{"EighthRoundsASubnormalTieToEven", Op::kTimesPowerOfTwo, kEighth,
                 "0xc.00000000000000cp-16385", "0x1.800000000000002p-16385"},
        EdgeCase{"QuarterOfASubnormal", Op::kTimesPowerOfTwo, kQuarter, "0x4p-16385", "0x1p-16385"},
        EdgeCase{"SmallestPowerTimesAHalf", Op::kTimesPowerOfTwo, kSmallestNormal, "0x8p-4",
                 "0x4p-16385"},
        EdgeCase{"LargestPowerTimesAHalf", Op::kTimesPowerOfTwo, "0x8p+16380", "0x8p-4",
                 "0x8p+16379"},
        EdgeCase{"LargestPowerTimesLargestBelowOne", Op::kTimesPowerOfTwo, "0x8p+16380",
                 "0xf.fffffffffffffffp-4", "0xf.fffffffffffffffp+16379"},
        EdgeCase{"LargestPowerTimesTwoOverflows", Op::kTimesPowerOfTwo, "0x8p+16380", "0x8p-2",
                 "inf"},
        EdgeCase{"QuarterOfMinusZero", Op::kTimesPowerOfTwo, kQuarter, "-0x0p+0", "-0x0p+0"},
        EdgeCase{"EighthOfInfinity", Op::kTimesPowerOfTwo, kEighth, "inf", "inf"},
        EdgeCase{"QuarterOfNan", Op::kTimesPowerOfTwo, kQuarter, "nan", "nan"},
        // Quotients.
        EdgeCase{"TwoFifths", Op::kDivide, "0x8p-2", "0xap-1", "0xc.ccccccccccccccdp-5"},
        EdgeCase{"SixThirtySixths", Op::kDivide, "0xcp-1", "0x9p+2", "0xa.aaaaaaaaaaaaaabp-6"},
        EdgeCase{"QuotientSubnormal", Op::kDivide, kSmallestNormal, "0x8p+0", "0x1p-16385"},
        EdgeCase{"SubnormalQuotientRoundsUpToTheSmallestNormal", Op::kDivide,
                 "0xf.fffffffffffffffp-3", "0x8p+16380", kSmallestNormal},
        EdgeCase{"QuotientOverflows", Op::kDivide, kLargest, "0x8p-4", "inf"},
        EdgeCase{"OneByZero", Op::kDivide, kOne, "-0x0p+0", "-inf"},
        EdgeCase{"ZeroByZero", Op::kDivide, "0x0p+0", "0x0p+0", "-nan"},
        EdgeCase{"OneByInfinity", Op::kDivide, kOne, "inf", "0x0p+0"},
        // Comparisons.
        EdgeCase{"ZerosAreEqual", Op::kEqual, "0x0p+0", "-0x0p+0", "true"},
        EdgeCase{"MinusZeroNotLess", Op::kLess, "-0x0p+0", "0x0p+0", "false"},
        EdgeCase{"NanNotEqualToItself", Op::kEqual, "nan", "nan", "false"},
        EdgeCase{"NanUnordered", Op::kLess, "nan", "inf", "false"},
        EdgeCase{"LargestSubnormalBelowSmallestNormal", Op::kLess, "0x7.fffffffffffffffp-16385",
                 kSmallestNormal, "true"},
        EdgeCase{"MinusTwoBelowMinusOne", Op::kLess, "-0x8p-2", "-0x8p-3", "true"},
        // Narrowing, rounding to an integer, the binary exponent.
        EdgeCase{"NarrowTieToEven", Op::kNarrow, "0x8.0000000000004p-3", kOne, kOne},
        EdgeCase{"NarrowSubnormalDoubleTie", Op::kNarrow, "0xcp-1077", kOne, "0x8p-1076"},
        EdgeCase{"NarrowPastTheLargestDouble", Op::kNarrow, "0xf.ffffffffffffcp+1020", kOne, "inf"},
        EdgeCase{"NarrowSubnormalExtendedToZero", Op::kNarrow, "-0x4p-16385", kOne, "-0x0p+0"},
        EdgeCase{"RoundTwoAndAHalfToTwo", Op::kRound, "0xap-2", kOne, "0x8p-2"},
        EdgeCase{"RoundMinusHalfToMinusZero", Op::kRound, "-0x8p-4", kOne, "-0x0p+0"},
        EdgeCase{"RoundSubnormalToZero", Op::kRound, "0x4p-16385", kOne, "0x0p+0"},
        EdgeCase{"IlogbOfSubnormal", Op::kIlogb, "0x1p-16385", kOne, "-16385"},
        EdgeCase{"IlogbJustBelowOne", Op::kIlogb, "0xf.fffffffffffffffp-4", kOne, "-1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A running sum against the same terms added one by one with +, from +0: the fast path
// for positive normal operands and every way out of it.
struct RunningSumCase {
    // The name alone is printed for a failing parameter, through PrintTo below.
    const char* name;
    std::vector<const char*> terms;
};

// This prints the case name instead of the vector of text pointers, which would show only
// addresses.
void PrintTo(const RunningSumCase& sumCase, std::ostream* out) {
    *out << sumCase.name;
}

class RunningSumTest : public testing::TestWithParam<RunningSumCase> {};

TEST_P(RunningSumTest, EachStepIsTermPlusSum) {
    // An accumulator that is fed terms one at a time; its Value is checked after each step.
    SoftSum sum;
    SoftExtended expected; // +0
#if QZ_LONG_DOUBLE_IS_X87
    long double x87 = 0;
#endif
    for (const char* text : GetParam().terms) {
        const ExtendedBits term = ParseHexLiteral(text);
        sum.Add(SoftFromBits(term));
        // The reference adds with the term on the left, the same order as the x87 expression
        // below.
        expected = SoftFromBits(term) + expected;
        // ASSERT stops at the first step that differs, so later steps do not report a mismatch
        // that follows from an earlier one.
        ASSERT_EQ(BitsOf(sum.Value()), BitsOf(expected)) << "after adding " << text;
#if QZ_LONG_DOUBLE_IS_X87
        x87 = LongDoubleFromBits(term) + x87;
        ASSERT_EQ(BitsOf(sum.Value()), BitsOf(x87)) << "after adding " << text;
#endif
    }
}

// SixtyThreeBelowIsTheLastPlace adds 2^-63 to 1, exactly one unit in the last place, so the sum is
// exact. SixtyFourBelow adds half a unit and must round, and terms 65 or more places below decide
// only by their sticky bits. The Tiny and Subnormal rows start sums near the bottom of the
// exponent range, where subnormal terms join normal sums.
INSTANTIATE_TEST_SUITE_P(
    Terms, RunningSumTest,
    testing::Values(
        RunningSumCase{"NoTermsIsPlusZero", {}},
        RunningSumCase{"ProductsOfProbabilities",
                       {"0x8.0051eb851eb851fp-5", "0x8p-5", "0xa.aaaaaaaaaaaaaabp-6",
                        "0xc.ccccccccccccccdp-9", "0x8p-7", "0xf.ffc962fc962fc98p-8"}},
        RunningSumCase{"TermLargerThanTheSum", {"0x8p-70", kOne, "0xcp-2"}},
        RunningSumCase{"EqualTermsCarry", {kOne, kOne, kOne, kOne}},
        RunningSumCase{"CarryOutOfTheTopBit", {"0xf.fffffffffffffffp-3", "0x8p-66"}},
        RunningSumCase{"CarryThenRoundsUpToThePowerAbove",
                       {"0xf.fffffffffffffffp-3", "0xf.fffffffffffffffp-4"}},
        RunningSumCase{"CarryWithAStickyBitBelow",
                       {"0xf.fffffffffffffffp-3", "0x8.000000000000001p-66"}},
        RunningSumCase{"CarryFromSixtyThreeBelow",
                       {"0xf.fffffffffffffffp-3", "0xf.fffffffffffffffp-66"}},
        RunningSumCase{"SixtyThreeBelowIsTheLastPlace", {kOne, "0x8p-66"}},
        RunningSumCase{"SixtyFourBelowJustAboveHalf", {kOne, "0x8.000000000000001p-67"}},
        RunningSumCase{"SixtyFourBelowOnAllOnesCarries", {"0xf.fffffffffffffffp-3", "0xcp-67"}},
        RunningSumCase{"SixtyFiveBelowJustUnderHalf", {kOne, "0xf.fffffffffffffffp-68"}},
        RunningSumCase{"HundredTwentyEightBelow", {"0x8.000000000000001p-3", "0xfp-131"}},
        RunningSumCase{"CarryThenTieToEven", {"0xcp-3", "0xc.000000000000001p-3"}},
        RunningSumCase{"HalfUnitTiesToEvenDown", {kOne, "0x8p-67"}},
        RunningSumCase{"HalfUnitTiesToEvenUp", {"0x8.000000000000001p-3", "0x8p-67"}},
        RunningSumCase{"ExponentsSixtyFourApartAboveHalf", {kOne, "0xcp-67"}},
        RunningSumCase{"FarBelowIsLost", {kOne, "0x8p-70"}},
        RunningSumCase{"TieInTheLastPlaceRoundsUpToEven", {kOne, "0xcp-66"}},
        RunningSumCase{"TieInTheLastPlaceRoundsDownToEven", {"0x8.000000000000001p-3", "0xcp-66"}},
        RunningSumCase{"TieOnePlaceBelowRoundsOutOfTheTopBit", {kOne, "0xf.fffffffffffffffp-4"}},
        RunningSumCase{"CarryWithTheBitsBelowDecidingUp",
                       {"0xf.ffffffffffffffcp-3", "0x8.000000000000005p-5"}},
        RunningSumCase{"TieRoundsAllOnesUpToThePowerAbove", {"0xf.ffffffffffffffep-3", "0xcp-66"}},
        RunningSumCase{"AllOnesRoundedUpWithoutACarry",
                       {"0xf.ffffffffffffffep-3", "0xc.000000000000001p-66"}},
        RunningSumCase{"EqualExponentsCarryAndTieToEven",
                       {"0x8.000000000000001p-3", "0x8.000000000000002p-3"}},
        RunningSumCase{"CarryOverflowsToInfinity", {kLargest, "0xf.fffffffffffffffp+16379", kOne}},
        RunningSumCase{"EqualLargestOverflowToInfinity", {kLargest, kLargest, kOne}},
        RunningSumCase{"TinySumBelowTheShortcutsTakesANormalTerm", {"0x8p-16323", "0x8p-16330"}},
        RunningSumCase{"TinySumGrowsIntoTheShortcuts", {"0x8p-16323", "0x8p-16323", "0x8p-16330"}},
        RunningSumCase{"SubnormalTermOnASumOfExponentSixtyThreeIsExact",
                       {"0x8p-16323", "0x4p-16385"}},
        RunningSumCase{"LargestSubnormalOnASumOfExponentSixtyFourRoundsUp",
                       {"0x8p-16322", "0x7.fffffffffffffffp-16385"}},
        RunningSumCase{"LargestSubnormalOnASumOfExponentSixtyFiveIsLost",
                       {"0x8p-16321", "0x7.fffffffffffffffp-16385"}},
        RunningSumCase{"MinusZeroTermLeavesTheSum", {kOne, "-0x0p+0"}},
        RunningSumCase{"NanTermOnANormalSum", {kOne, "nan"}},
        RunningSumCase{"NegativeTermCancelsToPlusZero",
                       {"0xc.ccccccccccccccdp-5", "-0xc.ccccccccccccccdp-5", kOne}},
        RunningSumCase{"NegativeSumThenPositiveTerms", {"-0x8p-3", "0x8p-5", "0x8p-5"}},
        RunningSumCase{"MinusZeroAloneGivesPlusZero", {"-0x0p+0"}},
        RunningSumCase{"ZeroTerm", {kOne, "0x0p+0", kOne}},
        RunningSumCase{"SubnormalsIntoTheNormalRange",
                       {"0x4p-16385", "0x4p-16385", kSmallestNormal}},
        RunningSumCase{"SubnormalSums", {"0x0.000000000000001p-16385", "0x2p-16385"}},
        RunningSumCase{"SubnormalTermOnTheSmallestNormal",
                       {kSmallestNormal, "0x0.000000000000003p-16385"}},
        RunningSumCase{"SmallestNormalsAddUp", {kSmallestNormal, kSmallestNormal}},
        RunningSumCase{"OverflowToInfinityStays", {kLargest, "0x8p+16316", kOne}},
        RunningSumCase{"InfinityThenNan", {kOne, "inf", "nan"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The encodings the x87 never makes, as the software type reads them: a pseudo-denormal as
// the normal number of its value, an unnormal, pseudo-infinity or pseudo-NaN as the
// indefinite NaN. Where the x87 is at hand, its operations on them give the same bits.
struct NonCanonicalCase {
    // The bits handed to the software type.
    const char* name;
    ExtendedBits bits;
    // The canonical bits that SoftFromBits must produce from them.
    ExtendedBits read;
};

class NonCanonicalTest : public testing::TestWithParam<NonCanonicalCase> {};

// The x87 default NaN: sign set, maximum exponent, integer and quiet bits. HexLiteral writes it as
// "-nan".
constexpr ExtendedBits kIndefinite{true, 0x7FFF, 0xC000000000000000};

TEST_P(NonCanonicalTest, ReadAsTheX87ComputesWithThem) {
    const NonCanonicalCase& given = GetParam();
    EXPECT_EQ(BitsOf(SoftFromBits(given.bits)), given.read);
#if QZ_LONG_DOUBLE_IS_X87
    const long double x87 = LongDoubleFromBits(given.bits);
    const SoftExtended soft = SoftFromBits(given.bits);
    // The other operands are 1, about -0.4, the smallest normal, +0, a subnormal and -infinity. In
    // subtraction and division the odd encoding is the right operand, in the rest the left.
    for (const ExtendedBits& other :
         {Bits(false, 16383, kTop), Bits(true, 16381, 0xCCCCCCCCCCCCCCCD), Bits(false, 1, kTop),
          Bits(false, 0, 0), Bits(false, 0, 3), Bits(true, 0x7FFF, kTop)}) {
        const long double hard = LongDoubleFromBits(other);
        const SoftExtended y = SoftFromBits(other);
        const std::string operands = HexLiteral(other);
        EXPECT_EQ(BitsOf(soft + y), BitsOf(x87 + hard)) << "x + " << operands;
        EXPECT_EQ(BitsOf(y - soft), BitsOf(hard - x87)) << operands << " - x";
        EXPECT_EQ(BitsOf(soft * y), BitsOf(x87 * hard)) << "x * " << operands;
        EXPECT_EQ(BitsOf(y / soft), BitsOf(hard / x87)) << operands << " / x";
        EXPECT_EQ(soft < y, x87 < hard) << "x < " << operands;
        EXPECT_EQ(soft == y, x87 == hard) << "x == " << operands;
    }
    // Narrowing to double and widening back must agree too; a pseudo-denormal narrows as the
    // normal value it is read as.
    EXPECT_EQ(BitsOf(SoftFromDouble(NarrowToDouble(soft))),
              BitsOf(static_cast<long double>(NarrowToDouble(x87))));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, NonCanonicalTest,
    testing::Values(
        NonCanonicalCase{"PseudoDenormal", Bits(false, 0, kTop | 5), Bits(false, 1, kTop | 5)},
        NonCanonicalCase{"NegativePseudoDenormal", Bits(true, 0, ~std::uint64_t{0}),
                         Bits(true, 1, ~std::uint64_t{0})},
        NonCanonicalCase{"Unnormal", Bits(false, 16383, kTop >> 1), kIndefinite},
        NonCanonicalCase{"UnnormalOfZeroSignificand", Bits(true, 0x1234, 0), kIndefinite},
        NonCanonicalCase{"PseudoInfinity", Bits(false, 0x7FFF, 0), kIndefinite},
        NonCanonicalCase{"PseudoNan", Bits(false, 0x7FFF, (kTop >> 1) | 1), kIndefinite}),
    [](const auto& info) { return std::string(info.param.name); });

#if QZ_LONG_DOUBLE_IS_X87

// Where both types exist, they must agree bit for bit: random operands over the range of
// the probabilities and well beyond, every operation the program uses.
class SoftAgainstX87 : public testing::Test {
protected:
    // A random normal value with a binary exponent from minExponent to maxExponent.
    std::pair<long double, SoftExtended> Random(int minExponent, int maxExponent) {
        // Both types are built from one set of bits, so any mismatch comes from the arithmetic and
        // not from the inputs.
        const ExtendedBits bits = RandomBits(minExponent, maxExponent);
        return {LongDoubleFromBits(bits), SoftFromBits(bits)};
    }
    ExtendedBits RandomBits(int minExponent, int maxExponent) {
        std::uniform_int_distribution<int> exponent(minExponent, maxExponent);
        // The sign is negative for about one draw in eight. The binary exponent is biased by
        // 16383, and the top bit is forced so that the value is normal. Callers keep the range
        // within -16382 to 16383 so the field stays between 1 and 0x7FFE.
        return Bits(random_() % 8 == 0, static_cast<std::uint16_t>(exponent(random_) + 16383),
                    random_() | kTop);
    }

    // A fixed seed makes every run draw the same operands, so a failure repeats.
    std::mt19937_64 random_{20240610};
};

// Sums of values of one sign, products and quotients: all the recursion and the number texts
// do.
TEST_F(SoftAgainstX87, ArithmeticGivesTheSameBits) {
    constexpr int kRounds = 50000;
    // The first range lies around the probabilities, where values are mostly below 1. The second
    // reaches far enough to stress exponent handling without overflow.
    for (const auto& [low, high] : {std::pair{-80, 8}, std::pair{-3000, 3000}}) {
        for (int i = 0; i < kRounds; ++i) {
            auto [x, sx] = Random(low, high);
            const auto [y, sy] = Random(low, high);
            ASSERT_EQ(BitsOf(x * y), BitsOf(sx * sy)) << HexLiteral(x) << " * " << HexLiteral(y);
            ASSERT_EQ(BitsOf(x / y), BitsOf(sx / sy)) << HexLiteral(x) << " / " << HexLiteral(y);
            ASSERT_EQ(x < y, sx < sy);
            // Only sums of one sign are compared, so x takes y's sign before the sum.
            if (std::signbit(x) != std::signbit(y)) {
                x = -x;
                sx = -sx;
            }
            ASSERT_EQ(BitsOf(x + y), BitsOf(sx + sy)) << HexLiteral(x) << " + " << HexLiteral(y);
        }
    }
}

// The one difference the program forms: 1 - p for a probability p (the chart's rows).
TEST_F(SoftAgainstX87, OneMinusProbabilityGivesTheSameBits) {
    for (int i = 0; i < 50000; ++i) {
        // A magnitude in [2^-140, 1), like a probability. The sign is dropped in both types the
        // same way.
        auto [p, sp] = Random(-140, -1);
        p = std::fabs(p);
        sp = sp < SoftExtended(0) ? -sp : sp;
        // p is also passed through a double, since probabilities stored as doubles are widened
        // before 1 - p is formed.
        const long double fromDouble = static_cast<double>(p);
        ASSERT_EQ(BitsOf(1.0L - p), BitsOf(SoftExtended(1) - sp)) << HexLiteral(p);
        ASSERT_EQ(BitsOf(1.0L - fromDouble),
                  BitsOf(SoftExtended(1) - SoftFromDouble(static_cast<double>(p))))
            << HexLiteral(fromDouble);
    }
}

TEST_F(SoftAgainstX87, ConversionsAndRoundingAgree) {
    constexpr int kRounds = 50000;
    for (int i = 0; i < kRounds; ++i) {
        // Exponents from -1100 to 70 cover double subnormals and underflow to zero, as well as
        // values above 2^63, where rounding to an integer has no fraction left.
        const auto [x, sx] = Random(-1100, 70);
        ASSERT_EQ(NarrowToDouble(x), NarrowToDouble(sx)) << HexLiteral(x);
        ASSERT_EQ(BitsOf(RoundHalfEven(x)), BitsOf(RoundHalfEven(sx))) << HexLiteral(x);
        ASSERT_EQ(BinaryExponent(x), BinaryExponent(sx)) << HexLiteral(x);
        const double d = NarrowToDouble(x);
        ASSERT_EQ(BitsOf(static_cast<long double>(d)), BitsOf(SoftFromDouble(d)));
    }
    // Halves, where rounding modes differ: k + 1/2 for small k of both parities.
    for (int k = -40; k <= 40; ++k) {
        const long double half = k + 0.5L;
        const SoftExtended softHalf = SoftExtended(k) + SoftExtended(0.5);
        ASSERT_EQ(BitsOf(RoundHalfEven(half)), BitsOf(RoundHalfEven(softHalf))) << k;
    }
    // Exactly between two doubles, at both parities.
    for (int i = 0; i < 1000; ++i) {
        ExtendedBits bits = RandomBits(-1100, 1100);
        // Clearing the low eleven bits and setting bit 10 leaves exactly half a double unit below
        // the kept bits. With exponents from -1100 to 1100 this also hits double subnormals and
        // overflow.
        bits.significand = (bits.significand & ~std::uint64_t{0x7FF}) | 0x400;
        ASSERT_EQ(NarrowToDouble(LongDoubleFromBits(bits)), NarrowToDouble(SoftFromBits(bits)))
            << HexLiteral(bits);
    }
}

TEST_F(SoftAgainstX87, BitsOfLongDoubleRoundTrip) {
    for (int i = 0; i < 1000; ++i) {
        // Random normal values across the whole range must survive storing into a long double and
        // reading back.
        const ExtendedBits bits = RandomBits(-16382, 16383);
        ASSERT_EQ(BitsOf(LongDoubleFromBits(bits)), bits);
    }
    // 0.4L ends in D where the exact pattern 0xCCC… was rounded up, matching TwoFifths in the edge
    // table.
    EXPECT_EQ(BitsOf(0.4L), Bits(false, 16381, 0xCCCCCCCCCCCCCCCD));
}

#if defined(__GLIBC__)
TEST_F(SoftAgainstX87, HexLiteralIsGlibcsPercentLa) {
    const auto glibc = [](long double x) {
        char buffer[64];
        // snprintf returns the length written; 64 bytes hold the longest text here, about 27
        // characters.
        const int length = std::snprintf(buffer, sizeof buffer, "%La", x);
        return std::string(buffer, static_cast<std::size_t>(length));
    };
    for (int i = 0; i < 10000; ++i) {
        ExtendedBits bits = RandomBits(-16382, 16383);
        if (i % 10 == 0) {
            // This clears a random number of low bits, so the text trims trailing zero digits. The
            // top bit is set again because the mask may have cleared it.
            bits.significand &= ~std::uint64_t{0} << (random_() % 64); // trailing zeros
            bits.significand |= kTop;
        }
        if (i % 100 == 0) {
            // Exponent 0 with the significand shifted right by 1 to 63 places clears the integer
            // bit. This gives a canonical subnormal that is never zero, since the top bit had been
            // set.
            bits.exponent = 0; // subnormal
            bits.significand >>= 1 + random_() % 63;
        }
        const long double x = LongDoubleFromBits(bits);
        ASSERT_EQ(HexLiteral(x), glibc(x));
    }
}
#endif

#endif // QZ_LONG_DOUBLE_IS_X87

} // namespace
} // namespace qz
