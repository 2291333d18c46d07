#pragma once

// The controls that the system's own accessible objects know nothing of (the up-downs, the
// chart) told to assistive technology the standard way: their WM_GETOBJECT answers the
// system's accessible object of the window with the name, role, value and description set
// here. Oleacc is loaded on the first request, so a start without a screen reader never
// loads it.

#include "platform/windows/windows_api.h"

#include <functional>
#include <string>

namespace qz::win32 {

struct AccessibleTexts {
    std::wstring name;
    long role = 0; // ROLE_SYSTEM_...
    std::wstring value;
    std::wstring description;
};

// The answer to WM_GETOBJECT with OBJID_CLIENT for window; texts is asked at each query, so
// the object stays current while a client keeps it. 0 when oleacc is not there (the default
// procedure answers then).
LRESULT AnnotatedClientObject(HWND window, WPARAM wParam, std::function<AccessibleTexts()> texts);

// Tell listening clients that the window's value, or its description, changed.
void NotifyValueChanged(HWND window);
void NotifyDescriptionChanged(HWND window);

} // namespace qz::win32
