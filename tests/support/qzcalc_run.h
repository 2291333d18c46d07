#pragma once

// qzcalc run by a test: in the test process through cli::Run, or as a program of its own
// (QZCALC_PATH, defined by the test target), with its status and standard streams.

#include "cli/commands.h"
#include "platform/file_output.h"
#include "tests/support/files.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qz::testing_support {

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

class StringOutput final : public platform::ByteOutput {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// qzcalc in the test process, its standard output and error as strings.
inline ToolResult RunTool(const std::vector<std::string>& args, char localeSeparator = '.') {
    StringOutput out;
    StringOutput err;
    ToolResult result;
    result.status = cli::Run(args, {out, err, localeSeparator, kFirstColumn});
    result.out = out.text;
    result.err = err.text;
    return result;
}

#ifdef QZCALC_PATH
// Runs qzcalc with args under the given locale (LC_ALL) and nothing else in its
// environment; standard output goes to stdoutPath (a file of dir when empty).
inline ToolResult RunQzcalc(const std::vector<std::string>& args, const std::string& locale,
                            const std::filesystem::path& dir, const std::string& stdoutPath = "") {
    namespace fs = std::filesystem;
    const fs::path outPath = stdoutPath.empty() ? dir / ".stdout" : fs::path(stdoutPath);
    const fs::path errPath = dir / ".stderr";
    std::vector<std::string> argvStrings{QZCALC_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argvStrings.size() + 1);
    for (auto& s : argvStrings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    std::string localeVar = "LC_ALL=" + locale;
    std::string pathVar = "PATH=/usr/bin:/bin";
    char* envp[] = {localeVar.data(), pathVar.data(), nullptr};

    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    ToolResult result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.empty()) {
        result.out = ReadAll(outPath);
        fs::remove(outPath);
    }
    result.err = ReadAll(errPath);
    fs::remove(errPath);
    return result;
}
#endif

} // namespace qz::testing_support
