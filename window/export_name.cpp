/*
 * Gives the export's file name in the given catalog column, either from the catalog's proposed
 * name or from what the user typed. The catalog's suffix is added where the last path part has no
 * extension.
 */
#include "window/export_name.h"

#include "texts/texts.h"

#include <cstddef>

namespace qz {

std::string ExportDefaultName(Column column) {
    return WithExportSuffix(Text(TextId::ExportName, column), column);
}

std::string WithExportSuffix(std::string_view name, Column column) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    // Only the last path part is checked, so a dot in a folder name does not count. A trailing dot
    // counts as no extension: "report." keeps its dot and gets only the suffix, and "report" gets
    // a dot and the suffix.
    if (dot != std::string_view::npos && dot + 1 < last.size()) {
        return std::string(name);
    }
    std::string out(name);
    if (dot == std::string_view::npos) {
        out += '.';
    }
    out += Text(TextId::ExportSuffix, column);
    return out;
}

std::string ExportDownloadName(std::string_view given, Column column) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!given.empty() && space(given.front())) {
        given.remove_prefix(1);
    }
    while (!given.empty() && space(given.back())) {
        given.remove_suffix(1);
    }
    std::string name;
    for (const char c : given) {
        const auto byte = static_cast<unsigned char>(c);
        const bool refused = byte < 0x20 || byte == 0x7f ||
                             std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name += refused ? '_' : c;
    }
    // On a name of dots only, find_first_not_of gives npos and erasing up to npos empties it. For
    // example, " ../x " is trimmed to "../x", becomes ".._x", then "_x".
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty()) {
        return ExportDefaultName(column);
    }
    return WithExportSuffix(name, column);
}

} // namespace qz
