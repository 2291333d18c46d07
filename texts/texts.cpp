/*
 * Builds the text catalog at compile time from three X-macro files: the column tags, one row of
 * words per id, and the ids' names. Two static_asserts reject a catalog whose rows are out of id
 * order or have an empty entry, which lets every lookup index a row directly by the id's numeric
 * value. Text, ColumnTag and TextName index with at(), so an out-of-range id or column throws
 * std::out_of_range. ColumnOf and TextIdNamed search linearly and return nullopt when nothing
 * matches. TextWith inserts a value at the first placeholder that PlaceholderAt reports.
 */
#include "texts/texts.h"

#include <array>

namespace qz {

namespace {

// The columns' language tags, one a column.
constexpr std::array kTags{
#define QZ_COLUMN(name, tag) std::string_view(tag),
#include "texts/columns.inc"
#undef QZ_COLUMN
};
constexpr std::size_t kColumnCount = kTags.size();

struct Row {
    TextId id;
    // A catalog row with fewer strings than columns leaves the rest empty string_views, which the
    // second check rejects.
    std::array<std::string_view, kColumnCount> words;
};

// A row with more strings than columns does not compile; one with fewer fails the check below.
constexpr std::array<Row, kTextCount> kRows{{
#define QZ_TEXT(id, ...) {TextId::id, {__VA_ARGS__}},
#include "texts/catalog.inc"
#undef QZ_TEXT
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            if (static_cast<std::size_t>(kRows[i].id) != i) {
                return false;
            }
        }
        return true;
    }(),
    "the catalog's rows stand in the order of texts/ids.inc");

static_assert(
    [] {
        for (const Row& row : kRows) {
            for (const std::string_view words : row.words) {
                if (words.empty()) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "every row of the catalog has a text in every column");

constexpr std::array<std::string_view, kTextCount> kNames{
#define QZ_TEXT_ID(id) std::string_view(#id),
#include "texts/ids.inc"
#undef QZ_TEXT_ID
};

} // namespace

std::size_t ColumnCount() {
    return kColumnCount;
}

std::optional<Column> ColumnOf(std::string_view tag) {
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        if (kTags[i] == tag) {
            return static_cast<Column>(i);
        }
    }
    return std::nullopt;
}

std::string_view ColumnTag(Column column) {
    return kTags.at(static_cast<std::size_t>(column));
}

std::string_view Text(TextId id, Column column) {
    return kRows.at(static_cast<std::size_t>(id)).words.at(static_cast<std::size_t>(column));
}

std::string_view TextName(TextId id) {
    return kNames.at(static_cast<std::size_t>(id));
}

std::optional<TextId> TextIdNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<TextId>(i);
        }
    }
    return std::nullopt;
}

std::size_t PlaceholderAt(std::string_view text) {
    // A '%' followed by anything other than s or d is skipped, as is a '%' in the last position.
    // In "50%%d", the '%' at index 2 is followed by '%', so the search moves on and returns 3.
    for (std::size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('%', at + 1)) {
        if (text[at + 1] == 's' || text[at + 1] == 'd') {
            return at;
        }
    }
    return std::string_view::npos;
}

std::string TextWith(TextId id, std::string_view value, Column column) {
    const std::string_view text = Text(id, column);
    const std::size_t at = PlaceholderAt(text);
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    // Both placeholders are two characters, so the text resumes at at + 2. The value is inserted
    // as given, even for %d.
    std::string out(text.substr(0, at));
    out += value;
    out += text.substr(at + 2);
    return out;
}

} // namespace qz
