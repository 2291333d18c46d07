#pragma once

#include "texts/texts.h"

#include <QWidget>

class QLabel;

namespace qz {

// The static window with the program's title, version, credit and contact. Closing it
// only hides it; it lives until the program ends. It is independent of the main window:
// no parent, transient for nothing, with the look of a tool window where there is one.
class TfrmInfo : public QWidget {
    Q_OBJECT
public:
    // Every text in the catalog's column.
    explicit TfrmInfo(Column column, QWidget* parent = nullptr);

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
