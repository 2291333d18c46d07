#pragma once

// Many processes started at one moment: each forked child waits at one gate, which opens
// once all are forked, so that they run at the same time (for tests of concurrent writers).

#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qz::testing_support {

// Forks count children; child i runs body(i) after the gate opens and exits with its
// value. Returns the children's exit codes; -1 for one that could not be started or did not
// end normally.
inline std::vector<int> RunTogether(int count, const std::function<int(int)>& body) {
    std::vector<int> codes(static_cast<std::size_t>(count), -1);
    int gate[2];
    if (pipe(gate) != 0) {
        return codes;
    }
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child < 0) {
            break; // the gate still opens for those already started
        }
        if (child == 0) {
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1); // returns when the gate opens
            _exit(body(i));
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]); // opens the gate for all at once
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        if (waitpid(children[i], &status, 0) == children[i] && WIFEXITED(status)) {
            codes[i] = WEXITSTATUS(status);
        }
    }
    return codes;
}

// Which of count writers wrote result whole (output(i) is writer i's content); -1 for none,
// as when one writer's bytes were cut into another's.
inline int WhoseOutput(const std::string& result, int count,
                       const std::function<std::string(int)>& output) {
    for (int writer = 0; writer < count; ++writer) {
        if (result == output(writer)) {
            return writer;
        }
    }
    return -1;
}

} // namespace qz::testing_support
