// Times "Einzelwert" in a running pQZ.exe for nine of each die at threshold 200, the largest
// single value: the up-downs are set as a scroll of the user sets them, then the button's
// click is sent and timed until the window has handled it, its buttons enabled again.
// Prints the median milliseconds of the clicks. Usage: win32_click_probe [CLICKS]
#include "window/controls.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kControlIdBase = 100; // as ui/win32/main_window.h numbers the controls

HWND Control(HWND window, std::string_view name) {
    for (const qz::Control& control : qz::kMainControls) {
        if (control.name == name) {
            return GetDlgItem(window, kControlIdBase + static_cast<int>(control.id));
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    HWND window = nullptr;
    for (int i = 0; i < 200 && window == nullptr; ++i) {
        window = FindWindowW(nullptr, L"Wahrscheinlichkeitsrechner W\u00fcrfelsystem QZ");
        if (window == nullptr) {
            Sleep(50);
        }
    }
    if (window == nullptr) {
        std::fprintf(stderr, "win32_click_probe: no main window\n");
        return 1;
    }
    for (const auto& [name, position] : {std::pair<std::string_view, int>{"udw4", 9},
                                         {"udw6", 9},
                                         {"udw8", 9},
                                         {"udw10", 9},
                                         {"udw12", 9},
                                         {"udw20", 9},
                                         {"udS", 200}}) {
        HWND upDown = Control(window, name);
        if (upDown == nullptr) {
            std::fprintf(stderr, "win32_click_probe: no up-down %s\n", name.data());
            return 1;
        }
        SendMessageW(upDown, UDM_SETPOS32, 0, position);
        SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                     reinterpret_cast<LPARAM>(upDown));
    }
    HWND button = Control(window, "btncalc");
    const WPARAM command =
        MAKEWPARAM(kControlIdBase + static_cast<int>(qz::ControlId::btncalc), BN_CLICKED);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < clicks + 1; ++i) {
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        QueryPerformanceCounter(&start);
        SendMessageW(window, WM_COMMAND, command, reinterpret_cast<LPARAM>(button));
        QueryPerformanceCounter(&end);
        if (i > 0) { // the first wakes the program's pages
            times.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                            static_cast<double>(frequency.QuadPart));
        }
    }
    if (!IsWindowEnabled(button)) {
        std::fprintf(stderr, "win32_click_probe: the button stayed greyed\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
