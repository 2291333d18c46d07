/*
 * Builds a failure's message from the catalog text of its FailureKind in the given column, with
 * the system's error code put in place of the first "%d". InOutError keeps the kind and the code,
 * and takes its what() from the first column.
 */
#include "platform/file_output.h"

#include "probability/number_text.h"
#include "texts/texts.h"

#include <array>
#include <string_view>

namespace qz::platform {

namespace {

// The messages of the catalog in the order of FailureKind; "%d" stands for the code.
constexpr std::array<TextId, 5> kMessages{
    TextId::FileNotFound,     TextId::InvalidFileName, TextId::TooManyOpenFiles,
    TextId::FileAccessDenied, TextId::InOutError,
};

} // namespace

std::string InOutErrorMessage(FailureKind kind, int code, Column column) {
    const std::string_view text = Text(kMessages[static_cast<std::size_t>(kind)], column);
    const auto at = text.find("%d");
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    // The text before "%d", then the code, then what follows it after the two skipped characters:
    // "a %d b" with code 13 gives "a 13 b".
    std::string message(text.substr(0, at));
    message += IntegerText(code);
    message += text.substr(at + 2);
    return message;
}

InOutError::InOutError(FailureKind kind, int code)
    : std::runtime_error(InOutErrorMessage(kind, code, kFirstColumn)), kind_(kind), code_(code) {}

} // namespace qz::platform
