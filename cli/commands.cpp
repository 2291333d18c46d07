#include "cli/commands.h"

#include "calculator/calculator.h"
#include "export/distribution_file.h"
#include "export/step_table.h"
#include "platform/file_output.h"
#include "platform/locale.h"
#include "probability/number_text.h"

#include <vector>

namespace qz::cli {

namespace {

std::string HexEntry(double entry) {
    return HexLiteral(WidenToExtended(entry));
}

// The finished bytes to the output file, else to outFd.
void Emit(const Options& options, int outFd, const std::string& bytes) {
    if (options.output) {
        platform::WriteFile(*options.output, [&](platform::ByteOutput& out) { out.Write(bytes); });
    } else {
        platform::DescriptorOutput(outFd).Write(bytes);
    }
}

} // namespace

void RunSingle(const Options& options, char decimalSeparator, int outFd) {
    const CumulativeCounts counts = CumulativeFromPool(options.pool);
    const Extended p = SingleValue(counts, options.threshold);
    const std::string text =
        options.hex ? HexLiteral(p) : ReadoutText(options.threshold, p, decimalSeparator);
    platform::DescriptorOutput(outFd).Write(text + '\n');
}

void RunDistribution(const Options& options, char decimalSeparator, int outFd) {
    const CumulativeCounts counts = CumulativeFromPool(options.pool);
    const std::vector<double> table = Distribution(counts, options.maximum);
    const EntryFormatter format =
        options.hex ? EntryFormatter(HexEntry) : ProbabilityEntries(decimalSeparator);
    Emit(options, outFd, DistributionFileText(counts, table, format));
}

void RunTable(const Options& options, char decimalSeparator, int outFd) {
    std::vector<std::vector<double>> rows;
    for (std::int32_t step = kMinStep; step <= kMaxStep; ++step) {
        rows.push_back(Distribution(CumulativeFromPool(PoolForStep(step)), options.maximum));
    }
    Emit(options, outFd, StepTableText(rows, decimalSeparator));
}

int Run(std::span<const std::string> args, int outFd, int errFd) {
    const auto report = [errFd](const std::string& message) {
        try {
            platform::DescriptorOutput(errFd).Write("qzcalc: " + message + '\n');
        } catch (const platform::InOutError&) {
            // Nowhere left to report to; the exit status still tells.
        }
    };
    Options options;
    try {
        options = ParseOptions(args);
    } catch (const OptionError& error) {
        report(error.what());
        return 2;
    }
    try {
        if (options.command == Command::Help) {
            platform::DescriptorOutput(outFd).Write(UsageText());
            return 0;
        }
        const char separator = options.separator.value_or(platform::LocaleDecimalSeparator());
        switch (options.command) {
        case Command::Single:
            RunSingle(options, separator, outFd);
            break;
        case Command::Distribution:
            RunDistribution(options, separator, outFd);
            break;
        case Command::Table:
            RunTable(options, separator, outFd);
            break;
        case Command::Help:
            break;
        }
    } catch (const platform::InOutError& error) {
        report(error.what());
        return 1;
    }
    return 0;
}

} // namespace qz::cli
