// The main window created from the control table: its menu, its native controls in the
// stacking the layout asks for, their places at the monitor's scale, and the events they
// pass on to the window's logic.
#include "ui/win32/main_window.h"

#include "platform/locale.h"
#include "texts/texts.h"
#include "ui/win32/accessible.h"
#include "ui/win32/error_box.h"
#include "ui/win32/text_conversion.h"
#include "window/held_repeat.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

namespace qz::win32 {

namespace {

// The up-down's window knows its MainWindow by this property.
constexpr const wchar_t* kOwnerProperty = L"qz.MainWindow";
// The held arrow's timer on an up-down; the control's own timers are 1 to 3.
constexpr UINT_PTR kRepeatTimer = 0x5157;

// The enum's values serve as positions in controls_ and controlProcs_.
std::size_t Index(ControlId id) {
    return static_cast<std::size_t>(id);
}

// Installed on each up-down by CreateControls. It finds its MainWindow through the window property
// and its table index from the dialog ID less kControlIdBase. Without a property, or with an ID
// outside the table, the message goes to DefWindowProcW.
LRESULT CALLBACK UpDownProc(HWND upDown, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* main = static_cast<MainWindow*>(GetPropW(upDown, kOwnerProperty));
    const int index = GetDlgCtrlID(upDown) - kControlIdBase;
    LRESULT result = 0;
    if (main != nullptr && index >= 0 && index < static_cast<int>(kMainControlCount) &&
        main->UpDownMessage(static_cast<ControlId>(index), message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcW(upDown, message, wParam, lParam);
}

} // namespace

// Returns the control's design rectangle in the main window's client coordinates. A control inside
// a group box is placed relative to it, so the parent's offset is added, for one level only.
// Parent at 10,20 and control at 5,8 sized 30 by 12 gives 15,28,45,40.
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

// Each edge is scaled on its own, so two controls that share an edge in design still share it
// after scaling.
RECT ScaledRect(const RECT& design, int dpi) {
    return RECT{Scaled(design.left, dpi), Scaled(design.top, dpi), Scaled(design.right, dpi),
                Scaled(design.bottom, dpi)};
}

// With a null window the system DPI is used. A zero result from the API falls back to kDesignDpi,
// so callers never scale by zero.
int DpiOf(HWND window) {
    const UINT dpi = window != nullptr ? GetDpiForWindow(window) : GetDpiForSystem();
    return dpi > 0 ? static_cast<int>(dpi) : kDesignDpi;
}

// Grows the client rectangle by the caption, the borders and, when menu is true, the menu bar at
// the given DPI, and returns the outer size.
SIZE FrameSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, bool menu, int dpi) {
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectExForDpi(&frame, style, menu ? TRUE : FALSE, exStyle, static_cast<UINT>(dpi));
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// The work area excludes the taskbar. PlaceWindow gets the designed point and the frame size and
// returns a point for that area; without monitor information the designed point is used unchanged.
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

// Releases first, so a DPI change frees the fonts of the old scale. Each of the three roles is
// stored at its own value's position in fonts_.
void Fonts::Create(int dpi) {
    Release();
    for (const FontRole role : {FontRole::Window, FontRole::Bold, FontRole::InfoTitle}) {
        const FontStyle style = FontOf(role);
        // A negative height is the character height without the internal leading.
        fonts_[static_cast<std::size_t>(role)] = CreateFontW(
            -Scaled(style.pixelHeight, dpi), 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE,
            FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
            DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    }
}

// Each handle is nulled after deletion, so a second call, or one before Create, deletes nothing.
void Fonts::Release() {
    for (HFONT& font : fonts_) {
        if (font != nullptr) {
            DeleteObject(font);
            font = nullptr;
        }
    }
}

// The decimal separator is set before CreateWindowExW, which sends WM_CREATE and builds the
// controls before it returns. The size uses the system DPI because no window exists yet. If
// WM_CREATE fails with -1, CreateWindowExW returns null and the throw below follows.
void MainWindow::Create() {
    dpi_ = DpiOf(nullptr);
    logic_.SetDecimalSeparator(platform::LocaleDecimalSeparator());
    const SIZE frame =
        FrameSize(Scaled(kMainWindow.clientWidth, dpi_), Scaled(kMainWindow.clientHeight, dpi_),
                  kMainStyle, kMainExStyle, true, dpi_);
    window_ =
        CreateWindowExW(kMainExStyle, kMainClass, Wide(kMainWindow.caption.Shown(column_)).c_str(),
                        kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy, nullptr,
                        CreateMainMenu(), instance_, this);
    if (window_ == nullptr) {
        throw std::runtime_error(std::string(Text(TextId::WindowFailed, column_)));
    }
}

// Keeps the size set at creation and moves only the position; SWP_NOSIZE makes the 0,0 size
// ignored.
void MainWindow::Place() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    const POINT place =
        Placed(kMainWindow, SIZE{frame.right - frame.left, frame.bottom - frame.top}, dpi_);
    SetWindowPos(window_, nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The menu table is flat. An isMenu entry opens a new popup on the bar, and the entries after it
// go into that popup. Entries before the first popup are dropped, and a command's ID is
// kMenuIdBase plus its table index, which WM_COMMAND maps back.
HMENU MainWindow::CreateMainMenu() {
    HMENU bar = CreateMenu();
    HMENU menu = nullptr;
    for (std::size_t i = 0; i < kMainMenu.size(); ++i) {
        const MenuEntry& entry = kMainMenu[i];
        if (entry.isMenu) {
            menu = CreatePopupMenu();
            AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu),
                        Wide(entry.caption.Shown(column_)).c_str());
        } else if (menu != nullptr) {
            AppendMenuW(menu, MF_STRING, kMenuIdBase + i,
                        Wide(entry.caption.Shown(column_)).c_str());
        }
    }
    return bar;
}

// Each control's ID is kControlIdBase plus its ControlId. UpDownProc, WM_COMMAND and WM_VSCROLL
// subtract that base to find the table entry. Image entries get no window, so their Hwnd stays
// null and Layout skips them.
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
        HWND created = CreateWindowExW(0, className, Wide(control.caption.Shown(column_)).c_str(),
                                       style, 0, 0, 0, 0, window_, id, instance_, nullptr);
        if (created == nullptr) {
            throw std::runtime_error(std::string(Text(TextId::ControlFailed, column_)));
        }
        controls_[Index(control.id)] = created;
        if (control.kind == ControlKind::UpDown) {
            SendMessageW(created, UDM_SETRANGE32, static_cast<WPARAM>(control.range.minimum),
                         static_cast<LPARAM>(control.range.maximum));
            SendMessageW(created, UDM_SETPOS32, 0, static_cast<LPARAM>(control.range.start));
            // The property is set before the subclass, so UpDownProc finds its owner from the
            // first message it receives; the replaced procedure is kept for forwarding.
            SetPropW(created, kOwnerProperty, this);
            controlProcs_[Index(control.id)] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(created, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UpDownProc)));
        }
    }
    // Created after the controls with the MainWindow as its creation parameter; its place comes
    // from AreaDesignRect in Layout.
    area_ = CreateWindowExW(0, kChartClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                            0, window_, nullptr, instance_, this);
    // Stacking, top first: the up-downs and buttons, which lie above the labels of their
    // group box; the labels, over the chart area (they draw the marks that lie over them);
    // the area; the group boxes, which only draw their frames. A child window is created
    // below its siblings, so without this the labels would cover the up-downs' right edges.
    const auto put = [](HWND hwnd, HWND after) {
        SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    // Each call to HWND_BOTTOM goes below all siblings, so after this loop the group boxes lie
    // below the area.
    put(area_, HWND_BOTTOM);
    for (const Control& control : kMainControls) {
        if (control.kind == ControlKind::GroupBox) {
            put(Hwnd(control.id), HWND_BOTTOM);
        }
    }
    // In reverse, so that the buttons keep their tab order (btncalc before btndraw).
    for (auto it = kMainControls.rbegin(); it != kMainControls.rend(); ++it) {
        if (it->kind == ControlKind::UpDown || it->kind == ControlKind::Button) {
            put(Hwnd(it->id), HWND_TOP);
        }
    }
    Layout();
}

// Sends the current fonts again, whose handles change with each DPI change, and moves every
// control without a repaint. Labels are then fitted to their text, and one InvalidateRect repaints
// the whole window.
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

// The failure flag that UDM_GETPOS32 writes is not read; the position is cut to 16 bits.
std::int16_t MainWindow::ControlPosition(ControlId upDown) const {
    BOOL failed = FALSE;
    return static_cast<std::int16_t>(
        SendMessageW(Hwnd(upDown), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
}

// Compares the position read back before and after, so setting the same value raises no
// value-changed event.
void MainWindow::SetPosition(ControlId upDown, std::int16_t position) {
    const std::int16_t before = ControlPosition(upDown);
    SendMessageW(Hwnd(upDown), UDM_SETPOS32, 0, position);
    if (ControlPosition(upDown) != before) {
        NotifyValueChanged(Hwnd(upDown));
    }
}

// An unchanged text returns early, which saves the measuring and the two repaints of AutoSize.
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
    // The height is never below the font's line height, so a label with an empty text still keeps
    // one line.
    const int height = std::max<int>(extent.bottom - extent.top, metrics.tmHeight);
    const RECT place = ScaledRect(ClientRect(id), dpi_);
    // Right-aligned: with a design right edge of 200 and a text width of 50, the label starts at
    // 150.
    const int left = control.alignment == Alignment::Right ? place.right - width : place.left;
    RECT before{};
    GetWindowRect(label, &before);
    // Turns the old screen rectangle into the main window's client coordinates; the two POINTs are
    // its corners.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&before), 2);
    MoveWindow(label, left, place.top, width, height, FALSE);
    // The old place shows the background again, the new one the text.
    InvalidateRect(window_, &before, TRUE);
    InvalidateRect(label, nullptr, TRUE);
}

// A step the user made; only one that changed the position the logic keeps counts.
void MainWindow::UpDownScrolled(ControlId upDown) {
    // UpDownMoved reports whether the position differs from the one the logic holds; an unchanged
    // one raises no event and no click.
    if (!logic_.UpDownMoved(upDown, ControlPosition(upDown))) {
        return;
    }
    NotifyValueChanged(Hwnd(upDown));
    logic_.UpDownClicked(upDown);
}

// Makes one step of a held arrow while the pointer still lies on it. The upper half of the control
// is the up arrow for a step of +1, and the lower half the down arrow for -1.
void MainWindow::RepeatStep(ControlId upDown) {
    HWND control = Hwnd(upDown);
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(control, &pointer);
    RECT box{};
    GetClientRect(control, &box);
    const int middle = (box.bottom - box.top) / 2;
    const bool onArrow = pointer.x >= box.left && pointer.x < box.right &&
                         (heldStep_ > 0 ? pointer.y >= box.top && pointer.y < middle
                                        : pointer.y >= middle && pointer.y < box.bottom);
    if (!onArrow) {
        return; // the pointer left the arrow: no step until it comes back
    }
    const UpDownRange& range = ControlOf(upDown).range;
    // The sum is clamped to the table's range. At the maximum of 10 with a step of +1 the position
    // stays 10, and UpDownScrolled then finds no change.
    const int next =
        std::clamp(ControlPosition(upDown) + heldStep_, int{range.minimum}, int{range.maximum});
    SendMessageW(control, UDM_SETPOS32, 0, next);
    UpDownScrolled(upDown);
}

// Returns false only once the subclass is gone. Otherwise every message is handled, either here or
// by forwarding it to the control's own procedure.
bool MainWindow::UpDownMessage(ControlId upDown, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT& result) {
    HWND control = Hwnd(upDown);
    const WNDPROC base = controlProcs_[Index(upDown)];
    if (base == nullptr) {
        return false;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The control makes the first step and shows the arrow pressed; the repeat is ours.
        result = CallWindowProcW(base, control, message, wParam, lParam);
        RECT box{};
        GetClientRect(control, &box);
        // The direction comes from the click's half. With a height of 20, y 7 gives +1 and y 10
        // gives -1.
        heldStep_ = GET_Y_LPARAM(lParam) < (box.bottom - box.top) / 2 ? 1 : -1;
        heldUpDown_ = upDown;
        // The rate every front end shares: the first step at once (the control's), the next
        // after the delay, then one each interval.
        SetTimer(control, kRepeatTimer, static_cast<UINT>(kRepeatDelayMs), nullptr);
        return true;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            if (heldUpDown_ == upDown && heldStep_ != 0) {
                // SetTimer on the same ID replaces the delay with the interval, so each later tick
                // makes one step.
                SetTimer(control, kRepeatTimer, static_cast<UINT>(kRepeatIntervalMs), nullptr);
                RunHandler(window_, column_, [&] { RepeatStep(upDown); });
            } else {
                // A tick for another up-down, or after the release, stops this timer.
                KillTimer(control, kRepeatTimer);
            }
        }
        // The control's own repeat, with its faster rate, never runs.
        result = 0;
        return true;
    case WM_LBUTTONUP:
    // The capture can be lost without a button-up; both end the repeat. The message still reaches
    // the control below, so the arrow no longer shows pressed.
    case WM_CAPTURECHANGED:
        KillTimer(control, kRepeatTimer);
        heldStep_ = 0;
        heldUpDown_ = ControlId::Client;
        break;
    case WM_GETOBJECT:
        // Only the client object is replaced; when AccessibleObject returns 0 the control answers
        // itself.
        if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
            if (const LRESULT object = AccessibleObject(control, upDown, wParam, lParam);
                object != 0) {
                result = object;
                return true;
            }
        }
        break;
    // The last message of the control: the property and the original procedure are restored before
    // it runs, so nothing reaches this MainWindow afterwards.
    case WM_NCDESTROY:
        RemovePropW(control, kOwnerProperty);
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        controlProcs_[Index(upDown)] = nullptr;
        result = CallWindowProcW(base, control, message, wParam, lParam);
        return true;
    default:
        break;
    }
    result = CallWindowProcW(base, control, message, wParam, lParam);
    return true;
}

void MainWindow::FocusButton(ControlId button) {
    // Focus moves only while the main window is active, so another window keeps its focus; a
    // disabled button cannot take it.
    if (GetActiveWindow() == window_ && IsWindowEnabled(Hwnd(button))) {
        SetFocus(Hwnd(button));
    }
}

bool MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_CREATE:
        try {
            CreateControls();
            result = 0;
        } catch (...) {
            // The window is not yet usable as an owner. A result of -1 destroys it and makes
            // CreateWindowExW return null.
            ShowError(nullptr, std::current_exception(), column_);
            result = -1;
        }
        return true;
    case WM_SHOWWINDOW:
        // Shown by the program, before the window is drawn.
        if (wParam != FALSE && lParam == 0) {
            RunHandler(window_, column_, [this] { logic_.FormShow(); });
        }
        return false;
    case WM_ACTIVATE:
        // Only the two buttons are remembered; focus on any other control is not restored.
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
        // Handled without DefWindowProcW, which would otherwise set the focus to the frame window
        // itself.
        result = 0;
        return true;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // A menu command has no control handle and a zero notification code; the index is checked
        // against the table.
        if (lParam == 0 && HIWORD(wParam) == 0) {
            const int item = id - static_cast<int>(kMenuIdBase);
            if (item >= 0 && item < static_cast<int>(kMainMenu.size())) {
                RunHandler(window_, column_, [this, item] {
                    logic_.MenuChosen(kMainMenu[static_cast<std::size_t>(item)].id);
                });
            }
        } else if (HIWORD(wParam) == BN_CLICKED) {
            const int index = id - kControlIdBase;
            if (index >= 0 && index < static_cast<int>(kMainControlCount) &&
                kMainControls[static_cast<std::size_t>(index)].kind == ControlKind::Button) {
                RunHandler(window_, column_,
                           [this, index] { logic_.ButtonClicked(static_cast<ControlId>(index)); });
            }
        }
        result = 0;
        return true;
    }
    case WM_VSCROLL:
        // After each change an up-down sends SB_THUMBPOSITION to its parent, with its own handle
        // in lParam.
        if (LOWORD(wParam) == SB_THUMBPOSITION && lParam != 0) {
            const int index = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) - kControlIdBase;
            if (index >= 0 && index < static_cast<int>(kMainControlCount) &&
                kMainControls[static_cast<std::size_t>(index)].kind == ControlKind::UpDown) {
                RunHandler(window_, column_,
                           [this, index] { UpDownScrolled(static_cast<ControlId>(index)); });
            }
        }
        result = 0;
        return true;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // The item is referenced by the lambda; it stays valid because RunHandler runs it before
        // the message returns.
        RunHandler(window_, column_, [&] { DrawLabel(item); });
        result = TRUE;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        // face_ is a system colour brush, refreshed on WM_SYSCOLORCHANGE and never deleted.
        result = reinterpret_cast<LRESULT>(face_);
        return true;
    case WM_SYSCOLORCHANGE:
        // Another scheme (high contrast on or off): the face and the marks take its colours.
        face_ = GetSysColorBrush(COLOR_BTNFACE);
        InvalidateRect(window_, nullptr, TRUE);
        InvalidateImages();
        return false;
    case WM_SETTINGCHANGE:
        // A new decimal separator counts for the texts made from now on.
        if (lParam != 0 && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"intl") {
            logic_.SetDecimalSeparator(platform::LocaleDecimalSeparator());
        }
        if (wParam == SPI_SETHIGHCONTRAST) {
            InvalidateRect(window_, nullptr, TRUE);
            InvalidateImages();
        }
        return false;
    case WM_DPICHANGED: {
        // Fonts and places follow the new DPI before the window takes the size the system
        // suggests.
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
        // The info window has no owner, so it does not go with the main window; it is destroyed
        // here, and the quit message ends the message loop.
        if (info_ != nullptr) {
            DestroyWindow(info_);
            info_ = nullptr;
        }
        PostQuitMessage(0);
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace qz::win32
