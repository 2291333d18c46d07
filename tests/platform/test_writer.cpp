// Writes a file as the export does, for tests that stop or hinder it from outside (strace):
// prints its process ID and a newline, then writes the lines to argv[1] in pieces of 1000
// bytes; argv[2] "named" makes the new content a named file, "small" writes only the first
// 2,000 bytes (an export's size, less than a page). Exit 0, or 1 with the message;
// 2 for bad arguments (also one that begins with "-", never taken for a file name).
#include "platform/file_output.h"
#include "platform/posix/write_file.h"
#include "tests/support/writer_content.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || argv[1][0] == '-' || (argc == 3 && argv[2][0] == '-')) {
        std::fputs("usage: test_writer PATH [named]\n", stderr);
        return 2;
    }
    // As started from a terminal, whatever the test runner ignores.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (write(1, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
        return 1;
    }
    const auto how = argc > 2 && std::string_view(argv[2]) == "named"
                         ? qz::platform::NewContent::Named
                         : qz::platform::NewContent::Unnamed;
    std::string text = qz::testing_support::WriterContent();
    if (argc > 2 && std::string_view(argv[2]) == "small") {
        text.resize(qz::testing_support::kWriterSmallSize);
    }
    try {
        qz::platform::WriteFile(
            argv[1],
            [&](qz::platform::ByteOutput& out) {
                for (std::size_t at = 0; at < text.size(); at += 1000) {
                    out.Write(std::string_view(text).substr(at, 1000));
                }
            },
            how);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
