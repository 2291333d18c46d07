#include "ui/qt/uInfo.h"

#include "ui/qt/accessible.h"
#include "ui/qt/application.h"
#include "ui/qt/device_text.h"
#include "ui/qt/screen_place.h"
#include "ui/qt/window_type.h"

#include <QLabel>

#include <iterator>

namespace qz {

TfrmInfo* frmInfo = nullptr;

namespace {

// Placed at its designed corner and as large as its text.
QLabel* MakeLabel(QWidget* parent, const InfoLabel& design, Column column) {
    auto* label = new QLabel(Text(design.caption.Shown(column)), parent);
    label->setObjectName(Text(design.name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(RoleFont(design.font));
    // At a fractional scale the filled background is rounded onto the row of a group box's
    // frame below it; unfilled, the parent's face of the same colour shows.
    label->setAutoFillBackground(!FractionalScale());
    label->move(design.place.x, design.place.y);
    FitLabelToText(*label);
    return label;
}

} // namespace

TfrmInfo::TfrmInfo(Column column, QWidget* parent) : QWidget(parent) {
    setObjectName(Text(kInfoWindow.name));
    setWindowTitle(Text(kInfoWindow.caption.Shown(column)));
    // A top-level window of its own, owned by no other and transient for none, so that
    // activating the main window brings that one in front of it. It looks like a tool
    // window where the desktop has one, and does not keep the program running.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    LookLikeToolWindow(*this);
    // A window to screen readers too (a plain widget is a "filler"), so they announce it when
    // it opens.
    SetAccessibleRole(*this, QAccessible::Window);
    setFont(WindowFont());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    QLabel** fields[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    static_assert(std::size(fields) == kInfoLabels.size());
    for (std::size_t i = 0; i < kInfoLabels.size(); ++i) {
        *fields[i] = MakeLabel(this, kInfoLabels[i], column);
    }

    setFixedSize(kInfoWindow.clientWidth, kInfoWindow.clientHeight);
    KeepOnScreen(*this, QPoint(kInfoWindow.left, kInfoWindow.top));
}

} // namespace qz
