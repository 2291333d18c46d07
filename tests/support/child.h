#pragma once

// Runs test code in a forked child: for limits (file size, descriptors) that must not stay
// with the test process, and for file modes, which root would pass by.

#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qz::testing_support {

constexpr uid_t kNobody = 65534;

// Runs prepare and then f in a forked child and returns f's text; nullopt when prepare
// fails or the child does not end normally. f must not use the test's assertions.
inline std::optional<std::string> RunInChild(const std::function<std::string()>& f,
                                             const std::function<bool()>& prepare = {}) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(pipeFds[0]);
        if (prepare && !prepare()) {
            _exit(77);
        }
        const std::string result = f();
        const ssize_t written = write(pipeFds[1], result.data(), result.size());
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string result;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return result;
}

// Runs f as the given user, group and supplementary groups (needs root); nullopt when the
// process cannot become them.
inline std::optional<std::string> RunAs(uid_t user, gid_t group, std::vector<gid_t> groups,
                                        const std::function<std::string()>& f) {
    return RunInChild(f, [&] {
        return setgroups(groups.size(), groups.data()) == 0 && setgid(group) == 0 &&
               setuid(user) == 0 && geteuid() == user;
    });
}

// Runs f as an unprivileged user, where file modes apply: in a forked child that drops to
// nobody when the tests run as root (as in CI), directly otherwise. Returns f's text, or
// nullopt when the privileges cannot be dropped.
inline std::optional<std::string> RunUnprivileged(const std::function<std::string()>& f) {
    if (geteuid() != 0) {
        return f();
    }
    return RunInChild(f, [] {
        return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
               geteuid() == kNobody;
    });
}

} // namespace qz::testing_support
