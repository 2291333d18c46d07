// The dialogs of the main window: the export's save dialog and the info window.
#include "ui/win32/dialogs.h"

#include "platform/file_output.h"
#include "texts/texts.h"
#include "ui/win32/main_window.h"
#include "ui/win32/text_conversion.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <string>

namespace qz::win32 {

namespace {

// The save dialog's library, loaded on the first export: it brings the shell's libraries with
// it, which would cost every start their loading.
struct SaveDialogLibrary {
    using GetSaveFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
    using ExtendedErrorFunction = DWORD(WINAPI*)();
    // Both pointers stay null when the library or either export cannot be found; SaveDialog checks
    // them before any caller uses them.
    GetSaveFileNameFunction getSaveFileName = nullptr;
    ExtendedErrorFunction extendedError = nullptr;
};

// Loads the library on the first call, inside a function-local static whose initialiser runs only
// once. A failed load is never retried, so every later call throws the missing-dialog error again,
// in the column given to that call.
const SaveDialogLibrary& SaveDialog(Column column) {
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
    // Both pointers are checked on each call, so SaveExport can call through either of them
    // without a null test of its own.
    if (library.getSaveFileName == nullptr || library.extendedError == nullptr) {
        throw std::runtime_error(std::string(Text(TextId::SaveDialogMissing, column)));
    }
    return library;
}

struct InfoWindow {
    Column column = kFirstColumn; // the one CreateInfoWindow was given
    Fonts fonts;
    // Replaced by the window's own DPI after creation and by each WM_DPICHANGED; Layout scales the
    // fonts and the places by it.
    int dpi = kDesignDpi;
    // One static control per kInfoLabels entry, in the table's order; CreateInfoWindow fills the
    // array before the first Layout.
    std::array<HWND, kInfoLabels.size()> labels{};

    // Each label as large as its text at its designed place.
    void Layout(HWND window) {
        // Create releases the fonts of the previous DPI before making new ones, so a repeated
        // Layout holds only one set.
        fonts.Create(dpi);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const InfoLabel& label = kInfoLabels[i];
            const std::wstring caption = Wide(label.caption.Shown(column));
            HDC dc = GetDC(labels[i]);
            const HGDIOBJ old = SelectObject(dc, fonts.Get(label.font));
            RECT extent{0, 0, 0, 0};
            // DT_CALCRECT measures the text without drawing it. Since extent starts at 0,0, its
            // right and bottom are the text's width and height, used below as the label's size.
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &extent,
                      DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(labels[i], dc);
            SendMessageW(labels[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Get(label.font)),
                         FALSE);
            // Moved without a repaint; the single InvalidateRect after the loop repaints the
            // window once and erases what the labels left at their old places.
            MoveWindow(labels[i], Scaled(label.place.x, dpi), Scaled(label.place.y, dpi),
                       extent.right, extent.bottom, FALSE);
        }
        InvalidateRect(window, nullptr, TRUE);
    }
};

// Holds the state of one info window; InfoProc and CreateInfoWindow reach it directly, with no
// window property.
InfoWindow gInfoWindow;

} // namespace

void MainWindow::SaveExport(std::string_view bytes) {
    const SaveDialogLibrary& library = SaveDialog(column_);
    // 32768 characters, which nMaxFile passes on as the buffer's length. The previous path is
    // copied to its start so the dialog proposes it, and the zeros after it end the string.
    std::wstring file(32768, L'\0');
    std::copy(exportPath_.begin(), exportPath_.end(), file.begin());
    // Pairs of display name and pattern, each ended by a NUL, with one more NUL after the last
    // pair. For the suffix abc the string is the name, NUL, *.abc, NUL, NUL.
    const std::wstring filter = Wide(Text(kExportFilterName, column_)) + L'\0' + L"*." +
                                Wide(Text(kExportSuffix, column_)) + L'\0' + L'\0';
    const std::wstring suffix = Wide(Text(kExportSuffix, column_));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // The dialog appends this suffix when the typed name has no extension.
    dialog.lpstrDefExt = suffix.c_str();
    // No question before an existing file is replaced.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    // FALSE means either a cancel or a failure; CommDlgExtendedError tells them apart by returning
    // 0 for a cancel.
    if (!library.getSaveFileName(&dialog)) {
        if (const DWORD code = library.extendedError(); code != 0) {
            throw std::runtime_error(
                TextWith(TextId::SaveDialogFailed, std::to_string(code), column_));
        }
        return; // cancelled
    }
    // Cuts the buffer at the dialog's terminating NUL, so the kept path carries no trailing zeros.
    file.resize(std::wcslen(file.c_str()));
    // Kept also when the writing fails: the next dialog proposes it again.
    exportPath_ = file;
    // The path is passed on as UTF-8; the lambda writes the whole export in one call.
    platform::WriteFile(Utf8(file), [&](platform::ByteOutput& out) { out.Write(bytes); });
}

// Does nothing while no info window exists. Otherwise it shows the window and brings it in front,
// since the two top-level windows have no owner relation.
void MainWindow::ShowInfoWindow() {
    if (info_ == nullptr) {
        return;
    }
    ShowWindow(info_, SW_SHOW);
    SetForegroundWindow(info_);
    BringWindowToTop(info_);
}

LRESULT CALLBACK InfoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE); // it is not the main window: closing only hides it
        return 0;
    // The labels paint on the button-face colour; the brush from GetSysColorBrush belongs to the
    // system and is never deleted.
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DPICHANGED: {
        // HIWORD carries the new vertical DPI, and LOWORD the same value for the horizontal.
        gInfoWindow.dpi = HIWORD(wParam);
        gInfoWindow.Layout(window);
        // lParam points to the size and place the system suggests for the new DPI; the window
        // takes them after its labels are laid out again.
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

HWND CreateInfoWindow(HINSTANCE instance, Column column) {
    gInfoWindow.column = column;
    // The window does not exist yet, so its size comes from the system DPI; the window's own DPI
    // is read right after creation.
    const int dpi = DpiOf(nullptr);
    const SIZE frame =
        FrameSize(Scaled(kInfoWindow.clientWidth, dpi), Scaled(kInfoWindow.clientHeight, dpi),
                  kInfoStyle, kInfoExStyle, false, dpi);
    // The designed place is moved, when needed, so that the frame fits the work area of the
    // nearest monitor.
    const POINT place = Placed(kInfoWindow, frame, dpi);
    // No owner: the two windows are independent top-level windows.
    HWND window = CreateWindowExW(
        kInfoExStyle, kInfoClass, Wide(kInfoWindow.caption.Shown(column)).c_str(), kInfoStyle,
        place.x, place.y, frame.cx, frame.cy, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        throw std::runtime_error(std::string(Text(TextId::InfoWindowFailed, column)));
    }
    gInfoWindow.dpi = DpiOf(window);
    // Each label starts at size 0 at 0,0; Layout then gives it its measured size and its scaled
    // place.
    for (std::size_t i = 0; i < kInfoLabels.size(); ++i) {
        gInfoWindow.labels[i] =
            CreateWindowExW(0, L"STATIC", Wide(kInfoLabels[i].caption.Shown(column)).c_str(),
                            WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, window,
                            nullptr, instance, nullptr);
    }
    gInfoWindow.Layout(window);
    return window;
}

} // namespace qz::win32
