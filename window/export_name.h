#pragma once

// The export's file name: proposed, completed, made safe for a download, in the catalog's
// column the front end shows.

#include "texts/texts.h"

#include <string>
#include <string_view>

namespace qz {

// "Verteilung.xls": the name proposed where the user gives none.
std::string ExportDefaultName(Column column);
// A name without an extension gets ".xls"; one with any extension is kept.
std::string WithExportSuffix(std::string_view name, Column column);
// A download's name from what the user typed: trimmed, characters that no file system takes
// (controls, / \ : * ? " < > |) as "_", leading dots dropped, then ExportDefaultName() when
// nothing is left, else WithExportSuffix.
std::string ExportDownloadName(std::string_view given, Column column);

} // namespace qz
