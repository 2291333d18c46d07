#include "ui/qt/screen_place.h"

#include "window/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qz {

namespace {

class ScreenPlacer : public QObject {
public:
    ScreenPlacer(QWidget& window, QPoint designed)
        : QObject(&window), window_(window), designed_(designed) {
        window.installEventFilter(this);
        Place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) {
            return false;
        }
        if (event->type() == QEvent::Show && !event->spontaneous() && !shown_) {
            // Only the first time: shown again, a window stays where the user left it.
            shown_ = true;
            Place();
        } else if (event->type() == QEvent::Move && !framed_ && window_.isVisible() &&
                   window_.frameGeometry().size() != window_.size()) {
            // The first move after the window manager put its frame around the window.
            framed_ = true;
            Place();
        }
        return false;
    }

private:
    void Place() {
        const QScreen* screen = QGuiApplication::screenAt(designed_);
        if (screen == nullptr) {
            screen = window_.screen();
        }
        if (screen == nullptr) {
            return;
        }
        QRect available = screen->availableGeometry();
        // Scaled by a fraction, the screen's size in these pixels is rounded and may take in
        // part of a pixel that is not there; the frame's size is rounded too. Keep clear.
        const qreal ratio = screen->devicePixelRatio();
        if (ratio != std::floor(ratio)) {
            available.adjust(0, 0, -1, -1);
        }
        const QRect frame = window_.frameGeometry();
        const ScreenPoint place =
            PlaceWindow({designed_.x(), designed_.y()}, frame.width(), frame.height(),
                        {available.x(), available.y(), available.width(), available.height()});
        if (QPoint(place.x, place.y) != frame.topLeft()) {
            window_.move(place.x, place.y);
        }
    }

    QWidget& window_;
    QPoint designed_;
    bool shown_ = false;
    bool framed_ = false;
};

} // namespace

void KeepOnScreen(QWidget& window, QPoint designed) {
    new ScreenPlacer(window, designed);
}

} // namespace qz
