#include "ui/application.h"

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char** argv) {
    if (DisplayMissing()) {
        std::fprintf(stderr, "pQZ: no display found; start it from a desktop session, or "
                             "without one: xvfb-run build/ui/pQZ\n");
        return 1;
    }
    qz::Application application(argc, argv);
    return qz::RunProgram();
}
