#include "ui/qt/window_type.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace qz {

namespace {

#if QT_CONFIG(xcb)
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// A utility window in a window group, but transient for no window, counts as transient for
// the whole group with window managers, which keep it above every other window of the
// program. Out of the group (WM_HINTS without its group, no client leader) it stands alone.
void LeaveWindowGroup(xcb_connection_t* connection, xcb_window_t window) {
    constexpr std::uint32_t kWindowGroupHint = 1u << 6;
    constexpr std::uint32_t kGroupField = 8;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kGroupField + 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            std::array<std::uint32_t, kGroupField + 1> hints{};
            const auto count = std::min<std::size_t>(
                hints.size(), static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4);
            std::copy(value, value + count, hints.begin());
            hints[0] &= ~kWindowGroupHint;
            hints[kGroupField] = 0;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                                XCB_ATOM_WM_HINTS, 32, static_cast<std::uint32_t>(count),
                                hints.data());
        }
        std::free(reply);
    }
    const xcb_atom_t leader = Atom(connection, "WM_CLIENT_LEADER");
    if (leader != XCB_ATOM_NONE) {
        xcb_delete_property(connection, window, leader);
    }
}

// Sets _NET_WM_WINDOW_TYPE before the window is mapped, when the window manager reads it.
void MarkUtility(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const std::array<xcb_atom_t, 2> types{Atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY"),
                                          Atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL")};
    const xcb_atom_t property = Atom(connection, "_NET_WM_WINDOW_TYPE");
    if (property == XCB_ATOM_NONE || types[0] == XCB_ATOM_NONE) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(types.size()), types.data());
    LeaveWindowGroup(connection, id);
}
#endif

class ToolLook : public QObject {
public:
    explicit ToolLook(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
#if QT_CONFIG(xcb)
        // The native window exists by now and is mapped only after this event.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            MarkUtility(*static_cast<QWidget*>(watched));
        }
#else
        (void)watched;
        (void)event;
#endif
        return false;
    }
};

} // namespace

void LookLikeToolWindow(QWidget& window) {
    new ToolLook(window);
}

} // namespace qz
