#pragma once

// The Qt realisation of the main window of window/: its widgets are made from the control
// table (window/controls.h), every control's signal runs one handler of TfrmQZ through
// RunHandler (ui/qt/application.h), so an exception reaches the user as a message box, and
// each handler passes its event to the window's logic (window/main_window.h). The logic
// answers through TfrmQZ's MainView operations: captions (one sizing rule, ui/qt/caption.h),
// up-down positions (each UpDown's change reaches the logic, which keeps them), button states, and
// the chart's retained images, which the image controls (ui/qt/chart.h) copy to the screen. The
// export's bytes come from the logic; the save dialog sdDiag, built on first use, and the file
// writing are this window's.

#include "ui/qt/chart.h"
#include "ui/qt/updown.h"
#include "window/main_window.h"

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

class TfrmQZ : public QMainWindow, public MainView {
    Q_OBJECT
public:
    // Every text in the catalog's column.
    explicit TfrmQZ(Column column, QWidget* parent = nullptr);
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
    ImageControl* imgP = nullptr;
    QPushButton* btndraw = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lbldiamax = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    UpDown* udmax = nullptr;
    QLabel* lblmax = nullptr;
    ImageControl* imgcy = nullptr;
    ImageControl* imgcx = nullptr;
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
    void ApplyStep(std::int32_t step) { logic_.ApplyStep(step); }
    // The chart drawn anew for maximum n from the table as it stands.
    void RedrawChart(std::int32_t n) { logic_.RedrawChart(n); }

    MainWindowLogic& Logic() { return logic_; }
    CalculatorState& State() { return logic_.State(); }
    void SetSaveDialogRunner(SaveDialogRunner runner) { runSaveDialog_ = std::move(runner); }
    // The separator of every probability text the window makes from now on.
    void SetDecimalSeparator(char separator) { logic_.SetDecimalSeparator(separator); }
    char DecimalSeparator() const { return logic_.DecimalSeparator(); }

    Column TextColumn() const { return column_; }

    // MainView
    void SetPosition(ControlId upDown, std::int16_t position) override;
    void SetCaption(ControlId label, std::string_view text) override;
    void SetEnabled(ControlId button, bool enabled) override;
    void ShowImage(ControlId image) override;
    void ShowInfoWindow() override;
    void FocusButton(ControlId button) override;
    // Asks for a file name, then writes the bytes there, replacing the file as a whole.
    void SaveExport(std::string_view bytes) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    void NameForAssistiveTechnology();
    QFileDialog& SaveDialog(); // sdDiag, built on first use
    void ConnectHandlers();
    template <typename T> T* Widget(ControlId id) const {
        return static_cast<T*>(controls_[static_cast<std::size_t>(id)]);
    }

    Column column_;
    MainWindowLogic logic_;
    std::array<QWidget*, kMainControlCount> controls_{};
    SaveDialogRunner runSaveDialog_ = ExecSaveDialog;
    QString exportFileName_; // the last confirmed path, proposed by the next dialog
};

// The one main window, set by the start-up.
extern TfrmQZ* frmQZ;

} // namespace qz
