#include "ui/win32/program.h"

#include "calculator/calculator.h"
#include "export/distribution_file.h"
#include "platform/file_output.h"
#include "platform/locale.h"
#include "probability/dice.h"
#include "probability/number_text.h"
#include "ui/qt/chart_geometry.h"
#include "ui/win32/raster.h"
#include "ui/win32/scaling.h"
#include "window/placement.h"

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

enum class Kind { GroupBox, Label, UpDown, Button, Image };
enum class FontKind { Window, Bold, InfoTitle };
constexpr int kFontCount = 3;

struct ControlSpec {
    const char* name;
    Kind kind;
    int parent; // index of the group box, -1 for the client area
    int x, y, width, height;
    const wchar_t* caption;
    FontKind font;
    bool rightAligned;
    int minimum, maximum, start; // up-downs
};

// clang-format off
enum Control : int {
    GroupBox1, GroupBox2, GroupBox3, GroupBox4, GroupBox5, btncalc, GroupBox6, btndraw,
    lblw4, Label2, Label3, lblw6, Label5, lblw8, Label7, lblw10, Label9, lblw12, Label11, lblw20,
    udw4, udw6, udw8, udw10, udw12, udw20,
    lblS, Label4, udS,
    lblP,
    lblTS, Label6, udTS,
    imgP, Label1, Label8, lbldiamax, imgcy, imgcx,
    lblmax, Label10, udmax,
    kControlCount
};

constexpr auto W = FontKind::Window;
constexpr auto B = FontKind::Bold;
constexpr int S = kMinCount;
constexpr int C = kMaxCount;

constexpr std::array<ControlSpec, kControlCount> kControls{{
    {"GroupBox1", Kind::GroupBox, -1, 5, 45, 321, 41, L"Würfel", W, false, 0, 0, 0},
    {"GroupBox2", Kind::GroupBox, -1, 85, 0, 91, 41, L"Würfelergebnis", W, false, 0, 0, 0},
    {"GroupBox3", Kind::GroupBox, -1, 5, 90, 256, 41, L"Wahrscheinlichkeit", W, false, 0, 0, 0},
    {"GroupBox4", Kind::GroupBox, -1, 5, 0, 76, 41, L"Trefferstufe", W, false, 0, 0, 0},
    {"GroupBox5", Kind::GroupBox, -1, 5, 135, 321, 236, L"Wahrscheinlichkeitsverteilung", W, false, 0, 0, 0},
    {"btncalc", Kind::Button, -1, 265, 90, 61, 21, L"Einzelwert", W, false, 0, 0, 0},
    {"GroupBox6", Kind::GroupBox, -1, 180, 0, 146, 41, L"Verteilung berechnen", W, false, 0, 0, 0},
    {"btndraw", Kind::Button, -1, 265, 110, 61, 21, L"Verteilung", W, false, 0, 0, 0},
    {"lblw4", Kind::Label, GroupBox1, 5, 15, 9, 16, L"0", B, false, 0, 0, 0},
    {"Label2", Kind::Label, GroupBox1, 25, 15, 23, 16, L"W4", B, false, 0, 0, 0},
    {"Label3", Kind::Label, GroupBox1, 75, 15, 23, 16, L"W6", B, false, 0, 0, 0},
    {"lblw6", Kind::Label, GroupBox1, 55, 15, 9, 16, L"0", B, false, 0, 0, 0},
    {"Label5", Kind::Label, GroupBox1, 125, 15, 23, 16, L"W8", B, false, 0, 0, 0},
    {"lblw8", Kind::Label, GroupBox1, 105, 15, 9, 16, L"0", B, false, 0, 0, 0},
    {"Label7", Kind::Label, GroupBox1, 175, 15, 31, 16, L"W10", B, false, 0, 0, 0},
    {"lblw10", Kind::Label, GroupBox1, 155, 15, 9, 16, L"0", B, false, 0, 0, 0},
    {"Label9", Kind::Label, GroupBox1, 230, 15, 31, 16, L"W12", B, false, 0, 0, 0},
    {"lblw12", Kind::Label, GroupBox1, 210, 15, 9, 16, L"0", B, false, 0, 0, 0},
    {"Label11", Kind::Label, GroupBox1, 285, 15, 31, 16, L"W20", B, false, 0, 0, 0},
    {"lblw20", Kind::Label, GroupBox1, 265, 15, 9, 16, L"0", B, false, 0, 0, 0},
    {"udw4", Kind::UpDown, GroupBox1, 15, 15, 11, 16, L"", W, false, S, C, 0},
    {"udw6", Kind::UpDown, GroupBox1, 65, 15, 11, 16, L"", W, false, S, C, 0},
    {"udw8", Kind::UpDown, GroupBox1, 115, 15, 11, 16, L"", W, false, S, C, 0},
    {"udw10", Kind::UpDown, GroupBox1, 165, 15, 11, 16, L"", W, false, S, C, 0},
    {"udw12", Kind::UpDown, GroupBox1, 220, 15, 11, 16, L"", W, false, S, C, 0},
    {"udw20", Kind::UpDown, GroupBox1, 275, 15, 11, 16, L"", W, false, S, C, 0},
    {"lblS", Kind::Label, GroupBox2, 45, 15, 17, 16, L"10", B, false, 0, 0, 0},
    {"Label4", Kind::Label, GroupBox2, 10, 15, 18, 16, L"X>", B, false, 0, 0, 0},
    {"udS", Kind::UpDown, GroupBox2, 30, 15, 11, 16, L"", W, false, kMinThreshold, kMaxThreshold, 10},
    {"lblP", Kind::Label, GroupBox3, 5, 15, 62, 16, L"P(X>10)=", B, false, 0, 0, 0},
    {"lblTS", Kind::Label, GroupBox4, 45, 15, 9, 16, L"3", B, false, 0, 0, 0},
    {"Label6", Kind::Label, GroupBox4, 5, 15, 21, 16, L"TS", B, false, 0, 0, 0},
    {"udTS", Kind::UpDown, GroupBox4, 30, 15, 11, 16, L"", W, false, kMinStep, kMaxStep, kMinStep},
    {"imgP", Kind::Image, GroupBox5, 10, 15, 306, 206, L"", W, false, 0, 0, 0},
    {"Label1", Kind::Label, GroupBox5, 4, 15, 6, 13, L"1", W, false, 0, 0, 0},
    {"Label8", Kind::Label, GroupBox5, 4, 221, 6, 13, L"0", W, false, 0, 0, 0},
    {"lbldiamax", Kind::Label, GroupBox5, 305, 221, 12, 13, L"10", W, true, 0, 0, 0},
    {"imgcy", Kind::Image, GroupBox5, 5, 15, 6, 206, L"", W, false, 0, 0, 0},
    {"imgcx", Kind::Image, GroupBox5, 10, 220, 306, 6, L"", W, false, 0, 0, 0},
    {"lblmax", Kind::Label, GroupBox6, 114, 15, 17, 16, L"20", B, false, 0, 0, 0},
    {"Label10", Kind::Label, GroupBox6, 10, 15, 90, 16, L"Maximalwert:", B, false, 0, 0, 0},
    {"udmax", Kind::UpDown, GroupBox6, 100, 15, 11, 16, L"", W, false, kMinMaximum, kMaxMaximum, 20},
}};
// clang-format on

constexpr std::array<int, kDieTypeCount> kDiceUpDowns{udw4, udw6, udw8, udw10, udw12, udw20};
constexpr std::array<int, kDieTypeCount> kDiceLabels{lblw4, lblw6, lblw8, lblw10, lblw12, lblw20};

constexpr int kClientWidth = 331;
constexpr int kClientHeight = 376;
constexpr POINT kMainPlace{601, 149};
constexpr POINT kInfoPlace{548, 265};
constexpr int kControlIdBase = 100;
// Above IDOK and IDCANCEL, which the dialog keys send.
constexpr UINT kExportCommand = 40001;
constexpr UINT kInfoCommand = 40002;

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

// A design rectangle in the client area.
RECT ClientRect(const ControlSpec& spec) {
    int x = spec.x;
    int y = spec.y;
    if (spec.parent >= 0) {
        x += kControls[static_cast<std::size_t>(spec.parent)].x;
        y += kControls[static_cast<std::size_t>(spec.parent)].y;
    }
    return RECT{x, y, x + spec.width, y + spec.height};
}

RECT ScaledRect(const RECT& design, int dpi) {
    return RECT{Scaled(design.left, dpi), Scaled(design.top, dpi), Scaled(design.right, dpi),
                Scaled(design.bottom, dpi)};
}

// The three fonts at one dpi: "MS Sans Serif" 11 px, 13 px bold, and 16 px bold for the
// info window's title.
class Fonts {
public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts() { Release(); }

    void Create(int dpi) {
        Release();
        fonts_[0] = Make(11, FW_NORMAL, dpi);
        fonts_[1] = Make(13, FW_BOLD, dpi);
        fonts_[2] = Make(16, FW_BOLD, dpi);
    }
    HFONT Get(FontKind kind) const { return fonts_[static_cast<std::size_t>(kind)]; }

private:
    static HFONT Make(int pixels, int weight, int dpi) {
        // A negative height is the character height without the internal leading.
        return CreateFontW(-Scaled(pixels, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    }
    void Release() {
        for (HFONT& font : fonts_) {
            if (font != nullptr) {
                DeleteObject(font);
                font = nullptr;
            }
        }
    }
    std::array<HFONT, kFontCount> fonts_{};
};

std::uint32_t Rgb(COLORREF color) {
    return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

int DpiOf(HWND window) {
    const UINT dpi = window != nullptr ? GetDpiForWindow(window) : GetDpiForSystem();
    return dpi > 0 ? static_cast<int>(dpi) : kDesignDpi;
}

// The outer rectangle of a window with this client size at dpi.
SIZE FrameSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, bool menu, int dpi) {
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectExForDpi(&frame, style, menu ? TRUE : FALSE, exStyle, static_cast<UINT>(dpi));
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// The designed place, moved into the work area of the monitor it falls on when the frame
// would not lie inside it.
POINT Placed(POINT designed, SIZE frame) {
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

// --- The main window ------------------------------------------------------------------------

class MainWindow;
MainWindow* gMain = nullptr;
HWND gInfo = nullptr;

// Runs a handler; an exception leaving it is shown in the error box.
template <typename Handler> void Run(HWND owner, Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowError(owner, std::current_exception());
    }
}

class MainWindow final : public CalculatorWindow {
public:
    explicit MainWindow(HINSTANCE instance) : instance_(instance) {}

    HWND Handle() const { return window_; }
    void Attach(HWND window) { window_ = window; }

    void Create() {
        dpi_ = DpiOf(nullptr);
        separator_ = platform::LocaleDecimalSeparator();
        const SIZE frame = FrameSize(Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_),
                                     kMainStyle, kMainExStyle, true, dpi_);
        window_ =
            CreateWindowExW(kMainExStyle, kMainClass, L"Wahrscheinlichkeitsrechner Würfelsystem QZ",
                            kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy, nullptr,
                            CreateMainMenu(), instance_, this);
        if (window_ == nullptr) {
            throw std::runtime_error("Das Fenster konnte nicht erstellt werden");
        }
    }

    // The window procedure's work; false where the default procedure is to run.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void FormShow() {
        state_.lastMarkX = 0;
        state_.lastMarkY = 0;
        ApplyStep(Position(udTS));
    }

    // CalculatorWindow
    std::int16_t DiceCountPosition(int dieType) const override {
        return Position(kDiceUpDowns.at(static_cast<std::size_t>(dieType)));
    }
    std::int16_t ThresholdPosition() const override { return Position(udS); }
    std::int16_t MaximumPosition() const override { return Position(udmax); }
    void SetProbabilityText(const std::string& text) override { SetCaption(lblP, Wide(text)); }
    void SetDistributionButtonEnabled(bool enabled) override {
        EnableWindow(controls_[btndraw], enabled ? TRUE : FALSE);
    }
    void SetSingleValueButtonEnabled(bool enabled) override {
        EnableWindow(controls_[btncalc], enabled ? TRUE : FALSE);
    }
    void RedrawChart(std::int32_t n) override;

    // The chart area's own window.
    LRESULT ChartMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HMENU CreateMainMenu();
    void CreateControls();
    void Layout();
    void SetCaption(int control, const std::wstring& caption);
    void AutoSize(int control);
    std::int16_t Position(int upDown) const;
    void SetPosition(int upDown, std::int16_t position);
    void ShowPosition(int label, int upDown) {
        SetCaption(label, Wide(IntegerText(Position(upDown))));
    }
    void ApplyStep(std::int32_t step);
    void UpDownClicked(int upDown);
    void ButtonClicked(int button);
    void Export();
    void ShowInfo();
    void DrawLabel(const DRAWITEMSTRUCT& item);

    // The images at raster scale: design sizes at 96 dpi times ChartPixelFactor.
    int ChartFactor() const { return ChartPixelFactor(dpi_); }
    int RasterDpi() const { return dpi_ / ChartFactor(); }
    RECT RasterRect(int image) const; // in the chart area's raster pixels
    RECT AreaDesignRect() const;
    Raster& Image(std::optional<Raster>& image, int control);
    void ChartPointerMoved(std::int32_t x, std::int32_t y);
    void PaintCursorMarks(std::int32_t x, std::int32_t y, std::uint32_t color);
    void InvalidateImages();
    void PaintArea(HDC dc);
    // The non-white strip pixels over a rectangle of the chart area (raster pixels), drawn
    // with dc's origin at the area's top-left scaled by the chart factor.
    void PaintStripMarks(HDC dc, POINT areaOrigin, const RECT& clip) const;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND area_ = nullptr;
    std::array<HWND, kControlCount> controls_{};
    std::array<std::int16_t, kControlCount> positions_{};
    int dpi_ = kDesignDpi;
    Fonts fonts_;
    HBRUSH face_ = GetSysColorBrush(COLOR_BTNFACE);
    CalculatorState state_;
    char separator_ = '.';
    std::optional<Raster> chart_;
    std::optional<Raster> stripY_;
    std::optional<Raster> stripX_;
    bool holdingPointer_ = false;
    HWND focus_ = nullptr;
    std::wstring exportPath_;
};

HMENU MainWindow::CreateMainMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU help = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kExportCommand, L"Verteilung &Exportieren (*.xls)");
    AppendMenuW(help, MF_STRING, kInfoCommand, L"Info ...");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&Datei");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Hilfe");
    return bar;
}

void MainWindow::CreateControls() {
    fonts_.Create(dpi_);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlSpec& spec = kControls[i];
        const auto id =
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlIdBase + static_cast<int>(i)));
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        switch (spec.kind) {
        case Kind::GroupBox:
            className = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case Kind::Button:
            className = L"BUTTON";
            style |= BS_PUSHBUTTON | WS_TABSTOP;
            break;
        case Kind::Label:
            // Drawn by the window: its text, and the strip marks that lie over it.
            style |= SS_OWNERDRAW;
            break;
        case Kind::UpDown:
            // No buddy, no wrap, no arrow keys: the user steps it with the mouse only.
            className = UPDOWN_CLASSW;
            break;
        case Kind::Image:
            continue; // painted by the chart area
        }
        controls_[i] = CreateWindowExW(0, className, spec.caption, style, 0, 0, 0, 0, window_, id,
                                       instance_, nullptr);
        if (controls_[i] == nullptr) {
            throw std::runtime_error("Ein Steuerelement konnte nicht erstellt werden");
        }
        if (spec.kind == Kind::UpDown) {
            SendMessageW(controls_[i], UDM_SETRANGE32, static_cast<WPARAM>(spec.minimum),
                         static_cast<LPARAM>(spec.maximum));
            SendMessageW(controls_[i], UDM_SETPOS32, 0, static_cast<LPARAM>(spec.start));
            // One step for as long as an arrow is held: no acceleration.
            UDACCEL accel{0, 1};
            SendMessageW(controls_[i], UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
            positions_[i] = static_cast<std::int16_t>(spec.start);
        }
    }
    area_ = CreateWindowExW(0, kChartClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                            0, window_, nullptr, instance_, this);
    // Stacking: the labels over the chart area (they draw the marks that lie over them), the
    // area over the group boxes, which only draw their frames.
    SetWindowPos(area_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].kind == Kind::GroupBox) {
            SetWindowPos(controls_[i], HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    Layout();
}

void MainWindow::Layout() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ControlSpec& spec = kControls[i];
        if (controls_[i] == nullptr) {
            continue;
        }
        SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(spec.font)),
                     FALSE);
        const RECT place = ScaledRect(ClientRect(spec), dpi_);
        MoveWindow(controls_[i], place.left, place.top, place.right - place.left,
                   place.bottom - place.top, FALSE);
        if (spec.kind == Kind::Label) {
            AutoSize(static_cast<int>(i));
        }
    }
    const RECT area = ScaledRect(AreaDesignRect(), dpi_);
    // Whole chart pixels: the area is a multiple of the factor.
    const RECT raster = RasterRect(-1);
    MoveWindow(area_, area.left, area.top, (raster.right - raster.left) * ChartFactor(),
               (raster.bottom - raster.top) * ChartFactor(), FALSE);
    InvalidateRect(window_, nullptr, TRUE);
}

RECT MainWindow::AreaDesignRect() const {
    const RECT y = ClientRect(kControls[imgcy]);
    const RECT p = ClientRect(kControls[imgP]);
    const RECT x = ClientRect(kControls[imgcx]);
    return RECT{std::min({y.left, p.left, x.left}), std::min({y.top, p.top, x.top}),
                std::max({y.right, p.right, x.right}), std::max({y.bottom, p.bottom, x.bottom})};
}

// An image's rectangle inside the chart area at raster scale; -1 gives the whole area.
RECT MainWindow::RasterRect(int image) const {
    const RECT area = AreaDesignRect();
    const int dpi = RasterDpi();
    const RECT whole = ScaledRect(area, dpi);
    if (image < 0) {
        return RECT{0, 0, whole.right - whole.left, whole.bottom - whole.top};
    }
    const RECT design = ClientRect(kControls[static_cast<std::size_t>(image)]);
    const RECT scaled = ScaledRect(design, dpi);
    return RECT{scaled.left - whole.left, scaled.top - whole.top, scaled.right - whole.left,
                scaled.bottom - whole.top};
}

void MainWindow::SetCaption(int control, const std::wstring& caption) {
    HWND label = controls_[static_cast<std::size_t>(control)];
    if (WindowText(label) == caption) {
        return;
    }
    SetWindowTextW(label, caption.c_str());
    AutoSize(control);
}

// Width and height follow the text; a right-aligned label keeps its right edge.
void MainWindow::AutoSize(int control) {
    const ControlSpec& spec = kControls[static_cast<std::size_t>(control)];
    HWND label = controls_[static_cast<std::size_t>(control)];
    const std::wstring text = WindowText(label);
    HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, fonts_.Get(spec.font));
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const int width = extent.right - extent.left;
    const int height = std::max<int>(extent.bottom - extent.top, metrics.tmHeight);
    const RECT place = ScaledRect(ClientRect(spec), dpi_);
    const int left = spec.rightAligned ? place.right - width : place.left;
    RECT before{};
    GetWindowRect(label, &before);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&before), 2);
    MoveWindow(label, left, place.top, width, height, FALSE);
    // The old place shows the background again, the new one the text.
    InvalidateRect(window_, &before, TRUE);
    InvalidateRect(label, nullptr, TRUE);
}

std::int16_t MainWindow::Position(int upDown) const {
    BOOL failed = FALSE;
    const LRESULT position = SendMessageW(controls_[static_cast<std::size_t>(upDown)], UDM_GETPOS32,
                                          0, reinterpret_cast<LPARAM>(&failed));
    return static_cast<std::int16_t>(position);
}

void MainWindow::SetPosition(int upDown, std::int16_t position) {
    SendMessageW(controls_[static_cast<std::size_t>(upDown)], UDM_SETPOS32, 0, position);
    positions_[static_cast<std::size_t>(upDown)] = Position(upDown);
}

void MainWindow::ApplyStep(std::int32_t step) {
    const DicePool pool = PoolForStep(step);
    for (std::size_t i = 0; i < kDiceUpDowns.size(); ++i) {
        SetPosition(kDiceUpDowns[i], static_cast<std::int16_t>(pool[i]));
    }
    for (std::size_t i = 0; i < kDiceUpDowns.size(); ++i) {
        ShowPosition(kDiceLabels[i], kDiceUpDowns[i]);
    }
}

// A step the user made; only one that changed the position counts.
void MainWindow::UpDownClicked(int upDown) {
    const std::int16_t position = Position(upDown);
    std::int16_t& known = positions_[static_cast<std::size_t>(upDown)];
    if (position == known) {
        return;
    }
    known = position;
    for (std::size_t i = 0; i < kDiceUpDowns.size(); ++i) {
        if (upDown == kDiceUpDowns[i]) {
            ShowPosition(kDiceLabels[i], upDown);
            return;
        }
    }
    switch (upDown) {
    case udS:
        ShowPosition(lblS, udS);
        break;
    case udmax:
        ShowPosition(lblmax, udmax);
        break;
    case udTS:
        ShowPosition(lblTS, udTS);
        ApplyStep(Position(udTS));
        break;
    default:
        break;
    }
}

void MainWindow::ButtonClicked(int button) {
    HWND pressed = controls_[static_cast<std::size_t>(button)];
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
    } restore{window_, pressed};
    if (button == btncalc) {
        CalculateSingleValue(state_, *this, separator_);
    } else {
        CalculateDistribution(state_, *this);
    }
}

Raster& MainWindow::Image(std::optional<Raster>& image, int control) {
    if (!image) {
        const RECT place = RasterRect(control);
        image.emplace(place.right - place.left, place.bottom - place.top);
    }
    InvalidateImages();
    return *image;
}

void MainWindow::InvalidateImages() {
    InvalidateRect(area_, nullptr, FALSE);
    for (const int label : {Label1, Label8, lbldiamax}) {
        InvalidateRect(controls_[static_cast<std::size_t>(label)], nullptr, FALSE);
    }
}

void MainWindow::RedrawChart(std::int32_t n) {
    Raster& chart = Image(chart_, imgP);
    chart.SetPenColor(kWhite);
    chart.SetBrushColor(kWhite);
    chart.Rectangle(0, 0, chart.Width(), chart.Height());
    SetCaption(lbldiamax, Wide(IntegerText(n)));
    const std::int32_t h = chart.Height();
    chart.SetPenColor(kBlue);
    for (const std::int32_t y : VerticalTickRows(h)) {
        chart.MoveTo(0, y);
        chart.LineTo(2, y);
    }
    for (const std::int32_t x : HorizontalTickColumns(chart.Width(), n)) {
        chart.MoveTo(x, h - 1);
        chart.LineTo(x, h - 3);
    }
    chart.SetPenColor(kRed);
    const std::vector<ChartPoint> points =
        CurvePoints(chart.Width(), chart.Height(), state_.distribution, n);
    if (points.empty()) {
        return;
    }
    chart.MoveTo(points.front().x, points.front().y);
    for (std::size_t k = 1; k < points.size(); ++k) {
        chart.LineTo(points[k].x, points[k].y);
    }
    // The picture shows at once, before the next message: the command has returned by then.
    UpdateWindow(area_);
}

void MainWindow::PaintCursorMarks(std::int32_t x, std::int32_t y, std::uint32_t color) {
    Raster& cx = Image(stripX_, imgcx);
    Raster& cy = Image(stripY_, imgcy);
    cx.SetPenColor(color);
    cy.SetPenColor(color);
    cy.MoveTo(0, y);
    cy.LineTo(4, y);
    const std::int32_t h = cx.Height();
    cx.MoveTo(x, h - 1);
    cx.LineTo(x, h - 5);
}

void MainWindow::ChartPointerMoved(std::int32_t x, std::int32_t y) {
    PaintCursorMarks(state_.lastMarkX, state_.lastMarkY, kWhite);
    state_.lastMarkX = x;
    state_.lastMarkY = y;
    PaintCursorMarks(x, y, kBlack);
    if (state_.distribution.empty()) {
        return;
    }
    const auto last = static_cast<std::int32_t>(state_.distribution.size() - 1);
    const RECT chart = RasterRect(imgP);
    const std::int32_t width = chart_ ? chart_->Width() : chart.right - chart.left;
    const std::int32_t k = ReadoutIndex(width, last, x);
    SetProbabilityText(ReadoutText(
        k, WidenToExtended(state_.distribution[static_cast<std::size_t>(k)]), separator_));
}

void MainWindow::PaintStripMarks(HDC dc, POINT origin, const RECT& clip) const {
    const int factor = ChartFactor();
    const auto paint = [&](const std::optional<Raster>& strip, int control) {
        if (!strip) {
            return;
        }
        const RECT place = RasterRect(control);
        for (int y = 0; y < strip->Height(); ++y) {
            for (int x = 0; x < strip->Width(); ++x) {
                const std::uint32_t pixel = strip->Pixel(x, y);
                const int ax = place.left + x;
                const int ay = place.top + y;
                // White is transparent.
                if (pixel == kWhite || ax < clip.left || ax >= clip.right || ay < clip.top ||
                    ay >= clip.bottom) {
                    continue;
                }
                const RECT cell{origin.x + ax * factor, origin.y + ay * factor,
                                origin.x + (ax + 1) * factor, origin.y + (ay + 1) * factor};
                const HBRUSH brush =
                    CreateSolidBrush(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
                FillRect(dc, &cell, brush);
                DeleteObject(brush);
            }
        }
    };
    paint(stripY_, imgcy);
    paint(stripX_, imgcx);
}

void MainWindow::PaintArea(HDC dc) {
    const RECT whole = RasterRect(-1);
    const int width = whole.right;
    const int height = whole.bottom;
    if (width <= 0 || height <= 0) {
        return;
    }
    // One picture of the area at raster scale: the window's background, the chart, and the
    // strips' marks over both.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
        return;
    }
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::fill(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height,
              Rgb(GetSysColor(COLOR_BTNFACE)));
    const auto put = [&](const std::optional<Raster>& image, int control, bool transparent) {
        if (!image) {
            return; // no picture yet: the background shows
        }
        const RECT place = RasterRect(control);
        for (int y = 0; y < image->Height(); ++y) {
            const int ay = place.top + y;
            for (int x = 0; x < image->Width(); ++x) {
                const int ax = place.left + x;
                const std::uint32_t pixel = image->Pixel(x, y);
                if ((transparent && pixel == kWhite) || ax < 0 || ay < 0 || ax >= width ||
                    ay >= height) {
                    continue;
                }
                pixels[static_cast<std::ptrdiff_t>(ay) * width + ax] = pixel;
            }
        }
    };
    put(chart_, imgP, false);
    put(stripY_, imgcy, true);
    put(stripX_, imgcx, true);
    GdiFlush();
    HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, section);
    const int factor = ChartFactor();
    if (factor == 1) {
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, width * factor, height * factor, memory, 0, 0, width, height, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
}

LRESULT MainWindow::ChartMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    const int factor = ChartFactor();
    // Floor division: a held pointer left of or above the area gives negative places.
    const auto raster = [factor](int v) {
        return v >= 0 ? v / factor : -((-v + factor - 1) / factor);
    };
    const auto overChart = [this](int x, int y) {
        const auto inside = [x, y](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        };
        // The strips lie over the chart's column 0 and bottom row.
        return inside(RasterRect(imgP)) && !inside(RasterRect(imgcy)) && !inside(RasterRect(imgcx));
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
    case WM_LBUTTONDOWN: {
        const int x = raster(GET_X_LPARAM(lParam));
        const int y = raster(GET_Y_LPARAM(lParam));
        if (overChart(x, y)) {
            // The chart holds the pointer while the button pressed over it is held.
            SetCapture(area);
            holdingPointer_ = true;
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (holdingPointer_) {
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        holdingPointer_ = false;
        return 0;
    case WM_MOUSEMOVE: {
        const int x = raster(GET_X_LPARAM(lParam));
        const int y = raster(GET_Y_LPARAM(lParam));
        if (holdingPointer_ || overChart(x, y)) {
            const RECT chart = RasterRect(imgP);
            Run(window_, [&] { ChartPointerMoved(x - chart.left, y - chart.top); });
        }
        return 0;
    }
    default:
        return DefWindowProcW(area, message, wParam, lParam);
    }
}

void MainWindow::DrawLabel(const DRAWITEMSTRUCT& item) {
    const int control = static_cast<int>(item.CtlID) - kControlIdBase;
    if (control < 0 || control >= kControlCount) {
        return;
    }
    const ControlSpec& spec = kControls[static_cast<std::size_t>(control)];
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, face_);
    const std::wstring text = WindowText(item.hwndItem);
    const HGDIOBJ old = SelectObject(dc, fonts_.Get(spec.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_NOPREFIX | (spec.rightAligned ? DT_RIGHT : DT_LEFT));
    SelectObject(dc, old);
    // The strips lie over the labels beside the chart: their marks are drawn here too.
    RECT label{};
    GetWindowRect(item.hwndItem, &label);
    RECT area{};
    GetWindowRect(area_, &area);
    const int factor = ChartFactor();
    const POINT origin{area.left - label.left, area.top - label.top};
    const RECT clip{(label.left - area.left) / factor - 1, (label.top - area.top) / factor - 1,
                    (label.right - area.left) / factor + 1, (label.bottom - area.top) / factor + 1};
    PaintStripMarks(dc, origin, clip);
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

void MainWindow::Export() {
    const SaveDialogLibrary& library = SaveDialog();
    std::wstring file(32768, L'\0');
    std::copy(exportPath_.begin(), exportPath_.end(), file.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = L"Excel-Datei (*.xls)\0*.xls\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = L"xls";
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
    const std::string bytes =
        DistributionFileText(ExportCounts(state_), state_.distribution, separator_);
    platform::WriteFile(Utf8(file), [&](platform::ByteOutput& out) { out.Write(bytes); });
}

void MainWindow::ShowInfo() {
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
        if (wParam != FALSE && lParam == 0) {
            Run(window_, [this] { FormShow(); });
        }
        return false;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus == controls_[btncalc] || focus == controls_[btndraw]) {
                focus_ = focus;
            }
        } else {
            // The button that had the focus, else the first in tab order.
            HWND target = focus_ != nullptr ? focus_ : controls_[btncalc];
            if (!IsWindowEnabled(target)) {
                target = controls_[btncalc];
            }
            SetFocus(target);
        }
        result = 0;
        return true;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (lParam == 0 && HIWORD(wParam) == 0) {
            if (id == static_cast<int>(kExportCommand)) {
                Run(window_, [this] { Export(); });
            } else if (id == static_cast<int>(kInfoCommand)) {
                Run(window_, [this] { ShowInfo(); });
            }
        } else if (HIWORD(wParam) == BN_CLICKED &&
                   (id == kControlIdBase + btncalc || id == kControlIdBase + btndraw)) {
            Run(window_, [this, id] { ButtonClicked(id - kControlIdBase); });
        }
        result = 0;
        return true;
    }
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBPOSITION && lParam != 0) {
            const int control = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) - kControlIdBase;
            if (control >= 0 && control < kControlCount &&
                kControls[static_cast<std::size_t>(control)].kind == Kind::UpDown) {
                Run(window_, [this, control] { UpDownClicked(control); });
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
            separator_ = platform::LocaleDecimalSeparator();
        }
        return false;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        // The images at the new scale: the chart drawn again from the table, the strips
        // new at the next pointer move.
        chart_.reset();
        stripX_.reset();
        stripY_.reset();
        fonts_.Create(dpi_);
        Layout();
        if (!state_.distribution.empty()) {
            Run(window_,
                [this] { RedrawChart(static_cast<std::int32_t>(state_.distribution.size() - 1)); });
        }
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

struct InfoLabel {
    int x, y;
    const wchar_t* caption;
    FontKind font;
};

constexpr std::array<InfoLabel, 6> kInfoLabels{{
    {5, 5, L"Wahrscheinlichkeitsrechner QZ", FontKind::InfoTitle},
    {5, 35, L"Ein Programm des QZ-Projekts", FontKind::Window},
    {5, 50, L"2026", FontKind::Window},
    {225, 25, L"v.1.0", FontKind::Bold},
    {5, 65, L"Kontakt:", FontKind::Window},
    {50, 65, L"qz-projekt@example.org", FontKind::Window},
}};

struct InfoWindow {
    Fonts fonts;
    int dpi = kDesignDpi;
    std::array<HWND, kInfoLabels.size()> labels{};

    void Layout(HWND window) {
        fonts.Create(dpi);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const InfoLabel& spec = kInfoLabels[i];
            HDC dc = GetDC(labels[i]);
            const HGDIOBJ old = SelectObject(dc, fonts.Get(spec.font));
            RECT extent{0, 0, 0, 0};
            DrawTextW(dc, spec.caption, -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(labels[i], dc);
            SendMessageW(labels[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Get(spec.font)),
                         FALSE);
            MoveWindow(labels[i], Scaled(spec.x, dpi), Scaled(spec.y, dpi), extent.right,
                       extent.bottom, FALSE);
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
        FrameSize(Scaled(261, dpi), Scaled(81, dpi), kInfoStyle, kInfoExStyle, false, dpi);
    const POINT place = Placed(POINT{Scaled(kInfoPlace.x, dpi), Scaled(kInfoPlace.y, dpi)}, frame);
    // No owner: the two windows are independent top-level windows.
    HWND window = CreateWindowExW(kInfoExStyle, kInfoClass, L"Info über ...", kInfoStyle, place.x,
                                  place.y, frame.cx, frame.cy, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        throw std::runtime_error("Das Info-Fenster konnte nicht erstellt werden");
    }
    gInfoWindow.dpi = DpiOf(window);
    for (std::size_t i = 0; i < kInfoLabels.size(); ++i) {
        gInfoWindow.labels[i] = CreateWindowExW(0, L"STATIC", kInfoLabels[i].caption,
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
    if (focus == nullptr || gMain == nullptr || GetParent(focus) != gMain->Handle()) {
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
    try {
        RegisterClasses(instance);
        static MainWindow main(instance);
        gMain = &main;
        main.Create();
        gInfo = CreateInfoWindow(instance);
        // The designed place, moved into the monitor's work area when needed.
        RECT frame{};
        GetWindowRect(main.Handle(), &frame);
        const int dpi = DpiOf(main.Handle());
        const POINT place = Placed(POINT{Scaled(kMainPlace.x, dpi), Scaled(kMainPlace.y, dpi)},
                                   SIZE{frame.right - frame.left, frame.bottom - frame.top});
        SetWindowPos(main.Handle(), nullptr, place.x, place.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
        if (gMain != nullptr && IsDialogMessageW(gMain->Handle(), &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    gMain = nullptr;
    return 0;
}

} // namespace qz::win32
