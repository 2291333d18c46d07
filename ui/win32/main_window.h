#pragma once

// The Win32 realisation of the room's main window: native controls created from the control
// table, their events passed to the window's logic, and its retained images shown through a
// DIB. main_window.cpp creates and lays out the windows, chart_area.cpp paints the chart's
// DIB and takes its pointer, dialogs.cpp holds the save dialog and the info window.

#include "ui/win32/window_scale.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/placement.h"

#include "platform/windows/windows_api.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz::win32 {

inline constexpr int kControlIdBase = 100;
// Above IDOK and IDCANCEL, which the dialog keys send.
inline constexpr UINT kMenuIdBase = 40001;

// Without WS_CLIPCHILDREN: the group boxes draw only their frames, the window the ground
// beneath them.
inline constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// A tool window frame; the taskbar lists the main window all the same.
inline constexpr DWORD kMainExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;

// The window classes; the installer looks for the main window's too.
inline constexpr const wchar_t* kMainClass = L"TfrmQZ";
inline constexpr const wchar_t* kInfoClass = L"TfrmInfo";
inline constexpr const wchar_t* kChartClass = L"QzChartArea";

// A control's design rectangle in the client area.
RECT ClientRect(ControlId id);
RECT ScaledRect(const RECT& design, int dpi);
int DpiOf(HWND window);
// The outer size of a window with this client size at dpi.
SIZE FrameSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, bool menu, int dpi);
// The designed place at dpi, moved into the work area of the monitor it falls on when the
// frame would not lie inside it.
POINT Placed(const WindowFrame& window, SIZE frame, int dpi);

// The window's three fonts at one dpi, "MS Sans Serif" at the room's heights.
class Fonts {
public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts() { Release(); }

    void Create(int dpi);
    HFONT Get(FontRole role) const { return fonts_[static_cast<std::size_t>(role)]; }

private:
    void Release();
    std::array<HFONT, 3> fonts_{};
};

class MainWindow final : public MainView {
public:
    // Every text in the catalog's column.
    MainWindow(HINSTANCE instance, Column column) : instance_(instance), column_(column) {}

    HWND Handle() const { return window_; }
    void Attach(HWND window) { window_ = window; }
    void SetInfoWindow(HWND info) { info_ = info; }

    void Create();
    // The designed place, moved into the monitor's work area when needed.
    void Place();

    // The window procedure's work; false where the default procedure is to run.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The chart area's own window.
    LRESULT ChartMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam);
    // An up-down's window, subclassed for its held arrow and its accessible object; false
    // where the control's own procedure is to run.
    bool UpDownMessage(ControlId upDown, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result);

    // MainView
    void SetPosition(ControlId upDown, std::int16_t position) override;
    void SetCaption(ControlId label, std::string_view text) override;
    void SetEnabled(ControlId button, bool enabled) override {
        EnableWindow(Hwnd(button), enabled ? TRUE : FALSE);
    }
    void ShowImage(ControlId image) override;
    void ShowInfoWindow() override;
    void SaveExport(std::string_view bytes) override;
    void FocusButton(ControlId button) override;

private:
    HWND Hwnd(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
    // The position the native control holds.
    std::int16_t ControlPosition(ControlId upDown) const;
    HMENU CreateMainMenu();
    void CreateControls();
    void Layout();
    void AutoSize(ControlId id);
    void UpDownScrolled(ControlId upDown);
    void DrawLabel(const DRAWITEMSTRUCT& item);
    void InvalidateImages();
    // The held arrow of an up-down: one step on the press (the control's own), then steps at
    // the shared rate while the pointer stays on that arrow.
    void RepeatStep(ControlId upDown);
    // The chart area at screen size: the window's face, the chart, and the strips' marks
    // over both, every drawn pixel a block of whole screen pixels. With marksOnly the rest
    // is left kTransparent.
    std::vector<std::uint32_t> ComposeArea(bool marksOnly, SIZE& size) const;
    void PaintArea(HDC dc);
    // What assistive technology reads of the chart (UTF-8).
    std::string ChartDescription() const;
    LRESULT AccessibleObject(HWND control, ControlId id, WPARAM wParam, LPARAM lParam);
    // The chart area's design rectangle in the client area.
    static RECT AreaDesignRect();

    HINSTANCE instance_;
    Column column_;
    HWND window_ = nullptr;
    HWND area_ = nullptr;
    HWND info_ = nullptr;
    std::array<HWND, kMainControlCount> controls_{};
    std::array<WNDPROC, kMainControlCount> controlProcs_{};
    int dpi_ = kDesignDpi;
    Fonts fonts_;
    HBRUSH face_ = GetSysColorBrush(COLOR_BTNFACE);
    MainWindowLogic logic_{*this};
    bool holdingPointer_ = false;
    HWND focus_ = nullptr;
    std::wstring exportPath_;
    // The arrow held on an up-down: +1 the upper, -1 the lower, 0 none.
    int heldStep_ = 0;
    ControlId heldUpDown_ = ControlId::Client;
    // The readout under the pointer since the last drawing, for the chart's description.
    std::string chartReadout_;
};

} // namespace qz::win32
