#pragma once

// The catalog of every text the program shows or speaks, for every room above: an id a text
// (texts/ids.inc), its words a column a language (texts/catalog.inc, read by texts.cpp
// alone). A text is looked up when it is shown, so a changed word recompiles one unit; which
// column is shown is a value every caller passes, from the front end's start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

enum class TextId : std::uint16_t {
#define QZ_TEXT_ID(id) id,
#include "texts/ids.inc"
#undef QZ_TEXT_ID
};

inline constexpr std::size_t kTextCount = 0
#define QZ_TEXT_ID(id) +1
#include "texts/ids.inc"
#undef QZ_TEXT_ID
    ;

// A language of the catalog: the number of its column in texts/columns.inc, which only
// texts.cpp reads, so that a column more recompiles that one unit.
enum class Column : std::uint8_t {};

// The first column, the one the program ships in.
inline constexpr Column kFirstColumn{};

// How many columns the catalog has.
std::size_t ColumnCount();

// The column of a language tag ("de"), as a user's setting names it; none for a tag the
// catalog has no column for.
std::optional<Column> ColumnOf(std::string_view tag);
std::string_view ColumnTag(Column column);

// The text's words in the column.
std::string_view Text(TextId id, Column column);

// The id's name ("MainCaption"), for the catalog's checks and messages about a text, and the
// id of a name, for the build's programs that fill templates.
std::string_view TextName(TextId id);
std::optional<TextId> TextIdNamed(std::string_view name);

// Where the text's one placeholder ("%s" or "%d") starts; npos for a text without one.
std::size_t PlaceholderAt(std::string_view text);

// The text with its first "%s" or "%d" replaced by value; a text without one is returned
// whole.
std::string TextWith(TextId id, std::string_view value, Column column);

} // namespace qz
