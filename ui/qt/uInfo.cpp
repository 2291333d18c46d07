#include "ui/qt/uInfo.h"

#include "ui/qt/application.h"

#include <QLabel>

#include <iterator>

namespace qz {

TfrmInfo* frmInfo = nullptr;

namespace {

// Placed at its designed corner and as large as its text.
QLabel* MakeLabel(QWidget* parent, const InfoLabel& design) {
    auto* label = new QLabel(Text(design.caption), parent);
    label->setObjectName(Text(design.name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(RoleFont(design.font));
    label->setAutoFillBackground(true);
    label->move(design.place.x, design.place.y);
    label->adjustSize();
    return label;
}

} // namespace

TfrmInfo::TfrmInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(Text(kInfoWindow.name));
    setWindowTitle(Text(kInfoWindow.caption));
    // A tool window does not keep the program running: closing it only hides it. Window
    // managers keep it above its parent and leave it out of taskbars.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    QLabel** fields[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    static_assert(std::size(fields) == kInfoLabels.size());
    for (std::size_t i = 0; i < kInfoLabels.size(); ++i) {
        *fields[i] = MakeLabel(this, kInfoLabels[i]);
    }

    setFixedSize(kInfoWindow.clientWidth, kInfoWindow.clientHeight);
    move(kInfoWindow.left, kInfoWindow.top);
}

} // namespace qz
