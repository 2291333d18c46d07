/*
 * Runs qzcalc's three commands on parsed options and turns their failures into exit statuses. Each
 * command rebuilds cumulative counts from the pool, computes with the calculator functions and
 * formats the text. The single command writes to out, while distribution and table go through
 * Emit, which follows --output. Run parses, dispatches, and catches usage, option, input/output
 * and allocation errors, reporting each as one line on the error stream.
 */
#include "cli/commands.h"

#include "calculator/calculator.h"
#include "export/distribution_file.h"
#include "export/step_table.h"
#include "probability/number_text.h"
#include "texts/texts.h"

#include <new>
#include <string>
#include <vector>

namespace qz::cli {

namespace {

std::string HexEntry(double entry) {
    // Widens the stored double to the extended type, so table entries appear in the same
    // hexadecimal literal form as a single extended value.
    return HexLiteral(WidenToExtended(entry));
}

// The finished bytes to the output file, else to out.
void Emit(const Options& options, platform::ByteOutput& out, const std::string& bytes) {
    // The whole text is built before this point, so a computation that throws opens no file.
    if (options.output && *options.output != "-") {
        platform::WriteFile(*options.output,
                            [&](platform::ByteOutput& file) { file.Write(bytes); });
    } else {
        out.Write(bytes);
    }
}

} // namespace

void RunSingle(const Options& options, char decimalSeparator, platform::ByteOutput& out) {
    const CumulativeCounts counts = CumulativeFromPool(options.pool);
    const Extended p = SingleValue(counts, options.threshold);
    const std::string text =
        options.hex ? HexLiteral(p) : ReadoutText(options.threshold, p, decimalSeparator);
    out.Write(text + '\n');
}

void RunDistribution(const Options& options, char decimalSeparator, platform::ByteOutput& out) {
    const CumulativeCounts counts = CumulativeFromPool(options.pool);
    const std::vector<double> table = Distribution(counts, options.maximum);
    const EntryFormatter format =
        options.hex ? EntryFormatter(HexEntry) : ProbabilityEntries(decimalSeparator);
    Emit(options, out, DistributionFileText(counts, table, format));
}

void RunTable(const Options& options, char decimalSeparator, platform::ByteOutput& out) {
    std::vector<std::vector<double>> rows;
    // One row per step from kMinStep to kMaxStep, each computed to the same maximum.
    for (std::int32_t step = kMinStep; step <= kMaxStep; ++step) {
        rows.push_back(Distribution(CumulativeFromPool(PoolForStep(step)), options.maximum));
    }
    Emit(options, out, StepTableText(rows, decimalSeparator));
}

int Run(std::span<const std::string> args, const Console& console) {
    const auto say = [&](const std::string& lines) {
        // A failure to write the message is swallowed, so it cannot replace the exit status being
        // returned.
        try {
            console.err.Write(lines);
        } catch (const platform::InOutError&) {
            // Nowhere left to report to; the exit status still tells.
        }
    };
    const auto report = [&](const std::string& message) { say("qzcalc: " + message + '\n'); };
    Request request;
    try {
        request = ParseCommandLine(args);
    } catch (const UsageError& error) {
        say(std::string(error.what()) + '\n');
        return 2;
    } catch (const OptionError& error) {
        report(error.what());
        return 2;
    }
    try {
        // No options means help or version text was asked for; it goes to standard output with
        // status 0.
        if (!request.options) {
            console.out.Write(request.help);
            return 0;
        }
        const Options& options = *request.options;
        // A given --decimal-separator overrides the locale's.
        const char separator = options.separator.value_or(console.localeSeparator);
        switch (options.command) {
        case Command::Single:
            RunSingle(options, separator, console.out);
            break;
        case Command::Distribution:
            RunDistribution(options, separator, console.out);
            break;
        case Command::Table:
            RunTable(options, separator, console.out);
            break;
        }
    } catch (const platform::InOutError& error) {
        // Input/output failures become a message in the console's column, with exit status 1.
        report(platform::InOutErrorMessage(error.Kind(), error.Code(), console.column));
        return 1;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported from the catalog and also ends with status 1.
        report(std::string(Text(TextId::OutOfMemory, console.column)));
        return 1;
    }
    return 0;
}

} // namespace qz::cli
