#include "ui/qt/uQZ.h"

#include "export/distribution_file.h"
#include "platform/file_output.h"
#include "probability/dice.h"
#include "probability/number_text.h"
#include "ui/qt/application.h"
#include "ui/qt/caption.h"
#include "ui/qt/uInfo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>

namespace qz {

TfrmQZ* frmQZ = nullptr;

namespace {

constexpr int kClientWidth = 331;
constexpr int kClientHeight = 376;

void ShowPosition(QLabel& label, const UpDown& upDown) {
    SetAutoSizedCaption(label, QString::fromStdString(IntegerText(upDown.Position())));
}

QLabel* MakeLabel(QWidget* parent, const char* name, QStringView caption, QRect design,
                  const QFont& font, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setAutoFillBackground(true);
    label->setGeometry(design);
    SetAutoSizedCaption(*label, caption.toString());
    return label;
}

UpDown* MakeUpDown(QWidget* parent, const char* name, int x, int y, std::int16_t minimum,
                   std::int16_t maximum, std::int16_t position) {
    auto* upDown = new UpDown(parent, minimum, maximum, position);
    upDown->setObjectName(QString::fromLatin1(name));
    upDown->setGeometry(x, y, 11, 16);
    return upDown;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, QStringView caption, QRect place) {
    auto* box = new QGroupBox(caption.toString(), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QStringView caption, QRect place) {
    auto* button = new QPushButton(caption.toString(), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setFocusPolicy(Qt::StrongFocus);
    // Return clicks the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

RetainedImage* MakeImage(QWidget* parent, const char* name, QRect place, bool transparent) {
    auto* image = new RetainedImage(parent, transparent);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(place);
    return image;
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

TfrmQZ::TfrmQZ(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmQZ"));
    setWindowTitle(QStringLiteral("Wahrscheinlichkeitsrechner Würfelsystem QZ"));
    // A normal top-level window, so that taskbars and window switchers list it, with the
    // frame of a tool window: a title and a close box, no maximize or minimize box, and a
    // fixed size (below).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    CreateControls();
    CreateMenu();
    ConnectHandlers();

    adjustSize();
    setFixedSize(size());
    move(601, 149);
}

TfrmQZ::~TfrmQZ() = default;

void TfrmQZ::CreateControls() {
    QWidget* client = centralWidget();
    const QFont bold = BoldFont();
    const QFont normal = WindowFont();

    GroupBox1 = MakeGroupBox(client, "GroupBox1", u"Würfel", {5, 45, 321, 41});
    lblw4 = MakeLabel(GroupBox1, "lblw4", u"0", {5, 15, 9, 16}, bold);
    Label2 = MakeLabel(GroupBox1, "Label2", u"W4", {25, 15, 23, 16}, bold);
    Label3 = MakeLabel(GroupBox1, "Label3", u"W6", {75, 15, 23, 16}, bold);
    lblw6 = MakeLabel(GroupBox1, "lblw6", u"0", {55, 15, 9, 16}, bold);
    Label5 = MakeLabel(GroupBox1, "Label5", u"W8", {125, 15, 23, 16}, bold);
    lblw8 = MakeLabel(GroupBox1, "lblw8", u"0", {105, 15, 9, 16}, bold);
    Label7 = MakeLabel(GroupBox1, "Label7", u"W10", {175, 15, 31, 16}, bold);
    lblw10 = MakeLabel(GroupBox1, "lblw10", u"0", {155, 15, 9, 16}, bold);
    Label9 = MakeLabel(GroupBox1, "Label9", u"W12", {230, 15, 31, 16}, bold);
    lblw12 = MakeLabel(GroupBox1, "lblw12", u"0", {210, 15, 9, 16}, bold);
    Label11 = MakeLabel(GroupBox1, "Label11", u"W20", {285, 15, 31, 16}, bold);
    lblw20 = MakeLabel(GroupBox1, "lblw20", u"0", {265, 15, 9, 16}, bold);
    udw4 = MakeUpDown(GroupBox1, "udw4", 15, 15, kMinCount, kMaxCount, 0);
    udw6 = MakeUpDown(GroupBox1, "udw6", 65, 15, kMinCount, kMaxCount, 0);
    udw8 = MakeUpDown(GroupBox1, "udw8", 115, 15, kMinCount, kMaxCount, 0);
    udw10 = MakeUpDown(GroupBox1, "udw10", 165, 15, kMinCount, kMaxCount, 0);
    udw12 = MakeUpDown(GroupBox1, "udw12", 220, 15, kMinCount, kMaxCount, 0);
    udw20 = MakeUpDown(GroupBox1, "udw20", 275, 15, kMinCount, kMaxCount, 0);

    GroupBox2 = MakeGroupBox(client, "GroupBox2", u"Würfelergebnis", {85, 0, 91, 41});
    lblS = MakeLabel(GroupBox2, "lblS", u"10", {45, 15, 17, 16}, bold);
    Label4 = MakeLabel(GroupBox2, "Label4", u"X>", {10, 15, 18, 16}, bold);
    udS = MakeUpDown(GroupBox2, "udS", 30, 15, kMinThreshold, kMaxThreshold, 10);

    GroupBox3 = MakeGroupBox(client, "GroupBox3", u"Wahrscheinlichkeit", {5, 90, 256, 41});
    lblP = MakeLabel(GroupBox3, "lblP", u"P(X>10)=", {5, 15, 62, 16}, bold);

    GroupBox4 = MakeGroupBox(client, "GroupBox4", u"Trefferstufe", {5, 0, 76, 41});
    lblTS = MakeLabel(GroupBox4, "lblTS", u"3", {45, 15, 9, 16}, bold);
    Label6 = MakeLabel(GroupBox4, "Label6", u"TS", {5, 15, 21, 16}, bold);
    udTS = MakeUpDown(GroupBox4, "udTS", 30, 15, kMinStep, kMaxStep, kMinStep);

    GroupBox5 =
        MakeGroupBox(client, "GroupBox5", u"Wahrscheinlichkeitsverteilung", {5, 135, 321, 236});
    imgP = MakeImage(GroupBox5, "imgP", {10, 15, 306, 206}, false);
    Label1 = MakeLabel(GroupBox5, "Label1", u"1", {4, 15, 6, 13}, normal);
    Label8 = MakeLabel(GroupBox5, "Label8", u"0", {4, 221, 6, 13}, normal);
    lbldiamax =
        MakeLabel(GroupBox5, "lbldiamax", u"10", {305, 221, 12, 13}, normal, Qt::AlignRight);
    imgcy = MakeImage(GroupBox5, "imgcy", {5, 15, 6, 206}, true);
    imgcx = MakeImage(GroupBox5, "imgcx", {10, 220, 306, 6}, true);

    btncalc = MakeButton(client, "btncalc", u"Einzelwert", {265, 90, 61, 21});

    GroupBox6 = MakeGroupBox(client, "GroupBox6", u"Verteilung berechnen", {180, 0, 146, 41});
    lblmax = MakeLabel(GroupBox6, "lblmax", u"20", {114, 15, 17, 16}, bold);
    Label10 = MakeLabel(GroupBox6, "Label10", u"Maximalwert:", {10, 15, 90, 16}, bold);
    udmax = MakeUpDown(GroupBox6, "udmax", 100, 15, kMinMaximum, kMaxMaximum, 20);

    btndraw = MakeButton(client, "btndraw", u"Verteilung", {265, 110, 61, 21});

    setTabOrder(btncalc, btndraw);
}

void TfrmQZ::CreateMenu() {
    mmQZ = menuBar();
    mmQZ->setObjectName(QStringLiteral("mmQZ"));
    mmQZ->setFont(WindowFont());
    Datei1 = mmQZ->addMenu(QStringLiteral("&Datei"));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    Datei1->setFont(WindowFont());
    Diagrammexportieren1 = Datei1->addAction(QStringLiteral("Verteilung &Exportieren (*.xls)"));
    Diagrammexportieren1->setObjectName(QStringLiteral("Diagrammexportieren1"));
    Hilfe1 = mmQZ->addMenu(QStringLiteral("&Hilfe"));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    Hilfe1->setFont(WindowFont());
    Info1 = Hilfe1->addAction(QStringLiteral("Info ..."));
    Info1->setObjectName(QStringLiteral("Info1"));
}

// Qt's own dialog: it looks and behaves the same on every desktop and tests can drive it.
// Built on the first export, not with the window: its file-system model, thread, icons and
// MIME data would otherwise cost the start-up a good part of its time and memory.
QFileDialog& TfrmQZ::SaveDialog() {
    if (sdDiag != nullptr) {
        return *sdDiag;
    }
    sdDiag = new QFileDialog(this);
    sdDiag->setObjectName(QStringLiteral("sdDiag"));
    sdDiag->setOption(QFileDialog::DontUseNativeDialog, true);
    sdDiag->setOption(QFileDialog::DontConfirmOverwrite, true);
    sdDiag->setAcceptMode(QFileDialog::AcceptSave);
    sdDiag->setFileMode(QFileDialog::AnyFile);
    sdDiag->setNameFilters({QStringLiteral("Excel-Datei (*.xls)")});
    sdDiag->setDefaultSuffix(QStringLiteral("xls"));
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
        return [this, run] { RunHandler([this, run] { (this->*run)(); }); };
    };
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
    imgP->onMouseMove = [this](int x, int y) { RunHandler([&] { imgPMouseMove(x, y); }); };
    connect(Info1, &QAction::triggered, this, handler(&TfrmQZ::Info1Click));
    connect(Diagrammexportieren1, &QAction::triggered, this,
            handler(&TfrmQZ::Diagrammexportieren1Click));
}

void TfrmQZ::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only when the program shows the window, not when the desktop restores it.
    if (!event->spontaneous()) {
        RunHandler([this] { FormShow(); });
    }
}

std::array<UpDown*, kDieTypeCount> TfrmQZ::DiceUpDowns() const {
    return {udw4, udw6, udw8, udw10, udw12, udw20};
}

std::array<QLabel*, kDieTypeCount> TfrmQZ::DiceLabels() const {
    return {lblw4, lblw6, lblw8, lblw10, lblw12, lblw20};
}

ChartView TfrmQZ::Chart() {
    return ChartView{*imgP, *imgcy, *imgcx, *lbldiamax};
}

void TfrmQZ::udw4Click() {
    ShowPosition(*lblw4, *udw4);
}
void TfrmQZ::udw6Click() {
    ShowPosition(*lblw6, *udw6);
}
void TfrmQZ::udw8Click() {
    ShowPosition(*lblw8, *udw8);
}
void TfrmQZ::udw10Click() {
    ShowPosition(*lblw10, *udw10);
}
void TfrmQZ::udw12Click() {
    ShowPosition(*lblw12, *udw12);
}
void TfrmQZ::udw20Click() {
    ShowPosition(*lblw20, *udw20);
}
void TfrmQZ::udSClick() {
    ShowPosition(*lblS, *udS);
}
void TfrmQZ::udmaxClick() {
    ShowPosition(*lblmax, *udmax);
}

void TfrmQZ::btncalcClick() {
    CalculateSingleValue(state_, *this, decimalSeparator_);
}

void TfrmQZ::udTSClick() {
    ShowPosition(*lblTS, *udTS);
    ApplyStep(udTS->Position());
}

void TfrmQZ::FormShow() {
    state_.lastMarkX = 0;
    state_.lastMarkY = 0;
    ApplyStep(udTS->Position());
}

void TfrmQZ::btndrawClick() {
    CalculateDistribution(state_, *this);
}

void TfrmQZ::imgPMouseMove(int x, int y) {
    ChartPointerMoved(state_, Chart(), *this, x, y, decimalSeparator_);
}

void TfrmQZ::Info1Click() {
    if (frmInfo == nullptr) {
        return;
    }
    frmInfo->show();
    frmInfo->raise();
    frmInfo->activateWindow();
}

void TfrmQZ::Diagrammexportieren1Click() {
    ExportDistribution(ExportCounts(state_));
}

void TfrmQZ::ApplyStep(std::int32_t step) {
    const DicePool pool = PoolForStep(step);
    const auto upDowns = DiceUpDowns();
    const auto labels = DiceLabels();
    for (std::size_t i = 0; i < upDowns.size(); ++i) {
        upDowns[i]->SetPosition(pool[i]);
    }
    for (std::size_t i = 0; i < upDowns.size(); ++i) {
        ShowPosition(*labels[i], *upDowns[i]);
    }
}

void TfrmQZ::ExportDistribution(const CumulativeCounts& counts) {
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
    const std::string bytes = DistributionFileText(counts, state_.distribution, decimalSeparator_);
    platform::WriteFile(QFile::encodeName(*path).toStdString(),
                        [&](platform::ByteOutput& out) { out.Write(bytes); });
}

std::int16_t TfrmQZ::DiceCountPosition(int dieType) const {
    return DiceUpDowns().at(static_cast<std::size_t>(dieType))->Position();
}

std::int16_t TfrmQZ::ThresholdPosition() const {
    return udS->Position();
}

std::int16_t TfrmQZ::MaximumPosition() const {
    return udmax->Position();
}

void TfrmQZ::SetProbabilityText(const std::string& text) {
    SetAutoSizedCaption(*lblP, QString::fromStdString(text));
}

void TfrmQZ::SetDistributionButtonEnabled(bool enabled) {
    btndraw->setEnabled(enabled);
}

void TfrmQZ::SetSingleValueButtonEnabled(bool enabled) {
    btncalc->setEnabled(enabled);
}

void TfrmQZ::RedrawChart(std::int32_t n) {
    DrawDistribution(Chart(), state_.distribution, n);
}

} // namespace qz
