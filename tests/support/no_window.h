#pragma once

// A window for the chart's pointer readout where nothing looks at the window: its controls
// read as zero, what is set on it is dropped.

#include "calculator/calculator.h"

#include <cstdint>
#include <string>

namespace qz::testing_support {

class NoWindow final : public CalculatorWindow {
public:
    std::int16_t DiceCountPosition(int) const override { return 0; }
    std::int16_t ThresholdPosition() const override { return 0; }
    std::int16_t MaximumPosition() const override { return 0; }
    void SetProbabilityText(const std::string&) override {}
    void SetDistributionButtonEnabled(bool) override {}
    void SetSingleValueButtonEnabled(bool) override {}
    void RedrawChart(std::int32_t) override {}
};

} // namespace qz::testing_support
