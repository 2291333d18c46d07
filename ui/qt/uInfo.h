#pragma once

#include <QWidget>

class QLabel;

namespace qz {

// The static window with the program's title, version, credit and contact. Closing it
// only hides it; it lives until the program ends. Given the main window as parent it is a
// tool window of it: transient for it, without a taskbar entry of its own, destroyed with it.
class TfrmInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
};

// The one info window, set by the start-up; "Info ..." shows it.
extern TfrmInfo* frmInfo;

} // namespace qz
