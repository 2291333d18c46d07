#pragma once

class QWidget;

namespace qz {

// Marks a normal top-level window as a utility window for X11 window managers, which then
// give it a tool window's frame. Qt's own tool windows are always transient for some other
// window, which keeps them above it; this one stays independent. Elsewhere nothing changes.
void LookLikeToolWindow(QWidget& window);

} // namespace qz
