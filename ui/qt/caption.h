#pragma once

#include <QString>

class QLabel;

namespace qz {

// Every caption the program changes goes through here: labels size themselves to their
// text, and a right-aligned one keeps its right edge (it grows to the left).
void SetAutoSizedCaption(QLabel& label, const QString& text);

} // namespace qz
