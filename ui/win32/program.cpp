#include "ui/win32/program.h"

#include "platform/file_output.h"
#include "platform/locale.h"
#include "ui/win32/scaling.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/placement.h"
#include "window/raster.h"

#include "platform/windows/windows_api.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qz::win32 {
namespace {

// --- Texts ----------------------------------------------------------------------------------

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

std::wstring ProgramTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return ApplicationTitle(path);
}

bool gErrorBoxOpen = false;

// The error box of an exception that left a handler; the program goes on afterwards.
void ShowError(HWND owner, std::exception_ptr error) noexcept {
    try {
        std::string message;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "Unbekannter Fehler";
        }
        const std::wstring text = Wide(ErrorBoxText(message));
        if (gErrorBoxOpen) {
            // A second failure while the box waits (a repaint, a timer of the system) is not
            // stacked as a second box.
            std::fprintf(stderr, "pqz: %s\n", ErrorBoxText(message).c_str());
            return;
        }
        gErrorBoxOpen = true;
        MessageBoxW(owner, text.c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONERROR);
        gErrorBoxOpen = false;
    } catch (...) {
        gErrorBoxOpen = false;
    }
}

// --- The layout -----------------------------------------------------------------------------

constexpr int kControlIdBase = 100;
// Above IDOK and IDCANCEL, which the dialog keys send.
constexpr UINT kMenuIdBase = 40001;

// Without WS_CLIPCHILDREN: the group boxes draw only their frames, the window the ground
// beneath them.
constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// A tool window frame; the taskbar lists the main window all the same.
constexpr DWORD kMainExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;
constexpr DWORD kInfoStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kInfoExStyle = WS_EX_TOOLWINDOW;

const wchar_t* const kMainClass = L"TfrmQZ";
const wchar_t* const kInfoClass = L"TfrmInfo";
const wchar_t* const kChartClass = L"QzChartArea";

std::size_t Index(ControlId id) {
    return static_cast<std::size_t>(id);
}

// A control's design rectangle in the client area.
RECT ClientRect(ControlId id) {
    const Control& control = ControlOf(id);
    int x = control.place.x;
    int y = control.place.y;
    if (control.parent != ControlId::Client) {
        x += ControlOf(control.parent).place.x;
        y += ControlOf(control.parent).place.y;
    }
    return RECT{x, y, x + control.place.width, y + control.place.height};
}

RECT ScaledRect(const RECT& design, int dpi) {
    return RECT{Scaled(design.left, dpi), Scaled(design.top, dpi), Scaled(design.right, dpi),
                Scaled(design.bottom, dpi)};
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The window's three fonts at one dpi, "MS Sans Serif" at the room's heights.
class Fonts {
public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts() { Release(); }

    void Create(int dpi) {
        Release();
        for (const FontRole role : {FontRole::Window, FontRole::Bold, FontRole::InfoTitle}) {
            const FontStyle style = FontOf(role);
            // A negative height is the character height without the internal leading.
            fonts_[static_cast<std::size_t>(role)] = CreateFontW(
                -Scaled(style.pixelHeight, dpi), 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE,
                FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
        }
    }
    HFONT Get(FontRole role) const { return fonts_[static_cast<std::size_t>(role)]; }

private:
    void Release() {
        for (HFONT& font : fonts_) {
            if (font != nullptr) {
                DeleteObject(font);
                font = nullptr;
            }
        }
    }
    std::array<HFONT, 3> fonts_{};
};

std::uint32_t FromColorRef(COLORREF color) {
    return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

int DpiOf(HWND window) {
    const UINT dpi = window != nullptr ? GetDpiForWindow(window) : GetDpiForSystem();
    return dpi > 0 ? static_cast<int>(dpi) : kDesignDpi;
}

// The outer size of a window with this client size at dpi.
SIZE FrameSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, bool menu, int dpi) {
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectExForDpi(&frame, style, menu ? TRUE : FALSE, exStyle, static_cast<UINT>(dpi));
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// The designed place at dpi, moved into the work area of the monitor it falls on when the
// frame would not lie inside it.
POINT Placed(const WindowFrame& window, SIZE frame, int dpi) {
    const POINT designed{Scaled(window.left, dpi), Scaled(window.top, dpi)};
    const HMONITOR monitor = MonitorFromPoint(designed, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return designed;
    }
    const RECT& work = info.rcWork;
    const ScreenPoint place = PlaceWindow(
        ScreenPoint{designed.x, designed.y}, frame.cx, frame.cy,
        ScreenRect{work.left, work.top, work.right - work.left, work.bottom - work.top});
    return POINT{place.x, place.y};
}

// Runs a handler; an exception leaving it is shown in the error box.
template <typename Handler> void Run(HWND owner, Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowError(owner, std::current_exception());
    }
}

// The save dialog's library, loaded on the first export: it brings the shell's libraries with
// it, which would cost every start their loading.
struct SaveDialogLibrary {
    using GetSaveFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
    using ExtendedErrorFunction = DWORD(WINAPI*)();
    GetSaveFileNameFunction getSaveFileName = nullptr;
    ExtendedErrorFunction extendedError = nullptr;
};

const SaveDialogLibrary& SaveDialog() {
    static const SaveDialogLibrary library = [] {
        SaveDialogLibrary loaded;
        if (HMODULE module = LoadLibraryW(L"comdlg32.dll"); module != nullptr) {
            // Through void (*)(), which converts to any function pointer without a warning.
            loaded.getSaveFileName = reinterpret_cast<SaveDialogLibrary::GetSaveFileNameFunction>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, "GetSaveFileNameW")));
            loaded.extendedError = reinterpret_cast<SaveDialogLibrary::ExtendedErrorFunction>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, "CommDlgExtendedError")));
        }
        return loaded;
    }();
    if (library.getSaveFileName == nullptr || library.extendedError == nullptr) {
        throw std::runtime_error("Der Speichern-Dialog ist nicht verfügbar");
    }
    return library;
}

// --- The main window ------------------------------------------------------------------------

HWND gMainWindow = nullptr;
HWND gInfo = nullptr;

// The Win32 realisation of the room's main window: native controls from the control table,
// their events passed to the window's logic, and its retained images shown through a DIB
// section.
class MainWindow final : public MainView {
public:
    explicit MainWindow(HINSTANCE instance) : instance_(instance) {}

    HWND Handle() const { return window_; }
    void Attach(HWND window) { window_ = window; }

    void Create() {
        dpi_ = DpiOf(nullptr);
        logic_.SetDecimalSeparator(platform::LocaleDecimalSeparator());
        const SIZE frame =
            FrameSize(Scaled(kMainWindow.clientWidth, dpi_), Scaled(kMainWindow.clientHeight, dpi_),
                      kMainStyle, kMainExStyle, true, dpi_);
        window_ = CreateWindowExW(kMainExStyle, kMainClass, Wide(kMainWindow.caption).c_str(),
                                  kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy,
                                  nullptr, CreateMainMenu(), instance_, this);
        if (window_ == nullptr) {
            throw std::runtime_error("Das Fenster konnte nicht erstellt werden");
        }
    }

    // The designed place, moved into the monitor's work area when needed.
    void Place() {
        RECT frame{};
        GetWindowRect(window_, &frame);
        const POINT place =
            Placed(kMainWindow, SIZE{frame.right - frame.left, frame.bottom - frame.top}, dpi_);
        SetWindowPos(window_, nullptr, place.x, place.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The window procedure's work; false where the default procedure is to run.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The chart area's own window.
    LRESULT ChartMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam);

    // MainView
    std::int16_t Position(ControlId upDown) const override {
        BOOL failed = FALSE;
        return static_cast<std::int16_t>(
            SendMessageW(Hwnd(upDown), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    }
    void SetPosition(ControlId upDown, std::int16_t position) override {
        SendMessageW(Hwnd(upDown), UDM_SETPOS32, 0, position);
        positions_[Index(upDown)] = Position(upDown);
    }
    void SetCaption(ControlId label, std::string_view text) override;
    void SetEnabled(ControlId button, bool enabled) override {
        EnableWindow(Hwnd(button), enabled ? TRUE : FALSE);
    }
    void ShowImage(ControlId) override { InvalidateImages(); }
    void ShowInfoWindow() override;
    void SaveExport(std::string_view bytes) override;

private:
    HWND Hwnd(ControlId id) const { return controls_[Index(id)]; }
    HMENU CreateMainMenu();
    void CreateControls();
    void Layout();
    void AutoSize(ControlId label);
    void UpDownScrolled(ControlId upDown);
    void ButtonClicked(ControlId button);
    void DrawLabel(const DRAWITEMSTRUCT& item);
    void InvalidateImages();
    void PaintArea(HDC dc);
    void ComposeArea(std::vector<std::uint32_t>& pixels, bool stripsOnly) const;
    // The chart area's design rectangle in the client area, and an image's inside it.
    static RECT AreaDesignRect();
    static RECT InArea(ControlId image);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND area_ = nullptr;
    std::array<HWND, kMainControlCount> controls_{};
    std::array<std::int16_t, kMainControlCount> positions_{};
    int dpi_ = kDesignDpi;
    Fonts fonts_;
    HBRUSH face_ = GetSysColorBrush(COLOR_BTNFACE);
    MainWindowLogic logic_{*this};
    bool holdingPointer_ = false;
    HWND focus_ = nullptr;
    std::wstring exportPath_;
};

HMENU MainWindow::CreateMainMenu() {
    HMENU bar = CreateMenu();
    HMENU menu = nullptr;
    for (std::size_t i = 0; i < kMainMenu.size(); ++i) {
        const MenuEntry& entry = kMainMenu[i];
        if (entry.isMenu) {
            menu = CreatePopupMenu();
            AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu),
                        Wide(entry.caption).c_str());
        } else if (menu != nullptr) {
            AppendMenuW(menu, MF_STRING, kMenuIdBase + i, Wide(entry.caption).c_str());
        }
    }
    return bar;
}

void MainWindow::CreateControls() {
    fonts_.Create(dpi_);
    for (const Control& control : kMainControls) {
        const auto id = reinterpret_cast<HMENU>(
            static_cast<INT_PTR>(kControlIdBase + static_cast<int>(control.id)));
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        switch (control.kind) {
        case ControlKind::GroupBox:
            className = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case ControlKind::Button:
            className = L"BUTTON";
            style |= BS_PUSHBUTTON | WS_TABSTOP;
            break;
        case ControlKind::Label:
            // Drawn by the window: its text, and the strip marks that lie over it.
            style |= SS_OWNERDRAW;
            break;
        case ControlKind::UpDown:
            // No buddy, no wrap, no arrow keys: the user steps it with the mouse only.
            className = UPDOWN_CLASSW;
            break;
        case ControlKind::Image:
            continue; // painted by the chart area
        }
        HWND created = CreateWindowExW(0, className, Wide(control.caption).c_str(), style, 0, 0, 0,
                                       0, window_, id, instance_, nullptr);
        if (created == nullptr) {
            throw std::runtime_error("Ein Steuerelement konnte nicht erstellt werden");
        }
        controls_[Index(control.id)] = created;
        if (control.kind == ControlKind::UpDown) {
            SendMessageW(created, UDM_SETRANGE32, static_cast<WPARAM>(control.range.minimum),
                         static_cast<LPARAM>(control.range.maximum));
            SendMessageW(created, UDM_SETPOS32, 0, static_cast<LPARAM>(control.range.start));
            // One step for as long as an arrow is held: no acceleration.
            UDACCEL accel{0, 1};
            SendMessageW(created, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
            positions_[Index(control.id)] = control.range.start;
        }
    }
    area_ = CreateWindowExW(0, kChartClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                            0, window_, nullptr, instance_, this);
    // Stacking: the labels over the chart area (they draw the marks that lie over them), the
    // area over the group boxes, which only draw their frames.
    SetWindowPos(area_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (const Control& control : kMainControls) {
        if (control.kind == ControlKind::GroupBox) {
            SetWindowPos(Hwnd(control.id), HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    Layout();
}

void MainWindow::Layout() {
    for (const Control& control : kMainControls) {
        HWND hwnd = Hwnd(control.id);
        if (hwnd == nullptr) {
            continue;
        }
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(control.font)), FALSE);
        const RECT place = ScaledRect(ClientRect(control.id), dpi_);
        MoveWindow(hwnd, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   FALSE);
        if (control.kind == ControlKind::Label) {
            AutoSize(control.id);
        }
    }
    const RECT area = ScaledRect(AreaDesignRect(), dpi_);
    MoveWindow(area_, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
    InvalidateRect(window_, nullptr, TRUE);
}

RECT MainWindow::AreaDesignRect() {
    const RECT y = ClientRect(ControlId::imgcy);
    const RECT p = ClientRect(ControlId::imgP);
    const RECT x = ClientRect(ControlId::imgcx);
    return RECT{std::min({y.left, p.left, x.left}), std::min({y.top, p.top, x.top}),
                std::max({y.right, p.right, x.right}), std::max({y.bottom, p.bottom, x.bottom})};
}

RECT MainWindow::InArea(ControlId image) {
    const RECT area = AreaDesignRect();
    const RECT place = ClientRect(image);
    return RECT{place.left - area.left, place.top - area.top, place.right - area.left,
                place.bottom - area.top};
}

void MainWindow::SetCaption(ControlId label, std::string_view text) {
    const std::wstring caption = Wide(text);
    if (WindowText(Hwnd(label)) == caption) {
        return;
    }
    SetWindowTextW(Hwnd(label), caption.c_str());
    AutoSize(label);
}

// Width and height follow the text; a right-aligned label keeps its right edge.
void MainWindow::AutoSize(ControlId id) {
    const Control& control = ControlOf(id);
    HWND label = Hwnd(id);
    const std::wstring text = WindowText(label);
    HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, fonts_.Get(control.font));
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const int width = extent.right - extent.left;
    const int height = std::max<int>(extent.bottom - extent.top, metrics.tmHeight);
    const RECT place = ScaledRect(ClientRect(id), dpi_);
    const int left = control.alignment == Alignment::Right ? place.right - width : place.left;
    RECT before{};
    GetWindowRect(label, &before);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&before), 2);
    MoveWindow(label, left, place.top, width, height, FALSE);
    // The old place shows the background again, the new one the text.
    InvalidateRect(window_, &before, TRUE);
    InvalidateRect(label, nullptr, TRUE);
}

// A step the user made; only one that changed the position counts.
void MainWindow::UpDownScrolled(ControlId upDown) {
    const std::int16_t position = Position(upDown);
    std::int16_t& known = positions_[Index(upDown)];
    if (position == known) {
        return;
    }
    known = position;
    logic_.UpDownClicked(upDown);
}

void MainWindow::ButtonClicked(ControlId button) {
    // The command disables both buttons while it computes, which takes the focus away; the
    // pressed button gets it back, so that a second Space or Return works.
    struct RestoreFocus {
        HWND window;
        HWND button;
        ~RestoreFocus() {
            if (GetActiveWindow() == window && IsWindowEnabled(button)) {
                SetFocus(button);
            }
        }
    } restore{window_, Hwnd(button)};
    logic_.ButtonClicked(button);
}

void MainWindow::InvalidateImages() {
    InvalidateRect(area_, nullptr, FALSE);
    for (const ControlId label : {ControlId::Label1, ControlId::Label8, ControlId::lbldiamax}) {
        InvalidateRect(Hwnd(label), nullptr, FALSE);
    }
}

// The chart area at design size: the window's background, the chart, and the strips' marks
// over both (white strip pixels are transparent). With stripsOnly, only the marks, the rest
// left 0 (no colour of the images is 0 with its alpha).
void MainWindow::ComposeArea(std::vector<std::uint32_t>& pixels, bool stripsOnly) const {
    const RECT area = AreaDesignRect();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  stripsOnly ? 0u : FromColorRef(GetSysColor(COLOR_BTNFACE)));
    const auto put = [&](ControlId id, bool transparent) {
        const Raster* picture = logic_.Image(id).Picture();
        if (picture == nullptr) {
            return; // no bitmap yet: the background shows
        }
        const RECT place = InArea(id);
        for (int y = 0; y < picture->Height(); ++y) {
            const int ay = place.top + y;
            for (int x = 0; x < picture->Width(); ++x) {
                const int ax = place.left + x;
                const Pixel pixel = picture->At(x, y);
                if ((transparent && SameColor(pixel, kWhite)) || ax < 0 || ay < 0 || ax >= width ||
                    ay >= height) {
                    continue;
                }
                pixels[static_cast<std::size_t>(ay) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(ax)] = pixel | 0xff000000u;
            }
        }
    };
    if (!stripsOnly) {
        put(ControlId::imgP, false);
    }
    put(ControlId::imgcy, true);
    put(ControlId::imgcx, true);
}

void MainWindow::PaintArea(HDC dc) {
    const RECT area = AreaDesignRect();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top, as the rasters keep them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
        return;
    }
    std::vector<std::uint32_t> pixels;
    ComposeArea(pixels, false);
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
    GdiFlush();
    HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, section);
    const RECT shown = ScaledRect(area, dpi_);
    // Every design pixel a block of whole screen pixels, never blended.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, shown.right - shown.left, shown.bottom - shown.top, memory, 0, 0, width,
               height, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
}

LRESULT MainWindow::ChartMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer in design pixels of the area, and over which image it is: the strips lie
    // over the chart's column 0 and bottom row.
    const auto designAt = [this](LPARAM at) {
        return POINT{DesignPixel(GET_X_LPARAM(at), dpi_), DesignPixel(GET_Y_LPARAM(at), dpi_)};
    };
    const auto overChart = [](POINT p) {
        return Inside(InArea(ControlId::imgP), p.x, p.y) &&
               !Inside(InArea(ControlId::imgcy), p.x, p.y) &&
               !Inside(InArea(ControlId::imgcx), p.x, p.y);
    };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(area, &paint);
        Run(window_, [&] { PaintArea(dc); });
        EndPaint(area, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the picture covers the whole area
    case WM_LBUTTONDOWN:
        if (overChart(designAt(lParam))) {
            // The chart holds the pointer while the button pressed over it is held.
            SetCapture(area);
            holdingPointer_ = true;
        }
        return 0;
    case WM_LBUTTONUP:
        if (holdingPointer_) {
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        holdingPointer_ = false;
        return 0;
    case WM_MOUSEMOVE: {
        const POINT p = designAt(lParam);
        if (holdingPointer_ || overChart(p)) {
            const RECT chart = InArea(ControlId::imgP);
            Run(window_, [&] { logic_.PointerMoved(p.x - chart.left, p.y - chart.top); });
        }
        return 0;
    }
    default:
        return DefWindowProcW(area, message, wParam, lParam);
    }
}

void MainWindow::DrawLabel(const DRAWITEMSTRUCT& item) {
    const int index = static_cast<int>(item.CtlID) - kControlIdBase;
    if (index < 0 || index >= static_cast<int>(kMainControlCount)) {
        return;
    }
    const Control& control = kMainControls[static_cast<std::size_t>(index)];
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, face_);
    const std::wstring text = WindowText(item.hwndItem);
    const HGDIOBJ old = SelectObject(dc, fonts_.Get(control.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_NOPREFIX |
                  (control.alignment == Alignment::Right ? DT_RIGHT : DT_LEFT));
    SelectObject(dc, old);
    if (control.parent != ControlId::GroupBox5) {
        return;
    }
    // The strips lie over the labels beside the chart: their marks are drawn here too.
    std::vector<std::uint32_t> marks;
    ComposeArea(marks, true);
    const RECT designArea = AreaDesignRect();
    const int width = designArea.right - designArea.left;
    RECT label{};
    GetWindowRect(item.hwndItem, &label);
    RECT area{};
    GetWindowRect(area_, &area);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] == 0) {
            continue;
        }
        const int ax = static_cast<int>(i % static_cast<std::size_t>(width));
        const int ay = static_cast<int>(i / static_cast<std::size_t>(width));
        // The design pixel's block of screen pixels, in the label's coordinates.
        const RECT cell{area.left - label.left + Scaled(ax, dpi_),
                        area.top - label.top + Scaled(ay, dpi_),
                        area.left - label.left + Scaled(ax + 1, dpi_),
                        area.top - label.top + Scaled(ay + 1, dpi_)};
        if (cell.right <= 0 || cell.bottom <= 0 || cell.left >= label.right - label.left ||
            cell.top >= label.bottom - label.top) {
            continue;
        }
        const std::uint32_t pixel = marks[i];
        const HBRUSH brush =
            CreateSolidBrush(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
    }
}

void MainWindow::SaveExport(std::string_view bytes) {
    const SaveDialogLibrary& library = SaveDialog();
    std::wstring file(32768, L'\0');
    std::copy(exportPath_.begin(), exportPath_.end(), file.begin());
    const std::wstring filter =
        Wide(kExportFilterName) + L'\0' + L"*." + Wide(kExportSuffix) + L'\0' + L'\0';
    const std::wstring suffix = Wide(kExportSuffix);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = suffix.c_str();
    // No question before an existing file is replaced.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!library.getSaveFileName(&dialog)) {
        if (const DWORD code = library.extendedError(); code != 0) {
            throw std::runtime_error("Der Speichern-Dialog ist fehlgeschlagen (" +
                                     std::to_string(code) + ")");
        }
        return; // cancelled
    }
    file.resize(std::wcslen(file.c_str()));
    // Kept also when the writing fails: the next dialog proposes it again.
    exportPath_ = file;
    platform::WriteFile(Utf8(file), [&](platform::ByteOutput& out) { out.Write(bytes); });
}

void MainWindow::ShowInfoWindow() {
    if (gInfo == nullptr) {
        return;
    }
    ShowWindow(gInfo, SW_SHOW);
    SetForegroundWindow(gInfo);
    BringWindowToTop(gInfo);
}

bool MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_CREATE:
        try {
            CreateControls();
            result = 0;
        } catch (...) {
            ShowError(nullptr, std::current_exception());
            result = -1;
        }
        return true;
    case WM_SHOWWINDOW:
        // Shown by the program, before the window is drawn.
        if (wParam != FALSE && lParam == 0) {
            Run(window_, [this] { logic_.FormShow(); });
        }
        return false;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus == Hwnd(ControlId::btncalc) || focus == Hwnd(ControlId::btndraw)) {
                focus_ = focus;
            }
        } else {
            // The button that had the focus, else the first in tab order.
            HWND target = focus_ != nullptr ? focus_ : Hwnd(ControlId::btncalc);
            if (!IsWindowEnabled(target)) {
                target = Hwnd(ControlId::btncalc);
            }
            SetFocus(target);
        }
        result = 0;
        return true;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (lParam == 0 && HIWORD(wParam) == 0) {
            const int item = id - static_cast<int>(kMenuIdBase);
            if (item >= 0 && item < static_cast<int>(kMainMenu.size())) {
                Run(window_, [this, item] {
                    logic_.MenuChosen(kMainMenu[static_cast<std::size_t>(item)].id);
                });
            }
        } else if (HIWORD(wParam) == BN_CLICKED) {
            const int index = id - kControlIdBase;
            if (index >= 0 && index < static_cast<int>(kMainControlCount) &&
                kMainControls[static_cast<std::size_t>(index)].kind == ControlKind::Button) {
                Run(window_, [this, index] { ButtonClicked(static_cast<ControlId>(index)); });
            }
        }
        result = 0;
        return true;
    }
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBPOSITION && lParam != 0) {
            const int index = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) - kControlIdBase;
            if (index >= 0 && index < static_cast<int>(kMainControlCount) &&
                kMainControls[static_cast<std::size_t>(index)].kind == ControlKind::UpDown) {
                Run(window_, [this, index] { UpDownScrolled(static_cast<ControlId>(index)); });
            }
        }
        result = 0;
        return true;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        Run(window_, [&] { DrawLabel(item); });
        result = TRUE;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        result = reinterpret_cast<LRESULT>(face_);
        return true;
    case WM_SETTINGCHANGE:
        // A new decimal separator counts for the texts made from now on.
        if (lParam != 0 && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"intl") {
            logic_.SetDecimalSeparator(platform::LocaleDecimalSeparator());
        }
        return false;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        fonts_.Create(dpi_);
        Layout();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        result = 0;
        return true;
    }
    case WM_CLOSE:
        DestroyWindow(window_);
        result = 0;
        return true;
    case WM_DESTROY:
        if (gInfo != nullptr) {
            DestroyWindow(gInfo);
            gInfo = nullptr;
        }
        PostQuitMessage(0);
        result = 0;
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* main = static_cast<MainWindow*>(created->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(main));
        main->Attach(window);
    }
    auto* main = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    if (main != nullptr && main->OnMessage(message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ChartProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(area, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* main = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(area, GWLP_USERDATA));
    if (main == nullptr) {
        return DefWindowProcW(area, message, wParam, lParam);
    }
    return main->ChartMessage(area, message, wParam, lParam);
}

// --- The info window ------------------------------------------------------------------------

struct InfoWindow {
    Fonts fonts;
    int dpi = kDesignDpi;
    std::array<HWND, kInfoLabels.size()> labels{};

    // Each label as large as its text at its designed place.
    void Layout(HWND window) {
        fonts.Create(dpi);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const InfoLabel& label = kInfoLabels[i];
            const std::wstring caption = Wide(label.caption);
            HDC dc = GetDC(labels[i]);
            const HGDIOBJ old = SelectObject(dc, fonts.Get(label.font));
            RECT extent{0, 0, 0, 0};
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &extent,
                      DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(labels[i], dc);
            SendMessageW(labels[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Get(label.font)),
                         FALSE);
            MoveWindow(labels[i], Scaled(label.place.x, dpi), Scaled(label.place.y, dpi),
                       extent.right, extent.bottom, FALSE);
        }
        InvalidateRect(window, nullptr, TRUE);
    }
};

InfoWindow gInfoWindow;

LRESULT CALLBACK InfoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE); // it is not the main window: closing only hides it
        return 0;
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DPICHANGED: {
        gInfoWindow.dpi = HIWORD(wParam);
        gInfoWindow.Layout(window);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND CreateInfoWindow(HINSTANCE instance) {
    const int dpi = DpiOf(nullptr);
    const SIZE frame =
        FrameSize(Scaled(kInfoWindow.clientWidth, dpi), Scaled(kInfoWindow.clientHeight, dpi),
                  kInfoStyle, kInfoExStyle, false, dpi);
    const POINT place = Placed(kInfoWindow, frame, dpi);
    // No owner: the two windows are independent top-level windows.
    HWND window =
        CreateWindowExW(kInfoExStyle, kInfoClass, Wide(kInfoWindow.caption).c_str(), kInfoStyle,
                        place.x, place.y, frame.cx, frame.cy, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        throw std::runtime_error("Das Info-Fenster konnte nicht erstellt werden");
    }
    gInfoWindow.dpi = DpiOf(window);
    for (std::size_t i = 0; i < kInfoLabels.size(); ++i) {
        gInfoWindow.labels[i] = CreateWindowExW(0, L"STATIC", Wide(kInfoLabels[i].caption).c_str(),
                                                WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                                                0, 0, window, nullptr, instance, nullptr);
    }
    gInfoWindow.Layout(window);
    return window;
}

void RegisterClasses(HINSTANCE instance) {
    const HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = MainProc;
    main.hInstance = instance;
    main.hIcon = icon;
    main.hIconSm = icon;
    main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    main.lpszClassName = kMainClass;
    WNDCLASSEXW info = main;
    info.lpfnWndProc = InfoProc;
    info.lpszClassName = kInfoClass;
    WNDCLASSEXW chart = main;
    chart.lpfnWndProc = ChartProc;
    chart.hbrBackground = nullptr;
    chart.hIcon = nullptr;
    chart.hIconSm = nullptr;
    chart.lpszClassName = kChartClass;
    if (!RegisterClassExW(&main) || !RegisterClassExW(&info) || !RegisterClassExW(&chart)) {
        throw std::runtime_error("Die Fensterklassen konnten nicht registriert werden");
    }
}

// Space on a focused button clicks it by itself; Return does the same here.
bool ReturnOnButton(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) {
        return false;
    }
    HWND focus = GetFocus();
    if (focus == nullptr || gMainWindow == nullptr || GetParent(focus) != gMainWindow) {
        return false;
    }
    wchar_t name[16] = {};
    GetClassNameW(focus, name, 16);
    if (_wcsicmp(name, L"Button") != 0) {
        return false;
    }
    SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

} // namespace

int RunProgram(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    static MainWindow main(instance);
    try {
        RegisterClasses(instance);
        main.Create();
        gMainWindow = main.Handle();
        gInfo = CreateInfoWindow(instance);
        main.Place();
        ShowWindow(main.Handle(), SW_SHOW);
        UpdateWindow(main.Handle());
    } catch (...) {
        ShowError(nullptr, std::current_exception());
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (ReturnOnButton(message)) {
            continue;
        }
        // Tab between the two buttons, Alt and the menus' access keys.
        if (IsWindow(gMainWindow) && IsDialogMessageW(gMainWindow, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    gMainWindow = nullptr;
    return 0;
}

} // namespace qz::win32
