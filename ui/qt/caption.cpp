/*
 * Sets a label's caption and sizes the label to it, moving a right-aligned label so its right edge
 * stays put.
 */
#include "ui/qt/caption.h"

#include "ui/qt/device_text.h"

#include <QLabel>

namespace qz {

void SetAutoSizedCaption(QLabel& label, const QString& text) {
    const int right = label.geometry().right();
    label.setText(text);
    FitLabelToText(label);
    if (label.alignment() & Qt::AlignRight) {
        // QRect::right() is x + width - 1, so the +1 puts the new right edge where the old one
        // was.
        label.move(right - label.width() + 1, label.y());
    }
}

} // namespace qz
