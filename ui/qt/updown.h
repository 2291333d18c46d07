#pragma once

#include "window/held_repeat.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace qz {

// A vertical up-down control without an edit field: the upper half steps the position up
// by 1, the lower half down; holding a half repeats the step at a steady rate. It never
// wraps and never takes the keyboard focus.
class UpDown : public QWidget {
    Q_OBJECT
public:
    enum class Direction { Next, Previous };

    // Delay before a held arrow starts repeating, then the time between two steps: those of
    // every front end (window/held_repeat.h).
    static constexpr int kRepeatDelayMs = qz::kRepeatDelayMs;
    static constexpr int kRepeatIntervalMs = qz::kRepeatIntervalMs;

    UpDown(QWidget* parent, std::int16_t minimum, std::int16_t maximum, std::int16_t position);

    std::int16_t Minimum() const { return minimum_; }
    std::int16_t Maximum() const { return maximum_; }
    std::int16_t Position() const { return position_; }
    // Kept within the range; fires no click.
    void SetPosition(int position);
    // One step as a click on an arrow makes it: nothing at the end of the range, otherwise
    // the new position and a click. Assistive technology steps through this.
    bool StepAsUser(Direction direction);

    QSize sizeHint() const override { return {11, 16}; }

signals:
    // After every change of the position, by the user or by the program.
    void moved(int position);
    // After each user step that changed the position, right after its moved().
    void clicked(qz::UpDown::Direction direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Half { None, Upper, Lower };

    Half HalfAt(QPointF pos) const;
    void Press(QMouseEvent* event);
    void Repeat();
    void Step();
    void PositionChanged();
    void StopPressing();

    std::int16_t minimum_ = 0;
    std::int16_t maximum_ = 0;
    std::int16_t position_ = 0;
    Half pressed_ = Half::None;
    bool pointerOnPressed_ = false;
    QTimer repeat_;
};

} // namespace qz
