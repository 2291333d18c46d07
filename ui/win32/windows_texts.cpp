// Fills a template of the Windows build's files (the resource script, the manifest, the
// installer's strings) with the catalog's texts, each escaped as the file's format wants, at
// build time. Usage: qz_windows_texts rc|xml|nsis TEMPLATE OUTPUT [ID=TEXT]...
// An ID=TEXT stands in for the catalog's text of that id, so that a check can send any text
// through the formats.

#include "texts/texts.h"
#include "ui/win32/resource_texts.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using qz::win32::TextFormat;
    if (argc < 4) {
        std::cerr << "usage: qz_windows_texts rc|xml|nsis TEMPLATE OUTPUT [ID=TEXT]...\n";
        return 2;
    }
    const std::map<std::string_view, TextFormat> formats{
        {"rc", TextFormat::Rc}, {"xml", TextFormat::Xml}, {"nsis", TextFormat::Nsis}};
    const auto format = formats.find(argv[1]);
    if (format == formats.end()) {
        std::cerr << "qz_windows_texts: no format " << argv[1] << "\n";
        return 2;
    }
    std::map<qz::TextId, std::string> given;
    for (int i = 4; i < argc; ++i) {
        const std::string_view pair = argv[i];
        const std::size_t equals = pair.find('=');
        const auto id = qz::TextIdNamed(pair.substr(0, equals));
        if (equals == std::string_view::npos || !id) {
            std::cerr << "qz_windows_texts: not ID=TEXT of the catalog: " << pair << "\n";
            return 2;
        }
        given[*id] = std::string(pair.substr(equals + 1));
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in) {
        std::cerr << "qz_windows_texts: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::string out;
    try {
        out = qz::win32::FilledTemplate(text, format->second, [&](qz::TextId id) {
            const auto found = given.find(id);
            // The files' version blocks and the installer are declared German: the first column.
            return found != given.end() ? found->second
                                        : std::string(qz::Text(id, qz::kFirstColumn));
        });
    } catch (const std::exception& error) {
        std::cerr << "qz_windows_texts: " << argv[2] << ": " << error.what() << "\n";
        return 1;
    }
    std::ofstream file(argv[3], std::ios::binary);
    if (format->second == TextFormat::Nsis) {
        file << "\xef\xbb\xbf"; // makensis reads a script as UTF-8 by its byte-order mark
    }
    file << out;
    return file.good() ? 0 : 1;
}
