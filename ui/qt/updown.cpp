/*
 * UpDown is a two-arrow spin widget holding a 16-bit position kept within its range. A left press
 * on either half steps it by one at once, and a repeating timer keeps stepping while the button is
 * held. Every change goes through PositionChanged, which repaints, emits moved and tells screen
 * readers. Only user steps also emit clicked, with the direction. The fields pressed_ and
 * pointerOnPressed_ drive both the stepping and the sunken drawing.
 */
#include "ui/qt/updown.h"

#include "ui/qt/accessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace qz {

// The start position is clamped into the range, so minimum 1, maximum 6 and position 9 start at 6;
// std::clamp needs minimum not above maximum.
UpDown::UpDown(QWidget* parent, std::int16_t minimum, std::int16_t maximum, std::int16_t position)
    : QWidget(parent), minimum_(minimum), maximum_(maximum),
      position_(std::clamp(position, minimum, maximum)) {
    setFocusPolicy(Qt::NoFocus);
    InstallAccessibleInterfaces();
    resize(sizeHint());
    repeat_.setSingleShot(false);
    connect(&repeat_, &QTimer::timeout, this, &UpDown::Repeat);
}

void UpDown::SetPosition(int position) {
    // Clamped as an int before narrowing, so 40000 becomes maximum_ instead of wrapping; an
    // unchanged position emits nothing.
    const auto clamped = static_cast<std::int16_t>(std::clamp<int>(position, minimum_, maximum_));
    if (clamped != position_) {
        position_ = clamped;
        PositionChanged();
    }
}

// Screen readers and the window's logic hear of every change, by the user or by the program.
void UpDown::PositionChanged() {
    update();
    emit moved(position_);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, static_cast<int>(position_));
        QAccessible::updateAccessibility(&event);
    }
}

UpDown::Half UpDown::HalfAt(QPointF pos) const {
    if (!rect().contains(pos.toPoint())) {
        return Half::None;
    }
    // The upper arrow takes the top height() / 2 whole rows, the lower one the rest.
    const int upperRows = height() / 2;
    // With height 21, upperRows is 10: rows 0 to 9 step up, rows 10 to 20 step down.
    return pos.y() < upperRows ? Half::Upper : Half::Lower;
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    Press(event);
}

// A second click in quick succession is one more step, not a double click.
void UpDown::mouseDoubleClickEvent(QMouseEvent* event) {
    Press(event);
}

void UpDown::Press(QMouseEvent* event) {
    // A press of another button, or any press while a half is already held, is passed on
    // untouched.
    if (event->button() != Qt::LeftButton || pressed_ != Half::None) {
        event->ignore();
        return;
    }
    pressed_ = HalfAt(event->position());
    if (pressed_ == Half::None) {
        return;
    }
    pointerOnPressed_ = true;
    update();
    // The first repeat waits kRepeatDelayMs, and Repeat then switches the timer to
    // kRepeatIntervalMs.
    repeat_.start(kRepeatDelayMs);
    Step();
}

void UpDown::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ == Half::None) {
        return;
    }
    // Sliding off the pressed half raises it and pauses stepping without stopping the timer;
    // sliding back resumes both.
    const bool on = HalfAt(event->position()) == pressed_;
    if (on != pointerOnPressed_) {
        pointerOnPressed_ = on;
        update();
    }
}

void UpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        StopPressing();
    }
}

void UpDown::changeEvent(QEvent* event) {
    // Disabling mid-press stops the timer, so the control neither keeps stepping nor stays drawn
    // sunken.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        StopPressing();
    }
    QWidget::changeEvent(event);
}

void UpDown::StopPressing() {
    repeat_.stop();
    if (pressed_ != Half::None) {
        pressed_ = Half::None;
        update();
    }
}

// The same interval after the first repeat: the step never accelerates.
void UpDown::Repeat() {
    repeat_.setInterval(kRepeatIntervalMs);
    if (pointerOnPressed_) {
        Step();
    }
}

void UpDown::Step() {
    StepAsUser(pressed_ == Half::Upper ? Direction::Next : Direction::Previous);
}

bool UpDown::StepAsUser(Direction direction) {
    const int next = position_ + (direction == Direction::Next ? 1 : -1);
    // At a limit nothing changes and neither signal fires, e.g. a step up from 6 with maximum 6.
    if (next < minimum_ || next > maximum_) {
        return false;
    }
    position_ = static_cast<std::int16_t>(next);
    PositionChanged();
    emit clicked(direction);
    return true;
}

void UpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The same split as HalfAt, so the drawn halves match the hit test.
    const int upperHeight = height() / 2;
    const QRect halves[] = {QRect(0, 0, width(), upperHeight),
                            QRect(0, upperHeight, width(), height() - upperHeight)};
    const QColor arrow =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    for (int i = 0; i < 2; ++i) {
        const QRect& r = halves[i];
        const bool sunken = pointerOnPressed_ && pressed_ == (i == 0 ? Half::Upper : Half::Lower);
        qDrawWinButton(&painter, r, palette(), sunken, &palette().brush(QPalette::Button));
        // A 5 x 3 triangle, one pixel lower and to the right while pressed.
        const int cx = r.left() + (r.width() - 1) / 2 + (sunken ? 1 : 0);
        const int top = r.top() + (r.height() - 3) / 2 + (sunken ? 1 : 0);
        painter.setPen(arrow);
        for (int row = 0; row < 3; ++row) {
            const int half = i == 0 ? row : 2 - row;
            painter.drawLine(cx - half, top + row, cx + half, top + row);
        }
    }
}

} // namespace qz
