#include "probability/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace qz {
namespace {

TEST(IntegerText, DigitsWithoutSeparatorsOrFill) {
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(-5), "-5");
    EXPECT_EQ(IntegerText(200), "200");
    EXPECT_EQ(IntegerText(1000000), "1000000");
    EXPECT_EQ(IntegerText(INT_MIN), "-2147483648");
    EXPECT_EQ(IntegerText(INT_MAX), "2147483647");
}

struct TextCase {
    const char* name;
    long double value;
    const char* text; // with "," as the separator
};

class ProbabilityTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ProbabilityTextTest, WithComma) {
    EXPECT_EQ(ProbabilityText(GetParam().value, ','), GetParam().text);
}

TEST_P(ProbabilityTextTest, WithPointOnlyTheSeparatorChanges) {
    std::string expected = GetParam().text;
    for (char& c : expected) {
        if (c == ',') {
            c = '.';
        }
    }
    EXPECT_EQ(ProbabilityText(GetParam().value, '.'), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ProbabilityTextTest,
    testing::Values(
        TextCase{"Zero", 0.0L, "0"}, TextCase{"NegativeZero", -0.0L, "0"},
        TextCase{"One", 1.0L, "1"}, TextCase{"Quarter", 0.25L, "0,25"},
        TextCase{"ThreeSixteenths", 0.1875L, "0,1875"},
        TextCase{"Third", 1.0L / 3.0L, "0,333333333333333"},
        TextCase{"TwoThirds", 2.0L / 3.0L, "0,666666666666667"},
        TextCase{"Sixth", 1.0L / 6.0L, "0,166666666666667"},
        TextCase{"TwoFifthsPlusTwoUlps", 0xC.CCCCCCCCCCCCCCFp-5L, "0,4"},
        TextCase{"TenThousandth", 0.0001L, "0,0001"},
        TextCase{"FourToMinus6", 0.000244140625L, "0,000244140625"},
        TextCase{"FourToMinus7", 0.00006103515625L, "6,103515625E-5"},
        TextCase{"HundredThousandth", 0.00001L, "1E-5"},
        TextCase{"FourToMinus10", 1.0L / 1048576.0L, "9,5367431640625E-7"},
        TextCase{"SixteenNines", 0.9999999999999999L, "1"},
        TextCase{"CarryIntoFixed", 0.00009999999999999999L, "0,0001"},
        TextCase{"IntegerAndFraction", 123456.789L, "123456,789"},
        TextCase{"FifteenNines", 999999999999999.0L, "999999999999999"},
        TextCase{"TenToFifteen", 1e15L, "1E15"},
        TextCase{"CarryToTenToFifteen", 999999999999999.5L, "1E15"},
        TextCase{"LargeExponent", 1.5e300L, "1,5E300"},
        TextCase{"TinyExponent", 2.5e-300L, "2,5E-300"},
        TextCase{"IntegerFilledWithZeros", 120000.0L, "120000"},
        TextCase{"Negative", -0.25L, "-0,25"},
        // Half up on the 18-digit string 100000000000006500: correct rounding of the
        // binary value, slightly below ...65, would end in 6.
        TextCase{"HalfUpOnTheDigitString", 0xc.cccccccccdb6fcbp-7L, "0,100000000000007"},
        TextCase{"Infinity", std::numeric_limits<long double>::infinity(), "INF"},
        TextCase{"MinusInfinity", -std::numeric_limits<long double>::infinity(), "-INF"},
        TextCase{"NotANumber", std::numeric_limits<long double>::quiet_NaN(), "NAN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbabilityText, FirstDigitNeverZeroWhereTheExponentEstimateIsHigh) {
    // For binary exponents such as -681 the estimate of the decimal exponent is one too high.
    for (int b : {-681, -877, -1558, -16384}) {
        const long double value = std::ldexp(1.0L, b);
        const std::string text = ProbabilityText(value, '.');
        ASSERT_NE(text[0], '0') << text;
        const long double parsed = std::strtold(text.c_str(), nullptr); // C locale: "."
        EXPECT_LE(std::fabs(parsed - value) / value, 1e-14L) << text;
    }
}

TEST(ReadoutText, LabelTexts) {
    EXPECT_EQ(ReadoutText(40, 1.0L / 1048576.0L, ','), "P(X>40)=9,5367431640625E-7");
    EXPECT_EQ(ReadoutText(4, 0.25L, ','), "P(X>4)=0,25");
    EXPECT_EQ(ReadoutText(4, 0.25L, '.'), "P(X>4)=0.25");
    EXPECT_EQ(ReadoutText(0, 1.0L, ','), "P(X>0)=1");
    EXPECT_EQ(ReadoutText(-1, 0.0L, ','), "P(X>-1)=0");
}

struct SeparatorCase {
    const char* name;
    char separator;
    bool usable;
};

class SeparatorRule : public testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorRule, KeepsNumbersReadable) {
    EXPECT_EQ(IsUsableDecimalSeparator(GetParam().separator), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, SeparatorRule,
    testing::Values(SeparatorCase{"Comma", ',', true}, SeparatorCase{"Point", '.', true},
                    SeparatorCase{"Semicolon", ';', true}, SeparatorCase{"Tilde", '~', true},
                    SeparatorCase{"Digit", '5', false}, SeparatorCase{"Minus", '-', false},
                    SeparatorCase{"Plus", '+', false}, SeparatorCase{"ExponentLetter", 'E', false},
                    SeparatorCase{"SmallExponentLetter", 'e', false},
                    SeparatorCase{"Space", ' ', false}, SeparatorCase{"Tab", '\t', false},
                    SeparatorCase{"Delete", '\x7f', false},
                    SeparatorCase{"HighByte", '\xb7', false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qz
