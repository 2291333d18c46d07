#pragma once

// How a click becomes a result: every control's signal runs one handler of TfrmQZ through
// RunHandler (ui/application.h), so an exception reaches the user as a message box. The
// value labels' handlers only copy their up-down's position; btncalcClick and btndrawClick
// run a command of the calculator on the window's CalculatorState, and the command reads
// the up-downs and writes lblP, the buttons and the chart back through the window's
// CalculatorWindow operations. The chart and the export read the same state afterwards.

#include "calculator/calculator.h"
#include "ui/chart.h"
#include "ui/updown.h"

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

    QGroupBox* GroupBox1;
    QLabel* lblw4;
    UpDown* udw4;
    QLabel* Label2;
    QLabel* Label3;
    UpDown* udw6;
    QLabel* lblw6;
    QLabel* Label5;
    UpDown* udw8;
    QLabel* lblw8;
    QLabel* Label7;
    UpDown* udw10;
    QLabel* lblw10;
    QLabel* Label9;
    UpDown* udw12;
    QLabel* lblw12;
    QLabel* Label11;
    UpDown* udw20;
    QLabel* lblw20;
    QGroupBox* GroupBox2;
    UpDown* udS;
    QLabel* lblS;
    QLabel* Label4;
    QGroupBox* GroupBox3;
    QLabel* lblP;
    QPushButton* btncalc;
    QGroupBox* GroupBox4;
    QLabel* lblTS;
    UpDown* udTS;
    QLabel* Label6;
    QGroupBox* GroupBox5;
    RetainedImage* imgP;
    QPushButton* btndraw;
    QLabel* Label1;
    QLabel* Label8;
    QLabel* lbldiamax;
    QGroupBox* GroupBox6;
    UpDown* udmax;
    QLabel* lblmax;
    RetainedImage* imgcy;
    RetainedImage* imgcx;
    QMenuBar* mmQZ;
    QMenu* Datei1;
    QMenu* Hilfe1;
    QAction* Info1;
    QFileDialog* sdDiag;
    QAction* Diagrammexportieren1;
    QLabel* Label10;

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
    void CreateSaveDialog();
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
