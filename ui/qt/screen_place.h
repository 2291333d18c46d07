#pragma once

#include <QPoint>

class QWidget;

namespace qz {

// Puts a top-level window at its designed outer top-left corner where its whole frame fits
// in the available geometry of the screen there, else moves it just enough
// (window/placement.h). Placed when it is shown, and once more when the window manager has
// framed it and the frame's size is known; a place the user chose later stays.
void KeepOnScreen(QWidget& window, QPoint designed);

} // namespace qz
