// The window room run natively, for the page's tests: a sequence of the user's events, then
// the probability label, the chart's pixels as the window shows them and, on request, the
// time the last event takes.
//
// Usage: window_reference [--pixels FILE] [--time N] EVENT...
//   set:NAME=VALUE  the user sets up-down NAME (udTS, udw4 ... udw20, udS, udmax)
//   click:NAME      a click on btncalc or btndraw
//   move:X,Y        a pointer move the chart receives, in chart coordinates
// Prints the label's text. --pixels writes the chart's box (the chart and its two strips in
// their places, stacked as in the window) as RGBA bytes, rows from the top, 0 where nothing
// is painted. --time repeats the last event N times and prints the median milliseconds.

#include "window/controls.h"
#include "window/main_window.h"
#include "window/raster.h"
#include "window/recording_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qz::ControlId;

ControlId Named(std::string_view name) {
    for (const qz::Control& control : qz::kMainControls) {
        if (control.name == name) {
            return control.id;
        }
    }
    throw std::invalid_argument("no control " + std::string(name));
}

struct Event {
    std::string kind;
    std::string argument;
};

Event Parse(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw std::invalid_argument("no event: " + std::string(text));
    }
    return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

void Run(const Event& event, const qz::RecordingView& view, qz::MainWindowLogic& logic) {
    if (event.kind == "set") {
        // The value typed, as the steps from the shown one: an event only where it changes.
        const auto equals = event.argument.find('=');
        const ControlId upDown = Named(event.argument.substr(0, equals));
        const int typed = std::clamp(std::stoi(event.argument.substr(equals + 1)), int{INT16_MIN},
                                     int{INT16_MAX});
        logic.UserStepped(upDown, typed - int{view.Position(upDown)});
    } else if (event.kind == "click") {
        logic.ButtonClicked(Named(event.argument));
    } else if (event.kind == "move") {
        const auto comma = event.argument.find(',');
        logic.PointerMoved(std::stoi(event.argument.substr(0, comma)),
                           std::stoi(event.argument.substr(comma + 1)));
    } else {
        throw std::invalid_argument("no event kind " + event.kind);
    }
}

// The three images in one box, as the window stacks them: the chart, then the strips,
// which are not painted where they are white.
std::vector<std::uint8_t> ChartBox(const qz::MainWindowLogic& logic) {
    constexpr std::array<ControlId, 3> kImages{ControlId::imgP, ControlId::imgcy, ControlId::imgcx};
    int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0;
    for (const ControlId id : kImages) {
        const qz::Place& place = qz::ControlOf(id).place;
        left = std::min(left, place.x);
        top = std::min(top, place.y);
        right = std::max(right, place.x + place.width);
        bottom = std::max(bottom, place.y + place.height);
    }
    const int width = right - left;
    std::vector<std::uint8_t> box(static_cast<std::size_t>(width * (bottom - top) * 4), 0);
    for (const ControlId id : kImages) {
        const qz::RetainedImage& image = logic.Image(id);
        const qz::Raster* picture = image.Picture();
        if (picture == nullptr) {
            continue;
        }
        const qz::Place& place = qz::ControlOf(id).place;
        for (int y = 0; y < picture->Height(); ++y) {
            for (int x = 0; x < picture->Width(); ++x) {
                const qz::Pixel pixel = picture->At(x, y);
                if (image.Transparent() && qz::SameColor(pixel, qz::kWhite)) {
                    continue;
                }
                const int offset = ((place.y - top + y) * width + place.x - left + x) * 4;
                const auto at = static_cast<std::size_t>(offset);
                box[at] = static_cast<std::uint8_t>(pixel >> 16);
                box[at + 1] = static_cast<std::uint8_t>(pixel >> 8);
                box[at + 2] = static_cast<std::uint8_t>(pixel);
                box[at + 3] = 0xff;
            }
        }
    }
    return box;
}

} // namespace

int main(int argc, char** argv) {
    try {
        std::string pixelsPath;
        int repeats = 0;
        std::vector<Event> events;
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            if (argument == "--pixels" && i + 1 < argc) {
                pixelsPath = argv[++i];
            } else if (argument == "--time" && i + 1 < argc) {
                repeats = std::stoi(argv[++i]);
            } else {
                events.push_back(Parse(argument));
            }
        }
        qz::RecordingView view{qz::kFirstColumn};
        qz::MainWindowLogic logic(view, ',');
        logic.FormShow();
        for (const Event& event : events) {
            Run(event, view, logic);
        }
        std::cout << view.captions.at(ControlId::lblP) << '\n';
        if (!pixelsPath.empty()) {
            const std::vector<std::uint8_t> box = ChartBox(logic);
            std::ofstream out(pixelsPath, std::ios::binary);
            out.write(reinterpret_cast<const char*>(box.data()),
                      static_cast<std::streamsize>(box.size()));
            if (!out) {
                throw std::runtime_error("cannot write " + pixelsPath);
            }
        }
        if (repeats > 0 && !events.empty()) {
            std::vector<double> times;
            for (int i = 0; i < repeats; ++i) {
                const auto start = std::chrono::steady_clock::now();
                Run(events.back(), view, logic);
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                times.push_back(took.count());
            }
            std::sort(times.begin(), times.end());
            std::printf("%.4f\n", times[times.size() / 2]);
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "window_reference: " << error.what() << '\n';
        return 2;
    }
}
