// The chart region's pixels as the window room draws them, the pixels every front end shows:
// a distribution for a step and a maximum, then one pointer move. Prints lines
// "x y RRGGBB what" in client coordinates of the main window for every pixel of imgP and
// every mark pixel of the strips, for comparison with a screenshot (tests/e2e).
// Usage: chart_pixels STEP MAXIMUM POINTER-X POINTER-Y
#include "calculator/calculator.h"
#include "probability/dice.h"
#include "window/chart.h"
#include "window/controls.h"
#include "window/raster.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Print(const qz::RetainedImage& image, qz::ControlId id, bool marksOnly, const char* what) {
    const qz::Raster* picture = image.Picture();
    if (picture == nullptr) {
        return;
    }
    const qz::Control& control = qz::ControlOf(id);
    const qz::Control& box = qz::ControlOf(control.parent);
    for (std::int32_t y = 0; y < picture->Height(); ++y) {
        for (std::int32_t x = 0; x < picture->Width(); ++x) {
            const qz::Pixel pixel = picture->At(x, y);
            if (marksOnly && qz::SameColor(pixel, qz::kWhite)) {
                continue; // transparent: what lies beneath shows
            }
            std::printf("%d %d %06X %s\n", box.place.x + control.place.x + x,
                        box.place.y + control.place.y + y, pixel & 0xFFFFFFu, what);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: chart_pixels STEP MAXIMUM POINTER-X POINTER-Y\n");
        return 2;
    }
    const auto number = [](const char* text) { return static_cast<std::int32_t>(std::atoi(text)); };
    const std::int32_t maximum = number(argv[2]);
    qz::CalculatorState state;
    state.distribution =
        qz::Distribution(qz::CumulativeFromPool(qz::PoolForStep(number(argv[1]))), maximum);
    qz::ChartImages images;
    qz::DrawDistribution(images.imgP, state.distribution, maximum);
    qz::ChartPointerMoved(state, images, number(argv[3]), number(argv[4]));
    // The chart first, the strips over it, as they are stacked.
    Print(images.imgP, qz::ControlId::imgP, false, "chart");
    Print(images.imgcy, qz::ControlId::imgcy, true, "imgcy");
    Print(images.imgcx, qz::ControlId::imgcx, true, "imgcx");
    return 0;
}
