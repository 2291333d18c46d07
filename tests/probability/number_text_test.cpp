/*
 * Checks the text forms of numbers: IntegerText as plain digits, ProbabilityText for Extended
 * values with a chosen decimal separator, ReadoutText as a label around it, and which characters
 * IsUsableDecimalSeparator accepts. Together the ProbabilityText cases pin its rules: fifteen
 * significant digits, trailing zeros dropped, fixed form from 1E-4 up to just below 1E15 and "E"
 * form outside that range, the form chosen after rounding, and negative zero shown as "0". Each
 * case runs once with ',' and once with '.'.
 */
#include "probability/number_text.h"

#include "tests/support/extended_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace qz {
namespace {

using testing_support::Decimal;
using testing_support::Hex;
using testing_support::Magnitude;
using testing_support::ParseDecimal;
using testing_support::PowerOfTwo;

// No thousands separator and no padding: 1000000 stays seven digits, and both int limits come out
// in full.
TEST(IntegerText, DigitsWithoutSeparatorsOrFill) {
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(-5), "-5");
    EXPECT_EQ(IntegerText(200), "200");
    EXPECT_EQ(IntegerText(1000000), "1000000");
    EXPECT_EQ(IntegerText(INT_MIN), "-2147483648");
    EXPECT_EQ(IntegerText(INT_MAX), "2147483647");
}

// One row of the table below; name becomes the test's suffix, and text is the expected output with
// ',' wherever ProbabilityText puts the separator.
struct TextCase {
    const char* name;
    Extended value;
    const char* text; // with "," as the separator
};

class ProbabilityTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ProbabilityTextTest, WithComma) {
    EXPECT_EQ(ProbabilityText(GetParam().value, ','), GetParam().text);
}

// No expected text holds a comma except as the separator, so replacing every ',' with '.' gives
// the '.' form; this shows the separator is the only character that depends on the argument.
TEST_P(ProbabilityTextTest, WithPointOnlyTheSeparatorChanges) {
    std::string expected = GetParam().text;
    for (char& c : expected) {
        if (c == ',') {
            c = '.';
        }
    }
    EXPECT_EQ(ProbabilityText(GetParam().value, '.'), expected);
}

// Rounding happens before the form is chosen: 0.9999999999999999 has sixteen digits and rounds to
// 1; 9.999999999999999E-5 rounds to 1E-4 and so prints fixed as 0,0001; 999999999999999.5 rounds
// to 1E15 and turns to E form. FourToMinus6 is the smallest fixed case shown, FourToMinus7 the
// first in E form.
INSTANTIATE_TEST_SUITE_P(
    Values, ProbabilityTextTest,
    testing::Values(TextCase{"Zero", Extended(0), "0"}, TextCase{"NegativeZero", -Extended(0), "0"},
                    TextCase{"One", Extended(1), "1"}, TextCase{"Quarter", Extended(0.25), "0,25"},
                    TextCase{"ThreeSixteenths", Extended(0.1875), "0,1875"},
                    TextCase{"Third", Extended(1) / Extended(3), "0,333333333333333"},
                    TextCase{"TwoThirds", Extended(2) / Extended(3), "0,666666666666667"},
                    TextCase{"Sixth", Extended(1) / Extended(6), "0,166666666666667"},
                    TextCase{"TwoFifthsPlusTwoUlps", Hex(0xCCCCCCCCCCCCCCCF, -5), "0,4"},
                    TextCase{"TenThousandth", Decimal(1, -4), "0,0001"},
                    TextCase{"FourToMinus6", Extended(0.000244140625), "0,000244140625"},
                    TextCase{"FourToMinus7", Extended(0.00006103515625), "6,103515625E-5"},
                    TextCase{"HundredThousandth", Decimal(1, -5), "1E-5"},
                    TextCase{"FourToMinus10", PowerOfTwo(-20), "9,5367431640625E-7"},
                    TextCase{"SixteenNines", Decimal(9999999999999999, -16), "1"},
                    TextCase{"CarryIntoFixed", Decimal(9999999999999999, -20), "0,0001"},
                    TextCase{"IntegerAndFraction", Decimal(123456789, -3), "123456,789"},
                    TextCase{"FifteenNines", Extended(999999999999999), "999999999999999"},
                    TextCase{"TenToFifteen", Decimal(1, 15), "1E15"},
                    TextCase{"CarryToTenToFifteen", Decimal(9999999999999995, -1), "1E15"},
                    TextCase{"LargeExponent", Decimal(15, 299), "1,5E300"},
                    TextCase{"TinyExponent", Decimal(25, -301), "2,5E-300"},
                    TextCase{"IntegerFilledWithZeros", Extended(120000), "120000"},
                    TextCase{"Negative", Extended(-0.25), "-0,25"},
                    // Half up on the 18-digit string 100000000000006500: correct rounding of the
                    // binary value, slightly below ...65, would end in 6.
                    TextCase{"HalfUpOnTheDigitString", Hex(0xCCCCCCCCCCDB6FCB, -7),
                             "0,100000000000007"},
                    TextCase{"Infinity", std::numeric_limits<Extended>::infinity(), "INF"},
                    TextCase{"MinusInfinity", -std::numeric_limits<Extended>::infinity(), "-INF"},
                    TextCase{"NotANumber", std::numeric_limits<Extended>::quiet_NaN(), "NAN"}),
    [](const auto& info) { return std::string(info.param.name); });

// Powers of two from -681 down into values below 2^-16382, where a decimal exponent that is one
// too high would show up as a leading 0.
TEST(ProbabilityText, FirstDigitNeverZeroWhereTheExponentEstimateIsHigh) {
    // For binary exponents such as -681 the estimate of the decimal exponent is one too high.
    const std::vector<int> exponents{-681, -877, -1558, -16374, -16384};
    for (int b : exponents) {
        // PowerOfTwo builds only normal values, so below -16382 the power is reached by dividing:
        // for -16384, 2^-16382 / 2^2 gives 2^-16384.
        const Extended value =
            b >= -16382 ? PowerOfTwo(b) : PowerOfTwo(-16382) / PowerOfTwo(-16382 - b);
        const std::string text = ProbabilityText(value, '.');
        // A leading zero means a significant digit was lost; ASSERT ends the test here.
        ASSERT_NE(text[0], '0') << text;
        // The text read back may differ from the value by at most 1E-14 of it, the room that
        // fifteen digits leave.
        EXPECT_LE(Magnitude(ParseDecimal(text) - value) / value, Decimal(1, -14)) << text;
    }
}

// The label is "P(X>", the threshold as IntegerText (minus sign included), ")=" and the
// probability text with the given separator.
TEST(ReadoutText, LabelTexts) {
    EXPECT_EQ(ReadoutText(40, PowerOfTwo(-20), ','), "P(X>40)=9,5367431640625E-7");
    EXPECT_EQ(ReadoutText(4, Extended(0.25), ','), "P(X>4)=0,25");
    EXPECT_EQ(ReadoutText(4, Extended(0.25), '.'), "P(X>4)=0.25");
    EXPECT_EQ(ReadoutText(0, Extended(1), ','), "P(X>0)=1");
    EXPECT_EQ(ReadoutText(-1, Extended(0), ','), "P(X>-1)=0");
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

// Accepted here: printable punctuation such as ',', '.', ';' and '~'. Rejected: digits, signs and
// exponent letters that can occur inside a number text, blanks, the control byte 0x7F and a byte
// above 0x7F.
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
