/*
 * Builds an error box's texts in the given catalog column. The caption comes from the program
 * file's name. The message gets the catalog's ending text where it needs one, and a failure that
 * was caught is turned back into a message.
 */
#include "window/error_box.h"

#include "platform/file_output.h"
#include "texts/texts.h"

#include <algorithm>
#include <cstddef>

namespace qz {

std::string ProgramTitle(std::string_view programPath, Column column) {
    const std::size_t slash = programPath.find_last_of("\\/");
    std::string_view name =
        slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    // A name whose only dot is its first character keeps it, because that dot does not start an
    // extension.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    if (name.empty()) {
        return std::string(Text(TextId::ProgramTitle, column));
    }
    std::string title(name);
    // Program files are named in ASCII; other bytes are kept as they are.
    std::transform(title.begin() + 1, title.end(), title.begin() + 1, [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return title;
}

std::string ErrorBoxText(std::string_view message, Column column) {
    std::string text(message);
    // A character beyond ASCII ends in a byte above 0x7F in UTF-8, so the last byte decides.
    if (!text.empty() && static_cast<unsigned char>(text.back()) >
                             static_cast<unsigned char>(Text(TextId::ErrorEnd, column).front())) {
        // Only a last byte above the ending text's first byte gets it, so a message that already
        // ends in that byte is left as it is.
        text += Text(TextId::ErrorEnd, column);
    }
    return text;
}

std::string FailureMessage(const std::exception_ptr& failure, Column column) {
    try {
        // A null failure skips the rethrow and falls through to the unknown-error text.
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const platform::InOutError& error) {
        return platform::InOutErrorMessage(error.Kind(), error.Code(), column);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
    }
    return std::string(Text(TextId::UnknownError, column));
}

} // namespace qz
