#pragma once

#include "ui/qt/updown.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Answers every message box that opens (OK) and keeps what it showed: the handlers show
// errors in modal boxes, which would otherwise block the test.
class MessageBoxWatcher {
public:
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
    };

    MessageBoxWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            shown.append({box->windowTitle(), box->text(), box->icon(),
                          static_cast<int>(box->buttons().size())});
            if (whileOpen) {
                whileOpen();
            }
            // A question would be answered with yes, so the dialog behind it can close.
            QAbstractButton* answer = box->button(QMessageBox::Ok);
            if (answer == nullptr) {
                answer = box->button(QMessageBox::Yes);
            }
            if (answer != nullptr) {
                answer->click();
            } else {
                box->reject();
            }
        });
        timer_.start(10);
    }

    QList<Shown> shown;
    std::function<void()> whileOpen; // runs while a box is open, before it is answered

private:
    QTimer timer_;
};

inline void ClickArrow(qz::UpDown* upDown, bool upper) {
    QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(5, upper ? 3 : 12));
}
