// The program's start and its message loop: the window classes, the two windows, and the
// loop with the keys the dialog manager handles.
#include "ui/win32/program.h"

#include "texts/texts.h"
#include "ui/win32/dialogs.h"
#include "ui/win32/error_box.h"
#include "ui/win32/main_window.h"

#include <commctrl.h>

#include <cwchar>
#include <stdexcept>

namespace qz::win32 {

namespace {

// The main window's handle while the loop runs, read by ReturnOnButton and the loop's dialog-key
// step; null before the window exists and after the loop ends.
HWND gMainWindow = nullptr;

// Routes the main window's messages to its MainWindow. The pointer arrives as the creation
// parameter with WM_NCCREATE, is kept in the window's user data, and the object learns its handle;
// a message sent earlier finds no pointer and goes to the default procedure, as does every message
// OnMessage declines.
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

// The chart area's counterpart of MainProc: it stores the same creation pointer but does not
// attach it, and once stored every message goes to ChartMessage instead of the default procedure.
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

// The info and chart classes start as copies of the main class. The chart has no background brush
// or icon, so the system does not erase it before it paints. A failed registration throws, which
// RunProgram reports.
void RegisterClasses(HINSTANCE instance, Column column) {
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
        throw std::runtime_error(std::string(Text(TextId::WindowClassesFailed, column)));
    }
}

// Space on a focused button clicks it by itself; Return does the same here.
bool ReturnOnButton(const MSG& message) {
    // Only a key press of Return on a button that is a direct child of the main window is taken;
    // it is consumed here, before IsDialogMessageW sees it.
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

// Order matters: the classes exist before the window is created, gMainWindow is set only once the
// handle exists, and the info window and placement follow. Any exception during setup shows the
// error box without an owner and ends with 1.
int RunProgram(HINSTANCE instance) {
    // Released by the system when the process ends, however it ends.
    CreateMutexW(nullptr, FALSE, kRunningMutex);
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    // The catalog's one column; a user's choice of another would be taken here.
    const Column column = kFirstColumn;
    static MainWindow main(instance, column);
    try {
        RegisterClasses(instance, column);
        main.Create();
        gMainWindow = main.Handle();
        main.SetInfoWindow(CreateInfoWindow(instance, column));
        main.Place();
        ShowWindow(main.Handle(), SW_SHOW);
        UpdateWindow(main.Handle());
    } catch (...) {
        ShowError(nullptr, std::current_exception(), column);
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
