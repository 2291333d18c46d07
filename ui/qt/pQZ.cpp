#include "ui/qt/application.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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
    if (DisplayMissing()) {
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
    qz::Application application(argc, argv);
    return qz::RunProgram();
}
