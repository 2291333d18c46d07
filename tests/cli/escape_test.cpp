// Arguments as messages show them: nothing that acts on a terminal or hides text.
#include "cli/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::cli {
namespace {

// One row of the escaping table: name is the test's name, text is the argument, and shown is the
// exact result Escaped must return.
struct EscapeRow {
    std::string name;
    std::string text;
    std::string shown;
};

// gtest prints a parameter with this function. Printing only the name keeps the raw text, which
// may hold control bytes, out of the test log.
void PrintTo(const EscapeRow& row, std::ostream* os) {
    *os << row.name;
}

class Escaping : public ::testing::TestWithParam<EscapeRow> {};

TEST_P(Escaping, ShowsTheTextSafely) {
    EXPECT_EQ(Escaped(GetParam().text), GetParam().shown);
}

// The mark appended when a text is cut.
const std::string kEllipsis = "\u2026";

// Joins text times times over; zero or fewer times gives the empty string.
std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Escaping,
    ::testing::Values(
        EscapeRow{"PlainAscii", "--step 10", "--step 10"}, EscapeRow{"Empty", "", ""},
        EscapeRow{"NewlineTabReturn", "a\nb\tc\rd", "a\\nb\\tc\\rd"},
        EscapeRow{"EscapeSequence", "\x1b[2J\x1b]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07"},
        EscapeRow{"OtherControlsAndDel", "\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        EscapeRow{"InvalidByte", "a\xff", "a\\xff"},
        EscapeRow{"TruncatedSequence", "1,2,\xc3", "1,2,\\xc3"},
        EscapeRow{"OverlongAndSurrogate", "x\xc0\xafy\xed\xa0\x80z",
                  "x\\xc0\\xafy\\xed\\xa0\\x80z"},
        EscapeRow{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        EscapeRow{"C1Control",
                  "x\xc2\x9b"
                  "31m",
                  "x\\xc2\\x9b31m"},
        EscapeRow{"ValidUtf8Kept", "W\xc3\xbcrfel\xf0\x9f\x8e\xb2\xe2\x82\xac",
                  "W\xc3\xbcrfel\xf0\x9f\x8e\xb2\xe2\x82\xac"},
        EscapeRow{"NoBreakSpaceKept", "a\xc2\xa0z", "a\xc2\xa0z"},
        EscapeRow{"SoftHyphen", "ab\xc2\xad", "ab\\u00ad"},
        EscapeRow{"ArabicLetterMark", "\xd8\x9c", "\\u061c"},
        EscapeRow{"MongolianVowelSeparator", "\xe1\xa0\x8e", "\\u180e"},
        EscapeRow{"ZeroWidthSpace", "a\xe2\x80\x8b", "a\\u200b"},
        EscapeRow{"RightToLeftMark", "\xe2\x80\x8f", "\\u200f"},
        EscapeRow{"HyphenAfterTheMarksKept", "\xe2\x80\x90", "\xe2\x80\x90"},
        EscapeRow{"LeftToRightEmbedding", "\xe2\x80\xaa", "\\u202a"},
        EscapeRow{"RightToLeftOverride", "txt.\xe2\x80\xaexls", "txt.\\u202exls"},
        EscapeRow{"WordJoiner", "\xe2\x81\xa0", "\\u2060"},
        EscapeRow{"LeftToRightIsolate", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
        EscapeRow{"ByteOrderMark", "\xef\xbb\xbf--max", "\\ufeff--max"},
        EscapeRow{"InterlinearAnnotation", "\xef\xbf\xb9", "\\ufff9"},
        EscapeRow{"ReplacementCharacterKept", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        EscapeRow{"LineAndParagraphSeparators",
                  "a\xe2\x80\xa8"
                  "b\xe2\x80\xa9",
                  "a\\u2028b\\u2029"},
        EscapeRow{"MusicalFormatCharacter", "\xf0\x9d\x85\xb3", "\\U0001d173"},
        EscapeRow{"LanguageTag", "\xf3\xa0\x80\x81", "\\U000e0001"},
        EscapeRow{"LastTagCharacter", "\xf3\xa0\x81\xbf", "\\U000e007f"},
        EscapeRow{"SixtyCharactersNotCut", std::string(60, 'c'), std::string(60, 'c')},
        EscapeRow{"SixtyOneCut", std::string(61, 'c'), std::string(60, 'c') + kEllipsis},
        EscapeRow{"CutBeforeAnEscape", std::string(59, 'c') + "\nc",
                  std::string(59, 'c') + kEllipsis},
        EscapeRow{"CutBeforeACodePointEscape", std::string(55, 'c') + "\xe2\x80\xae",
                  std::string(55, 'c') + kEllipsis},
        EscapeRow{"CutBetweenWholeCharacters", Repeated("\xc3\xa4", 100),
                  Repeated("\xc3\xa4", 60) + kEllipsis}),
    [](const auto& info) { return info.param.name; });

// Each range of format characters is checked at its first and last member and at the code points
// just outside it. A plain letter ends the list.
TEST(FormatCharacters, BoundariesOfTheTable) {
    struct Case {
        char32_t code;
        bool format;
    };
    for (const Case c :
         {Case{0x00ac, false},  Case{0x00ad, true},    Case{0x00ae, false}, Case{0x05ff, false},
          Case{0x0600, true},   Case{0x0605, true},    Case{0x0606, false}, Case{0x200a, false},
          Case{0x200b, true},   Case{0x200f, true},    Case{0x2010, false}, Case{0x2029, false},
          Case{0x202a, true},   Case{0x202e, true},    Case{0x202f, false}, Case{0x2065, false},
          Case{0x2066, true},   Case{0x206f, true},    Case{0xfefe, false}, Case{0xfeff, true},
          Case{0xfffb, true},   Case{0xfffc, false},   Case{0x13430, true}, Case{0x1343f, true},
          Case{0xe0000, false}, Case{0xe0001, true},   Case{0xe0020, true}, Case{0xe007f, true},
          Case{0xe0080, false}, Case{0x10ffff, false}, Case{U'a', false}}) {
        // On failure the code point is printed in hex, matching how the table is written.
        EXPECT_EQ(IsFormatCharacter(c.code), c.format) << std::hex << unsigned{c.code};
    }
}

} // namespace
} // namespace qz::cli
