#pragma once

#include <QWidget>

class QLabel;

namespace qz {

// The static window with the program's title, version, credit and contact. Closing it
// only hides it; it lives until the program ends.
class TfrmInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
};

// The one info window, set by the start-up; "Info ..." shows it.
extern TfrmInfo* frmInfo;

} // namespace qz
