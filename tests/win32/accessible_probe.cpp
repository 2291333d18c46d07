// What assistive technology reads of a running pQZ.exe, asked the standard way
// (AccessibleObjectFromWindow): for each up-down and the chart one line
// "name<TAB>accessible name<TAB>role<TAB>value<TAB>description", UTF-8. Exits 1 when the
// main window is not there, 2 when an object cannot be had.
#include "window/controls.h"

#include "platform/windows/windows_api.h"

#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

// A control's window id is this base plus its ControlId value, so a control whose value is 3 is
// looked up with GetDlgItem under id 103.
constexpr int kControlIdBase = 100; // as ui/win32/main_window.h numbers the controls
// Spelled out: MinGW's import library gives IID_IAccessible as a thunk of oleacc.dll.
constexpr GUID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string Utf8(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    // With a length of -1 the returned size counts the terminating null, so the buffer has room
    // for it and the resize below drops it again.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // When the size query gives 0, a one-byte buffer is made instead, so the later resize leaves
    // an empty string rather than going below zero.
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

// Calls the given IAccessible getter on the object itself (CHILDID_SELF) and gives its text as
// UTF-8, freeing the BSTR once it is converted.
std::string Read(IAccessible* object,
                 HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    // A call that succeeds but hands back no string, as for a property the object does not have,
    // also prints "-", so no tab-separated column is ever empty.
    if (FAILED((object->*get)(self, &text)) || text == nullptr) {
        return "-";
    }
    std::string utf8 = Utf8(text);
    SysFreeString(text);
    return utf8;
}

bool Print(const char* name, HWND window) {
    IAccessible* object = nullptr;
    // A missing window takes the same "no object" path as a failed lookup; E_INVALIDARG marks it
    // in the printed code. OBJID_CLIENT asks for the object of the window's client area.
    const HRESULT found =
        window == nullptr
            ? E_INVALIDARG
            : AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                         reinterpret_cast<void**>(&object));
    if (FAILED(found) || object == nullptr) {
        std::printf("%s\tno object (%08lx)\n", name, static_cast<unsigned long>(found));
        return false;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    // Stays -1 when the role call fails or the role comes back as something other than a number.
    long roleNumber = -1;
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) {
        roleNumber = role.lVal;
    }
    std::printf("%s\t%s\t%ld\t%s\t%s\n", name, Read(object, &IAccessible::get_accName).c_str(),
                roleNumber, Read(object, &IAccessible::get_accValue).c_str(),
                Read(object, &IAccessible::get_accDescription).c_str());
    // Released only after all three Read calls, which use the object.
    object->Release();
    return true;
}

} // namespace

int main() {
    CoInitialize(nullptr);
    HWND main = FindWindowW(L"TfrmQZ", nullptr);
    if (main == nullptr) {
        std::printf("no main window\n");
        return 1;
    }
    bool all = true;
    for (const qz::Control& control : qz::kMainControls) {
        if (control.kind == qz::ControlKind::UpDown) {
            const std::string name(control.name);
            // Print comes before "&& all" so it still runs, and prints its line, for every up-down
            // after one has failed.
            all = Print(name.c_str(),
                        GetDlgItem(main, kControlIdBase + static_cast<int>(control.id))) &&
                  all;
        }
    }
    // The chart is the main window's child of window class QzChartArea, printed under the name
    // imgP.
    all = Print("imgP", FindWindowExW(main, nullptr, L"QzChartArea", nullptr)) && all;
    std::fflush(stdout);
    CoUninitialize();
    // Exit 2 when at least one object was missing, though every line was still printed.
    return all ? 0 : 2;
}
