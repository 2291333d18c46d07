#pragma once

#include <string>

namespace qz::platform {

// While it lives, SIGTERM, SIGINT and SIGHUP remove the named file in the folder before
// they end the process as they would have, so a stopped export leaves no hidden file.
// Signals the program handles or ignores itself are left alone. One name at a time per
// process: a second one while the first is held is not covered (SIGKILL never is).
class RemovalOnSignal {
public:
    RemovalOnSignal(int folder, const std::string& name);
    ~RemovalOnSignal();
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

private:
    bool held_ = false;
    unsigned installed_ = 0; // bit i: the handler of the i-th signal is ours
};

} // namespace qz::platform
