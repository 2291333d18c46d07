#include "platform/file_output.h"

#include "probability/number_text.h"

#include <array>
#include <string_view>

namespace qz::platform {

namespace {

// The one table of the messages, in the order of FailureKind; "%d" stands for the code.
constexpr std::array<std::string_view, 5> kMessages{
    "Datei nicht gefunden",    "Ungültiger Dateiname", "Zu viele geöffnete Dateien",
    "Dateizugriff verweigert", "E/A-Fehler %d",
};

} // namespace

std::string InOutErrorMessage(FailureKind kind, int code) {
    std::string message(kMessages[static_cast<std::size_t>(kind)]);
    if (const auto at = message.find("%d"); at != std::string::npos) {
        message.replace(at, 2, IntegerText(code));
    }
    return message;
}

InOutError::InOutError(FailureKind kind, int code)
    : std::runtime_error(InOutErrorMessage(kind, code)), kind_(kind), code_(code) {}

} // namespace qz::platform
