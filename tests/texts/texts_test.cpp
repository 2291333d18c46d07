// The catalog of texts: its columns, its placeholders, and no text of it written out anywhere
// else in the code, so that changing one row of texts/catalog.inc changes it on every front end.
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Root of the tree scanned by NoTextStandsAnywhereElse; every skipped path is built from it, and
// every reported hit is given relative to it.
const fs::path kRoot = QZ_SOURCE_DIR;

// Whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Assumes the TextId values run from 0 to kTextCount - 1, so that an index loop reaches every
// text; the first column is the one searched for.
std::string_view TextAt(std::size_t i) {
    return qz::Text(static_cast<qz::TextId>(i), qz::kFirstColumn);
}

std::string_view NameAt(std::size_t i) {
    return qz::TextName(static_cast<qz::TextId>(i));
}

TEST(TextCatalog, TextsAreNotEmptyAndHaveAtMostOnePlaceholder) {
    for (std::size_t i = 0; i < qz::kTextCount; ++i) {
        const std::string_view text = TextAt(i);
        EXPECT_FALSE(text.empty()) << NameAt(i);
        std::size_t placeholders = 0;
        for (std::size_t at = text.find('%'); at != std::string_view::npos;
             at = text.find('%', at + 1)) {
            // Only "%s" and "%d" count: a '%' followed by any other character, or at the very end,
            // is not a placeholder. The bool adds 0 or 1.
            placeholders += at + 1 < text.size() && (text[at + 1] == 's' || text[at + 1] == 'd');
        }
        EXPECT_LE(placeholders, 1u) << NameAt(i);
    }
}

// Each column's tag must map back to that same column, and every text must be filled in every
// column; an unknown tag and an empty tag both give no column.
TEST(TextCatalog, ColumnsAreChosenByTheirLanguageTag) {
    ASSERT_EQ(qz::ColumnOf("de"), qz::kFirstColumn);
    EXPECT_EQ(qz::ColumnTag(qz::kFirstColumn), "de");
    EXPECT_FALSE(qz::ColumnOf("xx").has_value());
    EXPECT_FALSE(qz::ColumnOf("").has_value());
    for (std::size_t c = 0; c < qz::ColumnCount(); ++c) {
        const auto column = static_cast<qz::Column>(c);
        EXPECT_EQ(qz::ColumnOf(qz::ColumnTag(column)), column);
        for (std::size_t i = 0; i < qz::kTextCount; ++i) {
            EXPECT_FALSE(qz::Text(static_cast<qz::TextId>(i), column).empty()) << NameAt(i);
        }
    }
}

TEST(TextCatalog, IdsHaveTheirOwnNames) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < qz::kTextCount; ++i) {
        // insert reports false for a name already in the set, so any duplicate fails here with
        // that name.
        EXPECT_TRUE(names.insert(NameAt(i)).second) << NameAt(i);
    }
    EXPECT_EQ(qz::TextName(qz::TextId::MainCaption), "MainCaption");
    EXPECT_EQ(qz::TextName(qz::TextId::PageLinkShared), "PageLinkShared");
}

TEST(TextCatalog, TextWithPutsTheValueInPlace) {
    EXPECT_EQ(qz::TextWith(qz::TextId::InOutError, "32", qz::kFirstColumn), "E/A-Fehler 32");
    EXPECT_EQ(qz::TextWith(qz::TextId::DiceCountName, "W4", qz::kFirstColumn), "Anzahl W4");
    EXPECT_EQ(qz::TextWith(qz::TextId::StepUpName, "Trefferstufe", qz::kFirstColumn),
              "Trefferstufe erhöhen");
    // A text without a placeholder comes back unchanged, and the value "x" is dropped.
    EXPECT_EQ(qz::TextWith(qz::TextId::UnknownError, "x", qz::kFirstColumn), "Unbekannter Fehler");
}

// --- No text of the catalog anywhere else ------------------------------------------------

bool IsWordByte(char c) {
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so a letter such as "ö" counts
    // as part of a word and never as a boundary.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) != 0;
}

// Bytes, not characters: "ö" counts as two letters, which is enough to reach the two-letter
// threshold in Needles.
int Letters(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || std::isalpha(byte) != 0;
    }));
}

// What of a text is looked for: the pieces between its placeholders, trimmed, that carry
// words (two letters at least; "X>", "v." and numbers say too little to find).
struct Needle {
    // Index into the catalog, used to name the text in a report.
    std::size_t id;
    std::string piece;
    // Taken from the whole text, not from the piece, so a piece can be a single word and still
    // count as a sentence.
    bool sentence; // with a space: found in any literal; else only in one without spaces
};

std::vector<Needle> Needles() {
    std::vector<Needle> needles;
    const std::regex placeholder("%[sd]");
    for (std::size_t i = 0; i < qz::kTextCount; ++i) {
        const std::string text(TextAt(i));
        const bool sentence = text.find(' ') != std::string::npos;
        // With -1 the token iterator yields the parts between matches; a text of the form "Anzahl
        // %s" gives "Anzahl " and an empty tail.
        for (std::sregex_token_iterator it(text.begin(), text.end(), placeholder, -1), end;
             it != end; ++it) {
            std::string piece = *it;
            // On a piece made only of spaces, the first erase empties it; find_last_not_of then
            // returns npos, and npos + 1 wraps to 0, so the second erase is harmless.
            piece.erase(0, piece.find_first_not_of(' '));
            piece.erase(piece.find_last_not_of(' ') + 1);
            if (Letters(piece) >= 2) {
                needles.push_back({i, piece, sentence});
            }
        }
    }
    return needles;
}

bool Holds(const std::string& literal, const Needle& needle) {
    // A one-word text such as a caption is searched for only in literals without spaces; in
    // CheckFindsLiteralsNotComments the English help sentence that quotes "Verteilung" gives no
    // hit for this reason.
    if (!needle.sentence && literal.find(' ') != std::string::npos) {
        return false; // a sentence (the command line's English help) may name a caption
    }
    for (std::size_t at = literal.find(needle.piece); at != std::string::npos;
         at = literal.find(needle.piece, at + 1)) {
        const std::size_t after = at + needle.piece.size();
        // A match counts only where it does not continue a word on either side. "Einzelwerte" does
        // not hold "Einzelwert", but "Verteilung.xls" holds "Verteilung" because '.' is not a word
        // byte. An edge of the piece that is itself not a word byte needs no boundary.
        const bool bounded =
            (at == 0 || !IsWordByte(literal[at - 1]) || !IsWordByte(needle.piece.front())) &&
            (after == literal.size() || !IsWordByte(literal[after]) ||
             !IsWordByte(needle.piece.back()));
        if (bounded) {
            return true;
        }
    }
    return false;
}

enum class Syntax { C, Hash, Html };

// The file without its comments, lines kept, so that a hit names its line.
std::string WithoutComments(const std::string& text, Syntax syntax) {
    std::string out;
    // The character that opened the current string, or 0 outside strings.
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            out += c;
            // Only in C syntax does a backslash take the next character with it, so an escaped
            // quote does not end the string.
            if (c == '\\' && i + 1 < text.size() && syntax == Syntax::C) {
                out += text[++i];
            } else if (c == quote || (c == '\n' && quote != '`')) {
                quote = 0;
            }
            continue;
        }
        // Appends one newline for each newline skipped, so line numbers stay the same. For a "\n"
        // end, i stops just before the newline so that the next pass copies it. If no end is
        // found, the rest of the text is skipped.
        const auto skipTo = [&](std::string_view end) {
            const std::size_t stop = text.find(end, i);
            const std::size_t last = stop == std::string::npos ? text.size() : stop;
            out.append(
                static_cast<std::size_t>(std::count(text.begin() + static_cast<long>(i),
                                                    text.begin() + static_cast<long>(last), '\n')),
                '\n');
            i = end == "\n" ? last - 1 : last + end.size() - 1;
        };
        // What ends the comment that starts here; empty where none starts.
        const std::string_view commentEnd = [&]() -> std::string_view {
            if (syntax == Syntax::C && text.compare(i, 2, "//") == 0) {
                return "\n";
            }
            if (syntax == Syntax::C && text.compare(i, 2, "/*") == 0) {
                return "*/";
            }
            if (syntax == Syntax::Html && text.compare(i, 4, "<!--") == 0) {
                return "-->";
            }
            // '#' starts a comment only at the start of the text or after a blank, so a '#' inside
            // a word is kept.
            if (syntax == Syntax::Hash && c == '#' &&
                (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n' || text[i - 1] == '\t')) {
                return "\n";
            }
            return {};
        }();
        if (!commentEnd.empty()) {
            skipTo(commentEnd);
        } else {
            // In HTML a single quote is an apostrophe in running text, not a string delimiter.
            if (c == '"' || c == '`' || (c == '\'' && syntax != Syntax::Html)) {
                quote = c;
            }
            out += c;
        }
    }
    return out;
}

struct Literal {
    std::string text;
    // Line on which the literal starts, counted in the comment-free text, which keeps every
    // newline of the file.
    int line;
};

// Quoted strings, and in HTML the text between tags too, whitespace runs as one space.
std::vector<Literal> Literals(const std::string& code, Syntax syntax) {
    std::vector<Literal> literals;
    int line = 1;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        // In HTML, '>' opens the text up to the next '<', which is how text between tags is found.
        const bool quote = c == '"' || c == '`' || (c == '\'' && syntax != Syntax::Html);
        const bool between = syntax == Syntax::Html && c == '>';
        if (!quote && !between) {
            continue;
        }
        const char end = between ? '<' : c;
        std::string text;
        const int start = line;
        std::size_t j = i + 1;
        for (; j < code.size() && code[j] != end; ++j) {
            if (code[j] == '\n') {
                // A '"' or '\'' string that reaches a newline is cut off there; text between tags
                // and backtick templates go on and count their lines.
                if (!between && c != '`') {
                    break;
                }
                ++line;
            }
            // The escaped character is taken as it stands, so \"Verteilung\" inside a string
            // yields the plain word.
            if (code[j] == '\\' && syntax == Syntax::C && j + 1 < code.size()) {
                text += code[++j];
                continue;
            }
            const bool space = code[j] == ' ' || code[j] == '\n' || code[j] == '\t';
            // Any run of blanks, tabs and newlines becomes one space, and leading blanks are
            // dropped; "Werte der\n  Verteilung" becomes "Werte der Verteilung".
            if (!(space && (text.empty() || text.back() == ' '))) {
                text += space ? ' ' : code[j];
            }
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        // Whitespace between adjacent tags leaves nothing and is not kept.
        if (!text.empty()) {
            literals.push_back({text, start});
        }
        i = between ? j - 1 : j;
    }
    return literals;
}

std::optional<Syntax> SyntaxOf(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string ext = path.extension().string();
    // ".rc.in" is checked here, before the ".in" rule below: its extension is ".in", so it would
    // otherwise be read with Hash syntax.
    if (ext == ".cpp" || ext == ".h" || ext == ".inc" || ext == ".js" || ext == ".mjs" ||
        ext == ".css" || ext == ".rc" || name.ends_with(".rc.in")) {
        return Syntax::C;
    }
    if (ext == ".html" || ext == ".xml" || ext == ".manifest") {
        return Syntax::Html;
    }
    if (ext == ".sh" || ext == ".py" || ext == ".cmake" || ext == ".nsi" ||
        name == "CMakeLists.txt" || ext == ".in") {
        return Syntax::Hash;
    }
    // Files of any other kind are not searched.
    return std::nullopt;
}

TEST(TextCatalog, NoTextStandsAnywhereElse) {
    // Not the program's words: tests, benchmarks, documents, packaging, the manual, build and
    // test tools; and the file formats of export/, whose field names ("TS", "W4") are data.
    std::set<fs::path> skipped{kRoot / "tests",
                               kRoot / "bench",
                               kRoot / "docs",
                               kRoot / "debian",
                               kRoot / "man",
                               kRoot / "data",
                               kRoot / "scripts",
                               kRoot / "export",
                               kRoot / ".git",
                               kRoot / ".ci",
                               kRoot / "texts/catalog.inc"};
    skipped.insert(kRoot / "dist"); // the release's files, built from these
    const std::vector<Needle> needles = Needles();
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(kRoot);
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        // The skipped set is compared by exact path. Directories whose names start with "build" or
        // ".", and "node_modules", are left out with all their contents.
        if (skipped.contains(path) || (it->is_directory() && name.starts_with("build")) ||
            (it->is_directory() && name.starts_with(".")) || name == "node_modules") {
            if (it->is_directory()) {
                // Stops the iterator from entering the skipped directory; continue alone would
                // still descend into it.
                it.disable_recursion_pending();
            }
            continue;
        }
        const std::optional<Syntax> syntax = it->is_regular_file() ? SyntaxOf(path) : std::nullopt;
        if (!syntax) {
            continue;
        }
        // Comments are removed first, so a text named in a comment is never reported.
        const std::string code = WithoutComments(ReadFile(path), *syntax);
        for (const Literal& literal : Literals(code, *syntax)) {
            for (const Needle& needle : needles) {
                if (Holds(literal.text, needle)) {
                    // Each hit reads as path:line: "piece" (TextName) in "literal", enough to find
                    // the literal and the catalog row it copies.
                    found.push_back(fs::relative(path, kRoot).string() + ":" +
                                    std::to_string(literal.line) + ": \"" + needle.piece + "\" (" +
                                    std::string(NameAt(needle.id)) + ") in \"" + literal.text +
                                    "\"");
                }
            }
        }
    }
    EXPECT_TRUE(found.empty()) << "texts of texts/catalog.inc written out elsewhere; take them "
                                  "from the catalog (qz::Text):\n"
                               << [&] {
                                      std::string all;
                                      for (const std::string& hit : found) {
                                          all += hit + "\n";
                                      }
                                      return all;
                                  }();
}

// The check finds what it must: a caption in code, a sentence in a template, a text between
// tags; and passes what it must: comments, a caption named inside an English sentence.
TEST(TextCatalog, CheckFindsLiteralsNotComments) {
    // Counts each needle that matches in each literal, so one literal can add more than one hit.
    const auto hits = [](const std::string& code, Syntax syntax) {
        int count = 0;
        for (const Literal& literal : Literals(WithoutComments(code, syntax), syntax)) {
            for (const Needle& needle : Needles()) {
                count += Holds(literal.text, needle) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(hits(R"(auto a = QStringLiteral("Einzelwert");)", Syntax::C), 1);
    // In a '…' string in C syntax, the one literal holds three pieces.
    EXPECT_EQ(hits(R"(const n = 'Verteilung.xls';)", Syntax::C), 3); // name, suffix
    EXPECT_EQ(hits("const s = `${name} verringern`;", Syntax::C), 1);
    EXPECT_EQ(hits("<p>Werte der\n  Verteilung</p>", Syntax::Html), 1);
    // Both comment kinds are removed before any literal is found, so the quoted words in them give
    // no hit.
    EXPECT_EQ(hits("// \"Einzelwert\" runs the command\n/* \"Verteilung\" */", Syntax::C), 0);
    EXPECT_EQ(hits(R"(help("the export file of \"Verteilung\" with maximum N");)", Syntax::C), 0);
    // A '#' at the start of a line hides the quoted word behind it in Hash syntax.
    EXPECT_EQ(hits("# \"Einzelwert\"\nx=1", Syntax::Hash), 0);
}

} // namespace
