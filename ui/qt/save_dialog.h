#pragma once

class QFileDialog;
class QSize;

namespace qz {

// The save dialog's first size: its columns (name, size, type, date) and the side bar's
// places whole, within the available size of the screen. The dialog keeps whatever size the
// user gives it later, as long as it lives.
void SizeSaveDialog(QFileDialog& dialog, const QSize& available);

} // namespace qz
