#include "cli/commands.h"

#include "export/distribution_file.h"
#include "probability/number_text.h"

#include <cstdio>

namespace qz::cli {

FixedWindow::FixedWindow(const DicePool& pool, std::int32_t threshold, std::int32_t maximum)
    : threshold_(static_cast<std::int16_t>(threshold)),
      maximum_(static_cast<std::int16_t>(maximum)) {
    for (int i = 0; i < kDieTypeCount; ++i) {
        counts_[i] = static_cast<std::int16_t>(pool[i]);
    }
}

std::int16_t FixedWindow::DiceCountPosition(int dieType) const {
    return counts_.at(dieType);
}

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
        TextOutput out(outFd);
        write(out);
    }
}

} // namespace

void RunSingle(const Options& options, int outFd) {
    CalculatorState state;
    FixedWindow window(options.pool, options.threshold, 1);
    const long double p = CalculateSingleValue(state, window);
    TextOutput out(outFd);
    out.Write((options.hex ? HexLiteral(p) : window.ProbabilityText()) + '\n');
}

void RunDistribution(const Options& options, int outFd) {
    CalculatorState state;
    FixedWindow window(options.pool, 0, options.maximum);
    CalculateDistribution(state, window);
    const EntryFormatter format =
        options.hex ? EntryFormatter(HexEntry) : EntryFormatter(EntryProbabilityText);
    if (options.output) {
        WriteDistributionFile(*options.output, state.cumulativeCounts, state.distribution, format);
    } else {
        WriteDistribution(outFd, state.cumulativeCounts, state.distribution, format);
    }
}

void RunTable(const Options& options, int outFd) {
    // Every row is computed before the file is created, as the export writes a finished
    // table.
    std::vector<std::string> lines;
    std::string header = "TS";
    for (std::int32_t k = 0; k <= options.maximum; ++k) {
        header += '\t' + IntegerText(k);
    }
    lines.push_back(header);
    for (std::int32_t step = kMinStep; step <= kMaxStep; ++step) {
        CalculatorState state;
        FixedWindow window(PoolForStep(step), 0, options.maximum);
        CalculateDistribution(state, window);
        std::string line = IntegerText(step);
        for (const double entry : state.distribution) {
            line += '\t' + EntryProbabilityText(entry);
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
            TextOutput(errFd).Write("qzcalc: " + message + '\n');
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
            TextOutput(outFd).Write(UsageText());
            return 0;
        }
        SetDecimalSeparator(options.separator.value_or(LocaleDecimalSeparator()));
        switch (options.command) {
        case Command::Single:
            RunSingle(options, outFd);
            break;
        case Command::Distribution:
            RunDistribution(options, outFd);
            break;
        case Command::Table:
            RunTable(options, outFd);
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
