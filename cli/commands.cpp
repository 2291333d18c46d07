#include "cli/commands.h"

#include "calculator/calculator.h"
#include "export/distribution_file.h"
#include "platform/locale.h"
#include "probability/number_text.h"

#include <cstdio>
#include <vector>

namespace qz::cli {

std::string HexLiteral(long double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%La", value);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

namespace {

std::string HexEntry(double entry) {
    return HexLiteral(static_cast<long double>(entry));
}

// Runs write on the output file or on outFd.
void Emit(const Options& options, int outFd, const std::function<void(TextOutput&)>& write) {
    if (options.output) {
        WriteTextFile(*options.output, write);
    } else {
        platform::DescriptorOutput bytes(outFd);
        TextOutput out(bytes);
        write(out);
    }
}

} // namespace

void RunSingle(const Options& options, char decimalSeparator, int outFd) {
    const CumulativeCounts counts = CumulativeFromPool(options.pool);
    const long double p = SingleValue(counts, options.threshold);
    const std::string text =
        options.hex ? HexLiteral(p) : ReadoutText(options.threshold, p, decimalSeparator);
    platform::DescriptorOutput(outFd).Write(text + '\n');
}

void RunDistribution(const Options& options, char decimalSeparator, int outFd) {
    const CumulativeCounts counts = CumulativeFromPool(options.pool);
    const std::vector<double> table = Distribution(counts, options.maximum);
    const EntryFormatter format =
        options.hex ? EntryFormatter(HexEntry) : ProbabilityEntries(decimalSeparator);
    Emit(options, outFd,
         [&](TextOutput& out) { WriteDistributionText(out, counts, table, format); });
}

void RunTable(const Options& options, char decimalSeparator, int outFd) {
    // Every row is computed before the file is created, as the export writes a finished
    // table.
    std::vector<std::string> lines;
    std::string header = "TS";
    for (std::int32_t k = 0; k <= options.maximum; ++k) {
        header += '\t' + IntegerText(k);
    }
    lines.push_back(header);
    for (std::int32_t step = kMinStep; step <= kMaxStep; ++step) {
        const auto table = Distribution(CumulativeFromPool(PoolForStep(step)), options.maximum);
        std::string line = IntegerText(step);
        for (const double entry : table) {
            line += '\t' + ProbabilityText(static_cast<long double>(entry), decimalSeparator);
        }
        lines.push_back(line);
    }
    Emit(options, outFd, [&](TextOutput& out) {
        for (const auto& line : lines) {
            out.WriteLine(line);
        }
    });
}

int Run(std::span<const std::string> args, int outFd, int errFd) {
    const auto report = [errFd](const std::string& message) {
        try {
            platform::DescriptorOutput(errFd).Write("qzcalc: " + message + '\n');
        } catch (const InOutError&) {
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
    } catch (const InOutError& error) {
        report(error.what());
        return 1;
    }
    return 0;
}

} // namespace qz::cli
