#include "platform/file_output.h"
#include "ui/qt/application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

// Without a display Qt aborts with a platform-plugin error; say what to do instead.
bool DisplayMissing() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    return unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

// A display named but not answering (no server, no rights): Qt would abort as above. Asked
// only where Qt is bound to use X11 itself, with the same connection call it makes.
bool DisplayUnreachable() {
#if QT_CONFIG(xcb)
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    const bool x11 =
        (platform == nullptr || *platform == '\0' || std::strcmp(platform, "xcb") == 0) &&
        (wayland == nullptr || *wayland == '\0') && display != nullptr && *display != '\0';
    if (!x11) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed;
#else
    return false;
#endif
}

// The program as it was started, ready to paste into a shell: quoted only when it has to be.
std::string ShellWord(std::string_view word) {
    constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789/._-+:,=@%";
    if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

int main(int argc, char** argv) {
    qz::platform::FailWritesBeyondTheFileSizeLimit();
    if (DisplayMissing() || DisplayUnreachable()) {
        const std::string_view started = argc > 0 && argv[0] != nullptr && *argv[0] != '\0'
                                             ? std::string_view(argv[0])
                                             : std::string_view("pQZ");
        const std::string_view name = started.substr(started.rfind('/') + 1);
        std::fprintf(stderr,
                     "%.*s: no display found; start it from a desktop session, or without one: "
                     "xvfb-run %s\n",
                     static_cast<int>(name.size()), name.data(), ShellWord(started).c_str());
        return 1;
    }
    // The catalog's one column; a user's choice of another would be taken here.
    qz::Application application(argc, argv, qz::kFirstColumn);
    return qz::RunProgram(application.TextColumn());
}
