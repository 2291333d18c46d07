// The chart area: one child window over imgcy, imgP and imgcx that shows the room's retained
// images through a DIB at the monitor's scale, and takes the pointer for the chart.
#include "ui/win32/accessible.h"
#include "ui/win32/error_box.h"
#include "ui/win32/main_window.h"
#include "ui/win32/text_conversion.h"
#include "window/accessible_names.h"
#include "window/chart.h"
#include "window/contrast.h"
#include "window/raster.h"
#include "window/whole_pixels.h"

#include <windowsx.h>

#include <algorithm>

namespace qz::win32 {

namespace {

Pixel FromColorRef(COLORREF color) {
    return Rgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

RECT MainWindow::AreaDesignRect() {
    const qz::Place area = ChartAreaPlace();
    const qz::Place& box = ControlOf(ControlId::GroupBox5).place;
    const int left = box.x + area.x;
    const int top = box.y + area.y;
    return RECT{left, top, left + area.width, top + area.height};
}

void MainWindow::ShowImage(ControlId image) {
    InvalidateImages();
    if (image == ControlId::imgP) {
        chartReadout_.clear();
        NotifyDescriptionChanged(area_);
    }
}

void MainWindow::InvalidateImages() {
    InvalidateRect(area_, nullptr, FALSE);
    for (const ControlId label : {ControlId::Label1, ControlId::Label8, ControlId::lbldiamax}) {
        InvalidateRect(Hwnd(label), nullptr, FALSE);
    }
}

std::vector<std::uint32_t> MainWindow::ComposeArea(bool marksOnly, SIZE& size) const {
    // The room's one picture of the area, at design size, transparent where nothing lies.
    const Raster composed = logic_.ComposedChartArea(
        kTransparent, marksOnly ? ChartLayers::MarksOnly : ChartLayers::All);
    const std::vector<Pixel> design(
        composed.Data(),
        composed.Data() + static_cast<std::ptrdiff_t>(composed.Width()) * composed.Height());
    const RECT area = AreaDesignRect();
    const RECT shown = ScaledRect(area, dpi_);
    size = SIZE{shown.right - shown.left, shown.bottom - shown.top};
    std::vector<Pixel> screen = WholePixelScaled(design, composed.Width(), composed.Height(),
                                                 size.cx, size.cy, PixelScale{dpi_, kDesignDpi});
    // The marks (the only black of the area) lie on the face: in a colour that stands out on
    // it, so that a dark high-contrast face does not swallow them.
    const Pixel face = FromColorRef(GetSysColor(COLOR_BTNFACE));
    const Pixel mark = MarkColourOn(face);
    for (Pixel& pixel : screen) {
        if (pixel == kTransparent) {
            pixel = marksOnly ? kTransparent : face;
        } else if (SameColor(pixel, kBlack)) {
            pixel = mark;
        }
    }
    return screen;
}

void MainWindow::PaintArea(HDC dc) {
    SIZE size{};
    const std::vector<Pixel> pixels = ComposeArea(false, size);
    if (size.cx <= 0 || size.cy <= 0) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy; // rows from the top, as the rasters keep them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Already at screen size: copied one to one, never blended.
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(size.cx), static_cast<DWORD>(size.cy), 0, 0, 0,
                      static_cast<UINT>(size.cy), pixels.data(), &info, DIB_RGB_COLORS);
}

LRESULT MainWindow::ChartMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer in design pixels of the area, and over which image it is: the strips lie
    // over the chart's column 0 and bottom row.
    const auto designAt = [this](LPARAM at) {
        return POINT{DesignPixel(GET_X_LPARAM(at), dpi_), DesignPixel(GET_Y_LPARAM(at), dpi_)};
    };
    const auto overChart = [](POINT p) { return ImageInChartArea(p.x, p.y) == ControlId::imgP; };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(area, &paint);
        RunHandler(window_, column_, [&] { PaintArea(dc); });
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
            const qz::Place chart = InChartArea(ControlId::imgP);
            RunHandler(window_, column_, [&] {
                logic_.PointerMoved(p.x - chart.x, p.y - chart.y);
                if (!logic_.State().distribution.empty()) {
                    chartReadout_ = Utf8(WindowText(Hwnd(ControlId::lblP)));
                    NotifyDescriptionChanged(area_);
                }
            });
        }
        return 0;
    }
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
            if (const LRESULT object = AccessibleObject(area, ControlId::imgP, wParam, lParam);
                object != 0) {
                return object;
            }
        }
        return DefWindowProcW(area, message, wParam, lParam);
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
    // The strips lie over the labels beside the chart: their marks are drawn here too, the
    // same screen pixels as in the area.
    SIZE size{};
    const std::vector<Pixel> marks = ComposeArea(true, size);
    RECT label{};
    GetWindowRect(item.hwndItem, &label);
    RECT area{};
    GetWindowRect(area_, &area);
    for (int y = std::max(label.top, area.top); y < std::min(label.bottom, area.bottom); ++y) {
        for (int x = std::max(label.left, area.left); x < std::min(label.right, area.right); ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(size.cx) +
                static_cast<std::size_t>(x - area.left);
            if (x - area.left >= size.cx || y - area.top >= size.cy || marks[at] == kTransparent) {
                continue;
            }
            const Pixel pixel = marks[at];
            SetPixelV(dc, x - label.left, y - label.top,
                      RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        }
    }
}

std::string MainWindow::ChartDescription() const {
    const std::vector<double>& table = logic_.State().distribution;
    return qz::ChartDescription(static_cast<std::int32_t>(table.size()) - 1, chartReadout_,
                                column_);
}

} // namespace qz::win32
