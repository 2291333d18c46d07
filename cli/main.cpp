// qzcalc: the calculator's numbers on the command line (see qzcalc --help).
#include "cli/commands.h"
#include "platform/arguments.h"
#include "platform/file_output.h"
#include "platform/locale.h"

namespace {

// Standard output and standard error, the same descriptors on POSIX and in the Windows C
// library.
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

} // namespace

int main(int argc, char** argv) {
    qz::platform::FailWritesBeyondTheFileSizeLimit();
    qz::platform::DescriptorOutput out(kStandardOutput);
    qz::platform::DescriptorOutput err(kStandardError);
    return qz::cli::Run(qz::platform::CommandLineArguments(argc, argv),
                        {out, err, qz::platform::LocaleDecimalSeparator(), qz::kFirstColumn});
}
