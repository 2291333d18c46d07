#include "ui/qt/uQZ.h"

#include "platform/file_output.h"
#include "ui/qt/accessible.h"
#include "ui/qt/application.h"
#include "ui/qt/caption.h"
#include "ui/qt/save_dialog.h"
#include "ui/qt/screen_place.h"
#include "ui/qt/uInfo.h"
#include "window/accessible_names.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <vector>

namespace qz {

TfrmQZ* frmQZ = nullptr;

namespace {

QRect RectOf(const Place& place) {
    return {place.x, place.y, place.width, place.height};
}

QLabel* MakeLabel(QWidget* parent, const Control& control, Column column) {
    auto* label = new QLabel(parent);
    label->setObjectName(Text(control.name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(RoleFont(control.font));
    const Qt::Alignment alignment =
        control.alignment == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(alignment | Qt::AlignTop);
    // At a fractional scale the filled background is rounded onto the row of a group box's
    // frame below it; unfilled, the parent's face of the same colour shows.
    label->setAutoFillBackground(!FractionalScale());
    label->setGeometry(RectOf(control.place));
    SetAutoSizedCaption(*label, Text(control.caption.Shown(column)));
    return label;
}

UpDown* MakeUpDown(QWidget* parent, const Control& control) {
    auto* upDown =
        new UpDown(parent, control.range.minimum, control.range.maximum, control.range.start);
    upDown->setObjectName(Text(control.name));
    upDown->setGeometry(RectOf(control.place));
    return upDown;
}

QGroupBox* MakeGroupBox(QWidget* parent, const Control& control, Column column) {
    auto* box = new QGroupBox(Text(control.caption.Shown(column)), parent);
    box->setObjectName(Text(control.name));
    box->setGeometry(RectOf(control.place));
    return box;
}

QPushButton* MakeButton(QWidget* parent, const Control& control, Column column) {
    auto* button = new QPushButton(Text(control.caption.Shown(column)), parent);
    button->setObjectName(Text(control.name));
    button->setGeometry(RectOf(control.place));
    button->setFocusPolicy(Qt::StrongFocus);
    // Return clicks the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

ImageControl* MakeImage(QWidget* parent, const Control& control, const RetainedImage& image) {
    auto* widget = new ImageControl(parent, image);
    widget->setObjectName(Text(control.name));
    widget->setGeometry(RectOf(control.place));
    return widget;
}

} // namespace

std::optional<QString> ExecSaveDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return std::nullopt;
    }
    return files.first();
}

TfrmQZ::TfrmQZ(Column column, QWidget* parent)
    : QMainWindow(parent), column_(column), logic_(*this) {
    setObjectName(Text(kMainWindow.name));
    setWindowTitle(Text(kMainWindow.caption.Shown(column_)));
    // A normal top-level window, so that taskbars and window switchers list it, asking for
    // the frame of a tool window: a title and a close box, no maximize or minimize box, and
    // a fixed size (below). The window manager may show more.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kMainWindow.clientWidth, kMainWindow.clientHeight);
    setCentralWidget(client);

    CreateControls();
    CreateMenu();
    ConnectHandlers();

    adjustSize();
    setFixedSize(size());
    KeepOnScreen(*this, QPoint(kMainWindow.left, kMainWindow.top));
}

TfrmQZ::~TfrmQZ() = default;

// In the table's order, so that later controls of a parent lie above earlier ones.
void TfrmQZ::CreateControls() {
    for (const Control& control : kMainControls) {
        QWidget* parent =
            control.parent == ControlId::Client ? centralWidget() : Widget<QWidget>(control.parent);
        QWidget*& widget = controls_[static_cast<std::size_t>(control.id)];
        switch (control.kind) {
        case ControlKind::GroupBox:
            widget = MakeGroupBox(parent, control, column_);
            break;
        case ControlKind::Label:
            widget = MakeLabel(parent, control, column_);
            break;
        case ControlKind::Button:
            widget = MakeButton(parent, control, column_);
            break;
        case ControlKind::UpDown:
            widget = MakeUpDown(parent, control);
            break;
        case ControlKind::Image:
            widget = MakeImage(parent, control, logic_.Image(control.id));
            break;
        }
    }

    using C = ControlId;
    GroupBox1 = Widget<QGroupBox>(C::GroupBox1);
    lblw4 = Widget<QLabel>(C::lblw4);
    udw4 = Widget<UpDown>(C::udw4);
    Label2 = Widget<QLabel>(C::Label2);
    Label3 = Widget<QLabel>(C::Label3);
    udw6 = Widget<UpDown>(C::udw6);
    lblw6 = Widget<QLabel>(C::lblw6);
    Label5 = Widget<QLabel>(C::Label5);
    udw8 = Widget<UpDown>(C::udw8);
    lblw8 = Widget<QLabel>(C::lblw8);
    Label7 = Widget<QLabel>(C::Label7);
    udw10 = Widget<UpDown>(C::udw10);
    lblw10 = Widget<QLabel>(C::lblw10);
    Label9 = Widget<QLabel>(C::Label9);
    udw12 = Widget<UpDown>(C::udw12);
    lblw12 = Widget<QLabel>(C::lblw12);
    Label11 = Widget<QLabel>(C::Label11);
    udw20 = Widget<UpDown>(C::udw20);
    lblw20 = Widget<QLabel>(C::lblw20);
    GroupBox2 = Widget<QGroupBox>(C::GroupBox2);
    udS = Widget<UpDown>(C::udS);
    lblS = Widget<QLabel>(C::lblS);
    Label4 = Widget<QLabel>(C::Label4);
    GroupBox3 = Widget<QGroupBox>(C::GroupBox3);
    lblP = Widget<QLabel>(C::lblP);
    btncalc = Widget<QPushButton>(C::btncalc);
    GroupBox4 = Widget<QGroupBox>(C::GroupBox4);
    lblTS = Widget<QLabel>(C::lblTS);
    udTS = Widget<UpDown>(C::udTS);
    Label6 = Widget<QLabel>(C::Label6);
    GroupBox5 = Widget<QGroupBox>(C::GroupBox5);
    imgP = Widget<ImageControl>(C::imgP);
    btndraw = Widget<QPushButton>(C::btndraw);
    Label1 = Widget<QLabel>(C::Label1);
    Label8 = Widget<QLabel>(C::Label8);
    lbldiamax = Widget<QLabel>(C::lbldiamax);
    GroupBox6 = Widget<QGroupBox>(C::GroupBox6);
    udmax = Widget<UpDown>(C::udmax);
    lblmax = Widget<QLabel>(C::lblmax);
    imgcy = Widget<ImageControl>(C::imgcy);
    imgcx = Widget<ImageControl>(C::imgcx);
    Label10 = Widget<QLabel>(C::Label10);

    // The strips show their parts of the chart area's one picture: the marks alone, which lie
    // over the chart's edge and the labels beside it.
    for (const ControlId strip : {C::imgcy, C::imgcx}) {
        Widget<ImageControl>(strip)->shownPicture = [this, strip] {
            return ChartAreaPart(logic_.ComposedChartArea(kTransparent, ChartLayers::MarksOnly),
                                 InChartArea(strip));
        };
    }

    // Only the buttons take the focus; they follow each other in their tab order.
    std::vector<const Control*> buttons;
    for (const Control& control : kMainControls) {
        if (control.kind == ControlKind::Button) {
            buttons.push_back(&control);
        }
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const Control* a, const Control* b) { return a->tabOrder < b->tabOrder; });
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        setTabOrder(Widget<QWidget>(buttons[i - 1]->id), Widget<QWidget>(buttons[i]->id));
    }
    NameForAssistiveTechnology();
}

// What each up-down sets, spoken by screen readers (the names of every front end); its value
// label is its label. The chart says what it shows.
void TfrmQZ::NameForAssistiveTechnology() {
    const std::pair<UpDown*, QLabel*> inputs[] = {
        {udTS, lblTS}, {udS, lblS},     {udmax, lblmax}, {udw4, lblw4},   {udw6, lblw6},
        {udw8, lblw8}, {udw10, lblw10}, {udw12, lblw12}, {udw20, lblw20},
    };
    for (const auto& [upDown, label] : inputs) {
        const auto id = static_cast<ControlId>(
            std::find(controls_.begin(), controls_.end(), upDown) - controls_.begin());
        upDown->setAccessibleName(QString::fromStdString(AccessibleName(id, column_)));
        label->setBuddy(upDown);
    }
    SetAccessibleRole(*imgP, QAccessible::Chart);
    imgP->setAccessibleName(QString::fromStdString(AccessibleName(ControlId::imgP, column_)));
    imgP->setAccessibleDescription(EmptyChartDescription(column_));
}

void TfrmQZ::CreateMenu() {
    mmQZ = menuBar();
    mmQZ->setObjectName(Text(kMainMenuName));
    mmQZ->setFont(WindowFont());
    QMenu* menu = nullptr;
    for (const MenuEntry& entry : kMainMenu) {
        if (entry.isMenu) {
            menu = mmQZ->addMenu(Text(entry.caption.Shown(column_)));
            menu->setObjectName(Text(entry.name));
            menu->setFont(WindowFont());
            (entry.id == MenuId::Datei1 ? Datei1 : Hilfe1) = menu;
            continue;
        }
        QAction* action = menu->addAction(Text(entry.caption.Shown(column_)));
        action->setObjectName(Text(entry.name));
        (entry.id == MenuId::Info1 ? Info1 : Diagrammexportieren1) = action;
    }
}

// Qt's own dialog: it looks and behaves the same on every desktop and tests can drive it.
// Built on the first export, not with the window: its file-system model, thread, icons and
// MIME data would otherwise cost the start-up a good part of its time and memory.
QFileDialog& TfrmQZ::SaveDialog() {
    if (sdDiag != nullptr) {
        return *sdDiag;
    }
    sdDiag = new QFileDialog(this);
    sdDiag->setObjectName(Text(kSaveDialogName));
    sdDiag->setOption(QFileDialog::DontUseNativeDialog, true);
    sdDiag->setOption(QFileDialog::DontConfirmOverwrite, true);
    sdDiag->setAcceptMode(QFileDialog::AcceptSave);
    sdDiag->setFileMode(QFileDialog::AnyFile);
    sdDiag->setNameFilters({Text(qz::Text(kExportFilterName, column_))});
    sdDiag->setDefaultSuffix(Text(qz::Text(kExportSuffix, column_)));
    SizeSaveDialog(*sdDiag, screen()->availableGeometry().size());
    // Return in the name field can accept the dialog while the name completer's list is
    // open; the list would then stay on screen and swallow the next click in the window.
    connect(sdDiag, &QDialog::finished, sdDiag, [dialog = sdDiag] {
        for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
            if (QAbstractItemView* popup = completer->popup(); popup->isVisible()) {
                popup->hide();
            }
        }
    });
    return *sdDiag;
}

void TfrmQZ::ConnectHandlers() {
    const auto handler = [this](void (TfrmQZ::*run)()) {
        return [this, run] { RunHandler(column_, [this, run] { (this->*run)(); }); };
    };
    for (const Control& control : kMainControls) {
        if (control.kind == ControlKind::UpDown) {
            connect(Widget<UpDown>(control.id), &UpDown::moved, this,
                    [this, id = control.id](int position) {
                        RunHandler(column_, [&] { logic_.UpDownMoved(id, position); });
                    });
        }
    }
    connect(udw4, &UpDown::clicked, this, handler(&TfrmQZ::udw4Click));
    connect(udw6, &UpDown::clicked, this, handler(&TfrmQZ::udw6Click));
    connect(udw8, &UpDown::clicked, this, handler(&TfrmQZ::udw8Click));
    connect(udw10, &UpDown::clicked, this, handler(&TfrmQZ::udw10Click));
    connect(udw12, &UpDown::clicked, this, handler(&TfrmQZ::udw12Click));
    connect(udw20, &UpDown::clicked, this, handler(&TfrmQZ::udw20Click));
    connect(udS, &UpDown::clicked, this, handler(&TfrmQZ::udSClick));
    connect(btncalc, &QPushButton::clicked, this, handler(&TfrmQZ::btncalcClick));
    connect(udTS, &UpDown::clicked, this, handler(&TfrmQZ::udTSClick));
    connect(btndraw, &QPushButton::clicked, this, handler(&TfrmQZ::btndrawClick));
    connect(udmax, &UpDown::clicked, this, handler(&TfrmQZ::udmaxClick));
    imgP->onMouseMove = [this](int x, int y) { RunHandler(column_, [&] { imgPMouseMove(x, y); }); };
    connect(Info1, &QAction::triggered, this, handler(&TfrmQZ::Info1Click));
    connect(Diagrammexportieren1, &QAction::triggered, this,
            handler(&TfrmQZ::Diagrammexportieren1Click));
}

void TfrmQZ::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only when the program shows the window, not when the desktop restores it.
    if (!event->spontaneous()) {
        RunHandler(column_, [this] { FormShow(); });
    }
}

void TfrmQZ::udw4Click() {
    logic_.UpDownClicked(ControlId::udw4);
}
void TfrmQZ::udw6Click() {
    logic_.UpDownClicked(ControlId::udw6);
}
void TfrmQZ::udw8Click() {
    logic_.UpDownClicked(ControlId::udw8);
}
void TfrmQZ::udw10Click() {
    logic_.UpDownClicked(ControlId::udw10);
}
void TfrmQZ::udw12Click() {
    logic_.UpDownClicked(ControlId::udw12);
}
void TfrmQZ::udw20Click() {
    logic_.UpDownClicked(ControlId::udw20);
}
void TfrmQZ::udSClick() {
    logic_.UpDownClicked(ControlId::udS);
}
void TfrmQZ::udmaxClick() {
    logic_.UpDownClicked(ControlId::udmax);
}

void TfrmQZ::btncalcClick() {
    logic_.ButtonClicked(ControlId::btncalc);
}

void TfrmQZ::udTSClick() {
    logic_.UpDownClicked(ControlId::udTS);
}

void TfrmQZ::FormShow() {
    logic_.FormShow();
}

void TfrmQZ::btndrawClick() {
    logic_.ButtonClicked(ControlId::btndraw);
}

void TfrmQZ::imgPMouseMove(int x, int y) {
    logic_.PointerMoved(x, y);
    if (!State().distribution.empty()) {
        imgP->setAccessibleDescription(ChartDescription(
            static_cast<int>(State().distribution.size() - 1), lblP->text(), column_));
    }
}

void TfrmQZ::Info1Click() {
    logic_.MenuChosen(MenuId::Info1);
}

void TfrmQZ::Diagrammexportieren1Click() {
    logic_.MenuChosen(MenuId::Diagrammexportieren1);
}

void TfrmQZ::SetPosition(ControlId upDown, std::int16_t position) {
    Widget<UpDown>(upDown)->SetPosition(position);
}

void TfrmQZ::SetCaption(ControlId label, std::string_view text) {
    SetAutoSizedCaption(*Widget<QLabel>(label), Text(text));
}

void TfrmQZ::SetEnabled(ControlId button, bool enabled) {
    Widget<QWidget>(button)->setEnabled(enabled);
}

void TfrmQZ::ShowImage(ControlId image) {
    // The screen shows it at the next repaint, after the handler.
    Widget<QWidget>(image)->update();
    if (image == ControlId::imgP) {
        imgP->setAccessibleDescription(ChartDescription(
            static_cast<int>(State().distribution.size()) - 1, QString(), column_));
    }
}

void TfrmQZ::FocusButton(ControlId button) {
    Widget<QWidget>(button)->setFocus(Qt::OtherFocusReason);
}

void TfrmQZ::ShowInfoWindow() {
    if (frmInfo == nullptr) {
        return;
    }
    frmInfo->show();
    frmInfo->raise();
    frmInfo->activateWindow();
}

void TfrmQZ::SaveExport(std::string_view bytes) {
    QFileDialog& dialog = SaveDialog();
    if (!exportFileName_.isEmpty()) {
        dialog.selectFile(exportFileName_);
    }
    const std::optional<QString> path = runSaveDialog_(dialog);
    if (!path) {
        return;
    }
    // Kept also when the writing fails: the next dialog proposes it again.
    exportFileName_ = *path;
    // UTF-8 on every system (platform::WriteFile's contract); encodeName is ANSI on Windows.
    platform::WriteFile(path->toStdString(), [&](platform::ByteOutput& out) { out.Write(bytes); });
}

} // namespace qz
