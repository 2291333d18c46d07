#pragma once

#include "calculator/calculator.h"
#include "cli/options.h"

#include <cstdint>
#include <span>
#include <string>

namespace qz::cli {

// The window as the commands see it, with fixed control positions: the tool computes
// through the very commands of the window. Records the probability label; buttons and
// chart redraw have nothing to show.
class FixedWindow : public CalculatorWindow {
public:
    FixedWindow(const DicePool& pool, std::int32_t threshold, std::int32_t maximum);

    std::int16_t DiceCountPosition(int dieType) const override;
    std::int16_t ThresholdPosition() const override { return threshold_; }
    std::int16_t MaximumPosition() const override { return maximum_; }
    void SetProbabilityText(const std::string& text) override { probabilityText_ = text; }
    void SetDistributionButtonEnabled(bool) override {}
    void SetSingleValueButtonEnabled(bool) override {}
    void RedrawChart(std::int32_t) override {}

    const std::string& ProbabilityText() const { return probabilityText_; }

private:
    std::array<std::int16_t, kDieTypeCount> counts_{};
    std::int16_t threshold_;
    std::int16_t maximum_;
    std::string probabilityText_;
};

// A value as printf("%La") prints it (C99 hexadecimal floating-point literal).
std::string HexLiteral(long double value);

// The commands, on parsed options; the separator must be set already. Output goes to
// options.output, else to outFd. Throw InOutError.
void RunSingle(const Options& options, int outFd);
void RunDistribution(const Options& options, int outFd);
void RunTable(const Options& options, int outFd);

// The whole tool: parses args (without the program name), prints the usage, sets the
// decimal separator (given, or the locale's), runs the command; messages go to errFd.
// Returns the exit status: 0 done, 1 input/output error, 2 bad arguments.
int Run(std::span<const std::string> args, int outFd, int errFd);

} // namespace qz::cli
