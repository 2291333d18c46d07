// qzcalc: the calculator's numbers on the command line (see qzcalc --help).
#include "cli/commands.h"

#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// Standard output and standard error, the same descriptors on POSIX and in the Windows C
// library.
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// The arguments after the program name, in UTF-8 as every path of the program is. Windows
// hands main them in the ANSI code page, which cannot hold every file name; its wide
// command line can.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i) {
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string arg(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
            arg.resize(arg.size() - 1); // the terminating null
            args.push_back(arg);
        }
        LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace

int main(int argc, char** argv) {
    return qz::cli::Run(Arguments(argc, argv), kStandardOutput, kStandardError);
}
