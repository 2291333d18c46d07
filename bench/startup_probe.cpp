// Starts a program on the X display and measures how long it takes until its first window is
// visible, and what the process holds by then. Usage: startup_probe PROGRAM [ARGUMENT...]
//
// Prints one line: "mapped_ms painted_ms cpu_ms rss_kib peak_kib", where mapped is the first
// top-level window mapped, painted the first drawing into it (the DAMAGE extension), cpu the
// processor time of all the program's threads, rss and peak its resident memory now and at
// most (VmRSS, VmHWM), both read when the window is painted. Then the program is ended.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A field of /proc/PID/status in KiB ("VmRSS:", "VmHWM:"), or -1.
long StatusKib(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return -1;
}

// The run time of every thread of the process, from the scheduler's nanosecond counters.
double CpuMilliseconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns) {
            total += ns / 1e6;
        }
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_probe: the display has no DAMAGE extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        std::perror("startup_probe: exec");
        _exit(127);
    }
    if (pid < 0) {
        std::perror("startup_probe: fork");
        return 1;
    }

    std::set<Window> windows; // top-level windows created since the start, watched for damage
    Window shown = 0;
    double mapped = -1;
    double painted = -1;
    const int fd = ConnectionNumber(display);
    while (painted < 0 && MillisecondsSince(start) < 30000) {
        if (XPending(display) == 0) {
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, 100);
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "startup_probe: the program ended before showing a window\n");
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            // Before it is mapped nothing can be drawn into it, so no paint is missed.
            windows.insert(event.xcreatewindow.window);
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && mapped < 0 && !event.xmap.override_redirect &&
                   windows.count(event.xmap.window) != 0) {
            mapped = MillisecondsSince(start);
            shown = event.xmap.window;
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (shown != 0 && damage.drawable == shown) {
                painted = MillisecondsSince(start);
            }
        }
    }
    const double cpu = CpuMilliseconds(pid);
    const long rss = StatusKib(pid, "VmRSS:");
    const long peak = StatusKib(pid, "VmHWM:");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (painted < 0) {
        std::fprintf(stderr, "startup_probe: no window was painted within 30 s\n");
        return 1;
    }
    std::printf("%.1f %.1f %.1f %ld %ld\n", mapped, painted, cpu, rss, peak);
    return 0;
}
