/*
 * Answers WM_GETOBJECT for a window by wrapping the system's standard client accessible object in
 * one that gives its own name, role, value and description for the window itself and passes every
 * other IAccessible and IDispatch call to the wrapped object. The oleacc and oleaut32 functions
 * are looked up once, on the first call to Oleacc, and kept in a function-local static.
 * AnnotatedClientObject returns 0 when any of them is missing, so the caller can fall back to the
 * default procedure. The texts come from a callback that is called again at each query of the
 * window itself. MainWindow::AccessibleObject chooses those texts per control, and the Notify
 * functions raise WinEvents so that clients ask again.
 */
#include "ui/win32/accessible.h"

#include "probability/number_text.h"
#include "ui/win32/main_window.h"
#include "ui/win32/text_conversion.h"
#include "window/accessible_names.h"

#include <oleacc.h>

#include <atomic>
#include <utility>

namespace qz::win32 {

namespace {

// These are compared with IsEqualGUID in QueryInterface, and kIidAccessible is also the interface
// requested from and handed to the oleacc calls.
constexpr GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// A pointer stays null when its DLL or export could not be found, and Usable requires all three to
// be present.
struct OleaccLibrary {
    using CreateStdFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    using LresultFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using AllocStringFunction = BSTR(WINAPI*)(const OLECHAR*);
    CreateStdFunction createStdAccessibleObject = nullptr;
    LresultFunction lresultFromObject = nullptr;
    AllocStringFunction sysAllocString = nullptr;

    bool Usable() const {
        return createStdAccessibleObject != nullptr && lresultFromObject != nullptr &&
               sysAllocString != nullptr;
    }
};

// A null module yields a null function, so a DLL that failed to load leaves its entries null and
// makes Usable false.
template <typename Function> Function Load(HMODULE module, const char* name) {
    // Through void (*)(), which converts to any function pointer without a warning.
    return module == nullptr ? nullptr
                             : reinterpret_cast<Function>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const OleaccLibrary& Oleacc() {
    // The lambda runs once, and C++ static initialisation is thread-safe. The modules are not
    // freed here, so the pointers stay valid once loaded.
    static const OleaccLibrary library = [] {
        OleaccLibrary loaded;
        const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        const HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
        loaded.createStdAccessibleObject =
            Load<OleaccLibrary::CreateStdFunction>(oleacc, "CreateStdAccessibleObject");
        loaded.lresultFromObject =
            Load<OleaccLibrary::LresultFunction>(oleacc, "LresultFromObject");
        loaded.sysAllocString = Load<OleaccLibrary::AllocStringFunction>(oleaut, "SysAllocString");
        return loaded;
    }();
    return library;
}

// Only a VT_I4 holding CHILDID_SELF counts as the window itself; any other variant type or child
// id goes to the inner object.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The system's accessible object of a window, with our texts for the window itself; every
// other question goes to the system's object.
class AnnotatedAccessible final : public IAccessible {
public:
    // Takes over one reference to inner, which the destructor releases. The wrapper's own count
    // starts at 1, and that reference belongs to the creator.
    AnnotatedAccessible(IAccessible* inner, std::function<AccessibleTexts()> texts)
        : inner_(inner), texts_(std::move(texts)) {}
    AnnotatedAccessible(const AnnotatedAccessible&) = delete;
    AnnotatedAccessible& operator=(const AnnotatedAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        // These three interfaces answer with the wrapper so that its overridden getters are
        // reached. Any other interface comes from the inner object, and calls made through it skip
        // the annotations.
        if (IsEqualGUID(iid, kIidUnknown) || IsEqualGUID(iid, kIidDispatch) ||
            IsEqualGUID(iid, kIidAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return inner_->QueryInterface(iid, object); // IEnumVARIANT, IOleWindow
    }
    // The count is atomic so that AddRef and Release from different threads do not lose counts.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // The destructor is private, so only the last Release can destroy the object.
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return inner_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return inner_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        return inner_->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
    }

    // IAccessible: the texts and the role of the window itself.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // texts_ is evaluated on every call, so a client that keeps the object reads current text,
        // not a copy taken at creation.
        return IsSelf(child) ? Text(texts_().name, name) : inner_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return IsSelf(child) ? Text(texts_().value, value) : inner_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return IsSelf(child) ? Text(texts_().description, description)
                             : inner_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        // A null role pointer goes to the inner object, which then reports the error itself.
        if (!IsSelf(child) || role == nullptr) {
            return inner_->get_accRole(child, role);
        }
        role->vt = VT_I4;
        role->lVal = texts_().role;
        return S_OK;
    }

    // IAccessible: the rest as the system answers it.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return inner_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return inner_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return inner_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return inner_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return inner_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return inner_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return inner_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return inner_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return inner_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return inner_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return inner_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return inner_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return inner_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return inner_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return inner_->put_accValue(child, value);
    }

private:
    // Releases the reference to the inner object that the constructor took over.
    ~AnnotatedAccessible() { inner_->Release(); }

    // An empty text gives S_FALSE with a null BSTR. For example, a spin button's description is
    // {}, so get_accDescription on the window itself returns S_FALSE. A failed allocation gives
    // E_OUTOFMEMORY. Oleacc is already loaded here because the wrapper is created only after
    // Usable passed.
    static HRESULT Text(const std::wstring& text, BSTR* out) {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (text.empty()) {
            return S_FALSE; // nothing to say
        }
        *out = Oleacc().sysAllocString(text.c_str());
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    IAccessible* inner_;
    std::function<AccessibleTexts()> texts_;
    std::atomic<ULONG> references_{1};
};

} // namespace

// Loads oleacc if needed, creates the standard client object, wraps it and marshals the wrapper
// into the LRESULT for wParam. Any failure yields 0.
LRESULT AnnotatedClientObject(HWND window, WPARAM wParam, std::function<AccessibleTexts()> texts) {
    const OleaccLibrary& library = Oleacc();
    if (!library.Usable()) {
        return 0;
    }
    void* inner = nullptr;
    // A success code with a null pointer is also treated as failure, so the wrapper never holds a
    // null inner object.
    if (FAILED(library.createStdAccessibleObject(window, OBJID_CLIENT, kIidAccessible, &inner)) ||
        inner == nullptr) {
        return 0;
    }
    auto* object = new AnnotatedAccessible(static_cast<IAccessible*>(inner), std::move(texts));
    // On success the result holds its own reference, so the creator's reference can be dropped
    // right after.
    const LRESULT result = library.lresultFromObject(kIidAccessible, wParam, object);
    object->Release(); // the result holds its own reference
    // LresultFromObject returns a negative error code on failure. That is turned into 0, the same
    // answer as an unavailable oleacc.
    return result > 0 ? result : 0;
}

void NotifyValueChanged(HWND window) {
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

// The value event is raised too because the chart's value is the same text as its description, so
// clients that only watch the value also learn of the change.
void NotifyDescriptionChanged(HWND window) {
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

// imgP gets the chart role, with the chart description as both its value and its description.
// Every other id gets the spin button role, its logic position as value, and no description.
LRESULT MainWindow::AccessibleObject(HWND control, ControlId id, WPARAM wParam, LPARAM) {
    if (id == ControlId::imgP) {
        return AnnotatedClientObject(control, wParam, [this] {
            // Computed once per query so that value and description always match.
            const std::wstring description = Wide(ChartDescription());
            return AccessibleTexts{Wide(AccessibleName(ControlId::imgP, column_)),
                                   ROLE_SYSTEM_CHART, description, description};
        });
    }
    return AnnotatedClientObject(control, wParam, [this, id] {
        // The position is read at each query, so the value follows the control without a new
        // object being created.
        return AccessibleTexts{Wide(AccessibleName(id, column_)),
                               ROLE_SYSTEM_SPINBUTTON,
                               Wide(IntegerText(logic_.Position(id))),
                               {}};
    });
}

} // namespace qz::win32
