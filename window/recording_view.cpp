/*
 * Seeds the view's captions and button states from the main controls' table for one column.
 */
#include "window/recording_view.h"

namespace qz {

RecordingView::RecordingView(Column column) {
    for (const Control& control : kMainControls) {
        // Controls without a caption get no entry in captions.
        if (!control.caption.Empty()) {
            captions[control.id] = control.caption.Shown(column);
        }
        if (control.kind == ControlKind::Button) {
            enabled[control.id] = true;
        }
    }
}

} // namespace qz
