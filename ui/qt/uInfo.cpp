#include "ui/qt/uInfo.h"

#include "ui/qt/application.h"
#include "ui/qt/screen_place.h"
#include "ui/qt/window_type.h"

#include <QLabel>

namespace qz {

TfrmInfo* frmInfo = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QPoint place,
                  const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // At a fractional scale the filled background is rounded onto the row of a group box's
    // frame below it; unfilled, the parent's face of the same colour shows.
    label->setAutoFillBackground(!FractionalScale());
    label->move(place);
    label->adjustSize();
    return label;
}

} // namespace

TfrmInfo::TfrmInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info über ..."));
    // A top-level window of its own, owned by no other and transient for none, so that
    // activating the main window brings that one in front of it. It looks like a tool
    // window where the desktop has one, and does not keep the program running.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    LookLikeToolWindow(*this);
    setFont(WindowFont());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Wahrscheinlichkeitsrechner QZ"), {5, 5},
                       InfoTitleFont());
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Ein Programm des QZ-Projekts"), {5, 35},
                       WindowFont());
    Label3 = MakeLabel(this, "Label3", QStringLiteral("2026"), {5, 50}, WindowFont());
    Label4 = MakeLabel(this, "Label4", QStringLiteral("v.1.0"), {225, 25}, BoldFont());
    Label5 = MakeLabel(this, "Label5", QStringLiteral("Kontakt:"), {5, 65}, WindowFont());
    Label6 =
        MakeLabel(this, "Label6", QStringLiteral("qz-projekt@example.org"), {50, 65}, WindowFont());

    setFixedSize(261, 81);
    KeepOnScreen(*this, QPoint(548, 265));
}

} // namespace qz
