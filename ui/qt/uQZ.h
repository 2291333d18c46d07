#pragma once

// How a click becomes a result: every control's signal runs one handler of TfrmQZ through
// RunHandler (ui/qt/application.h), so an exception reaches the user as a message box. The
// value labels' handlers only copy their up-down's position. btncalcClick and btndrawClick
// run a command of the calculator (calculator/calculator.h) on the window's CalculatorState;
// the command reads the up-downs and writes lblP, the buttons and the chart back through the
// window's CalculatorWindow operations. A pointer move over the chart (imgPMouseMove) moves
// the marks and writes the entry under the pointer through the same SetProbabilityText, so
// lblP has one writer and one sizing rule (ui/caption.h, also for every other label). The
// chart (ui/qt/chart.h) keeps the retained images and paints them; where its ticks, points and
// readout columns fall is plain arithmetic in ui/qt/chart_geometry.h. The export reads the same
// state and builds its save dialog sdDiag on first use.

#include "calculator/calculator.h"
#include "ui/qt/chart.h"
#include "ui/qt/updown.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace qz {

// Runs the export's save dialog: the confirmed full path, or nothing when cancelled.
using SaveDialogRunner = std::function<std::optional<QString>(QFileDialog& dialog)>;
// The default: the dialog shown modally.
std::optional<QString> ExecSaveDialog(QFileDialog& dialog);

class TfrmQZ : public QMainWindow, public CalculatorWindow {
    Q_OBJECT
public:
    explicit TfrmQZ(QWidget* parent = nullptr);
    ~TfrmQZ() override;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblw4 = nullptr;
    UpDown* udw4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    UpDown* udw6 = nullptr;
    QLabel* lblw6 = nullptr;
    QLabel* Label5 = nullptr;
    UpDown* udw8 = nullptr;
    QLabel* lblw8 = nullptr;
    QLabel* Label7 = nullptr;
    UpDown* udw10 = nullptr;
    QLabel* lblw10 = nullptr;
    QLabel* Label9 = nullptr;
    UpDown* udw12 = nullptr;
    QLabel* lblw12 = nullptr;
    QLabel* Label11 = nullptr;
    UpDown* udw20 = nullptr;
    QLabel* lblw20 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    UpDown* udS = nullptr;
    QLabel* lblS = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* lblP = nullptr;
    QPushButton* btncalc = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* lblTS = nullptr;
    UpDown* udTS = nullptr;
    QLabel* Label6 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    RetainedImage* imgP = nullptr;
    QPushButton* btndraw = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lbldiamax = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    UpDown* udmax = nullptr;
    QLabel* lblmax = nullptr;
    RetainedImage* imgcy = nullptr;
    RetainedImage* imgcx = nullptr;
    QMenuBar* mmQZ = nullptr;
    QMenu* Datei1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    QAction* Info1 = nullptr;
    QFileDialog* sdDiag = nullptr; // null until the first export
    QAction* Diagrammexportieren1 = nullptr;
    QLabel* Label10 = nullptr;

    void udw4Click();
    void udw6Click();
    void udw8Click();
    void udw10Click();
    void udw12Click();
    void udw20Click();
    void udSClick();
    void btncalcClick();
    void udTSClick();
    void FormShow();
    void btndrawClick();
    void udmaxClick();
    void imgPMouseMove(int x, int y);
    void Info1Click();
    void Diagrammexportieren1Click();

    // The pool of a step into the six dice counts and their labels.
    void ApplyStep(std::int32_t step);
    // Asks for a file name, then writes the pool and the distribution table.
    void ExportDistribution(const CumulativeCounts& counts);

    CalculatorState& State() { return state_; }
    ChartView Chart();
    void SetSaveDialogRunner(SaveDialogRunner runner) { runSaveDialog_ = std::move(runner); }
    // The separator of every probability text the window makes from now on.
    void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }
    char DecimalSeparator() const { return decimalSeparator_; }

    // CalculatorWindow
    std::int16_t DiceCountPosition(int dieType) const override;
    std::int16_t ThresholdPosition() const override;
    std::int16_t MaximumPosition() const override;
    void SetProbabilityText(const std::string& text) override;
    void SetDistributionButtonEnabled(bool enabled) override;
    void SetSingleValueButtonEnabled(bool enabled) override;
    void RedrawChart(std::int32_t n) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    void NameForAssistiveTechnology();
    QFileDialog& SaveDialog(); // sdDiag, built on first use
    void ConnectHandlers();
    std::array<UpDown*, kDieTypeCount> DiceUpDowns() const;
    std::array<QLabel*, kDieTypeCount> DiceLabels() const;

    CalculatorState state_;
    char decimalSeparator_ = '.';
    SaveDialogRunner runSaveDialog_ = ExecSaveDialog;
    QString exportFileName_; // the last confirmed path, proposed by the next dialog
};

// The one main window, set by the start-up.
extern TfrmQZ* frmQZ;

} // namespace qz
