// The main window offscreen: layout, up-downs and their labels, the commands through the
// buttons, the menu, the export through its dialog, and errors shown in a message box.
#include "ui/qt/uQZ.h"

#include "export/distribution_file.h"
#include "probability/number_text.h"
#include "tests/support/files.h"
#include "tests/ui/ui_test_support.h"
#include "ui/qt/application.h"
#include "ui/qt/uInfo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>

#include <clocale>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using qz::TfrmQZ;
using qz::UpDown;
using namespace Qt::StringLiterals;

namespace {

// Returns a "<missing>" marker instead of an empty array when the file cannot be opened. A file
// that was never written then fails a byte comparison visibly and is never mistaken for an empty
// export.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// A failed open is recorded as a test failure, but QVERIFY returns only from this helper. The
// calling test goes on with a file that holds no prepared content.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Records the buttons' enable changes in the order they happen.
class EnableRecorder : public QObject {
public:
    // One entry per EnabledChange, such as "btndraw off". The order of the list is the order in
    // which Qt delivered the events.
    QStringList changes;

protected:
    // Returns false, so the button still handles every event itself. The recorder only observes.
    // EnabledChange arrives after the flag has changed, so isEnabled() already reads the new
    // state.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* widget = static_cast<QWidget*>(watched);
            changes << widget->objectName() + (widget->isEnabled() ? u" on"_s : u" off"_s);
        }
        return false;
    }
};

// Keeps the caption a label has when it is painted for the first time.
class FirstPaint : public QObject {
public:
    // Caption at the first paint. It stays empty until painted becomes true.
    QString text;
    bool painted = false;

protected:
    // Only the first Paint event is kept. Later repaints, after clicks or layout changes, leave
    // the stored text alone.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            text = static_cast<QLabel*>(watched)->text();
        }
        return false;
    }
};

// nobody, the user without any rights of its own.
constexpr uid_t kUnprivileged = 65534;

// Drops the rights of root while it lives, so a read-only folder is read-only for root too.
class UnprivilegedScope {
public:
    // Records whether the effective user is root, and only then switches the effective uid. A run
    // as a normal user changes nothing, because file permissions already apply to it. Switching
    // only the effective uid keeps the saved uid 0, which is what lets the destructor switch back.
    UnprivilegedScope() : wasRoot_(geteuid() == 0) {
        if (wasRoot_) {
            QVERIFY(seteuid(kUnprivileged) == 0);
        }
    }
    // Restores root only if the constructor left it. The result of seteuid is discarded because a
    // destructor cannot report a failure to QTest.
    ~UnprivilegedScope() {
        if (wasRoot_) {
            (void)seteuid(0);
        }
    }

private:
    // Decides whether the destructor has anything to restore.
    bool wasRoot_;
};

// Throws from inside event handling for QEvent::User and passes every other event on unchanged.
// This lets a test send an exception straight into the application's event dispatch, with no
// handler wrapper around it.
class ThrowingObject : public QObject {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("Fehler im Ereignis");
        }
        return QObject::event(event);
    }
};

} // namespace

// Each test slot runs between init and cleanup, so it gets a newly built window and a fresh
// message-box watcher. Nothing a test changes carries over to the next one.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TfrmQZ> window;
    // Records every message box opened while it lives. Tests read its shown list to count boxes
    // and check text, title, icon and button count.
    std::unique_ptr<MessageBoxWatcher> boxes;

    // Looks a control up by object name among the window's descendants. A missing name stops the
    // whole run with qFatal, so a null pointer is never dereferenced inside a comparison.
    template <typename T = QWidget> T* Control(const QString& name) {
        T* control = window->findChild<T*>(name);
        if (control == nullptr) {
            qFatal("no control %s", qPrintable(name));
        }
        return control;
    }
    // Shortcuts used by data-driven tests, whose rows name controls as strings.
    QLabel* Label(const QString& name) { return Control<QLabel>(name); }
    UpDown* Arrows(const QString& name) { return Control<UpDown>(name); }

    // Returns the six count labels in W4, W6, W8, W10, W12, W20 order. Every expected dice list in
    // this class uses the same order.
    QStringList DiceLabelTexts() {
        QStringList texts;
        for (const char* name : {"lblw4", "lblw6", "lblw8", "lblw10", "lblw12", "lblw20"}) {
            texts << Label(QString::fromLatin1(name))->text();
        }
        return texts;
    }

    // Moves the step only upward, one real arrow click at a time, so every intermediate step runs
    // the window's click handling. A target at or below the current step clicks nothing. From the
    // start step 3, StepTo(10) makes seven clicks.
    void StepTo(int step) {
        while (window->udTS->Position() < step) {
            ClickArrow(window->udTS, true);
        }
    }

private slots:
    // The watcher is created before the window, so any box opened from then on is recorded. The
    // comma separator makes the expected texts such as "0,4" independent of the host locale.
    // Waiting for exposure means clicks and paints reach a mapped window.
    void init() {
        boxes = std::make_unique<MessageBoxWatcher>();
        window = std::make_unique<TfrmQZ>();
        window->SetDecimalSeparator(',');
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window goes first, while the watcher still exists. frmInfo is cleared because accessKeys
    // points it at an info form on its own stack, which is gone after that test.
    void cleanup() {
        window.reset();
        boxes.reset();
        qz::frmInfo = nullptr;
    }

    // Expected captions of the value labels right after construction, before any click or command.
    void startState_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("step") << "lblTS"
                              << "3";
        QTest::newRow("W4") << "lblw4"
                            << "1";
        for (const char* name : {"lblw6", "lblw8", "lblw10", "lblw12", "lblw20"}) {
            QTest::newRow(name) << name << "0";
        }
        QTest::newRow("threshold") << "lblS"
                                   << "10";
        QTest::newRow("maximum") << "lblmax"
                                 << "20";
        QTest::newRow("probability") << "lblP"
                                     << "P(X>10)=";
        // The chart's maximum label starts at 10, although the maximum up-down starts at 20. That
        // label changes only when a distribution is drawn.
        QTest::newRow("chart maximum") << "lbldiamax"
                                       << "10";
    }
    // Checks the captions only. The positions behind them are checked separately in
    // startPositions.
    void startState() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QCOMPARE(Label(label)->text(), text);
    }

    // Start pool of step 3: one W4 and no other dice. The step is 3, the threshold 10 and the
    // maximum 20.
    void startPositions() {
        const UpDown* dice[] = {window->udw4,  window->udw6,  window->udw8,
                                window->udw10, window->udw12, window->udw20};
        QCOMPARE(dice[0]->Position(), 1);
        for (int i = 1; i < 6; ++i) {
            QCOMPARE(dice[i]->Position(), 0);
        }
        QCOMPARE(window->udTS->Position(), 3);
        QCOMPARE(window->udS->Position(), 10);
        QCOMPARE(window->udmax->Position(), 20);
    }

    // The dice of step 3 are there before anything is painted.
    void firstPaintShowsStepPool() {
        // A separate window is needed, because the one from init has already painted. The filter
        // is installed before show(), so the very first Paint of lblw4 is caught. A "1" proves the
        // step-3 pool was applied before painting.
        TfrmQZ fresh;
        FirstPaint first;
        fresh.lblw4->installEventFilter(&first);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QTRY_VERIFY(first.painted);
        QCOMPARE(first.text, u"1"_s);
    }

    // A normal top-level window (listed in taskbars, transient for nothing) with a title, a
    // close box and a fixed size, and no maximize or minimize box.
    void windowFrame() {
        QCOMPARE(window->windowTitle(), u"Wahrscheinlichkeitsrechner Würfelsystem QZ"_s);
        QCOMPARE(window->windowType(), Qt::Window);
        // CustomizeWindowHint together with only the title and close hints is what leaves out the
        // minimize and maximize boxes.
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(window->windowHandle() != nullptr);
        QCOMPARE(window->windowHandle()->transientParent(), nullptr);
        QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));
        // Equal minimum and maximum size mean the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(601, 149));
        const QWidget* client = window->centralWidget();
        QCOMPARE(client->size(), QSize(331, 376));
        // The client area starts right below the menu bar. The window's height is the menu bar
        // plus a client height of 376.
        QCOMPARE(client->y(), window->menuBar()->height());
        QCOMPARE(window->height(), window->menuBar()->height() + 376);
        // The window background uses the button colour of the same palette.
        QCOMPARE(window->palette().color(QPalette::Window),
                 window->palette().color(QPalette::Button));
    }

    // Rectangles are in the coordinates of the named parent. "client" is the object name of the
    // central widget, because the test compares the parent's objectName.
    void controlPlaces_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "client" << QRect(5, 45, 321, 41);
        QTest::newRow("GroupBox2") << "GroupBox2"
                                   << "client" << QRect(85, 0, 91, 41);
        QTest::newRow("GroupBox3") << "GroupBox3"
                                   << "client" << QRect(5, 90, 256, 41);
        QTest::newRow("GroupBox4") << "GroupBox4"
                                   << "client" << QRect(5, 0, 76, 41);
        QTest::newRow("GroupBox5") << "GroupBox5"
                                   << "client" << QRect(5, 135, 321, 236);
        QTest::newRow("GroupBox6") << "GroupBox6"
                                   << "client" << QRect(180, 0, 146, 41);
        QTest::newRow("btncalc") << "btncalc"
                                 << "client" << QRect(265, 90, 61, 21);
        QTest::newRow("btndraw") << "btndraw"
                                 << "client" << QRect(265, 110, 61, 21);
        QTest::newRow("udTS") << "udTS"
                              << "GroupBox4" << QRect(30, 15, 11, 16);
        QTest::newRow("udS") << "udS"
                             << "GroupBox2" << QRect(30, 15, 11, 16);
        QTest::newRow("udmax") << "udmax"
                               << "GroupBox6" << QRect(100, 15, 11, 16);
        QTest::newRow("udw4") << "udw4"
                              << "GroupBox1" << QRect(15, 15, 11, 16);
        QTest::newRow("udw10") << "udw10"
                               << "GroupBox1" << QRect(165, 15, 11, 16);
        QTest::newRow("udw12") << "udw12"
                               << "GroupBox1" << QRect(220, 15, 11, 16);
        QTest::newRow("udw20") << "udw20"
                               << "GroupBox1" << QRect(275, 15, 11, 16);
        QTest::newRow("imgP") << "imgP"
                              << "GroupBox5" << QRect(10, 15, 306, 206);
        QTest::newRow("imgcy") << "imgcy"
                               << "GroupBox5" << QRect(5, 15, 6, 206);
        QTest::newRow("imgcx") << "imgcx"
                               << "GroupBox5" << QRect(10, 220, 306, 6);
    }
    // Checks both the parent and the geometry. A control moved into another group box fails even
    // if its rectangle happens to match.
    void controlPlaces() {
        QFETCH(QString, control);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QWidget* widget = Control(control);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), place);
    }

    // Labels keep their left edge and take the size of their text in their font.
    void labelPlaces_data() {
        // Caption and the expected pixel font size: 13 for the bold labels in the group boxes, 11
        // for the chart's axis labels, which are not bold.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pixels");
        QTest::newRow("lblTS") << "lblTS"
                               << "GroupBox4" << QPoint(45, 15) << "3" << 13;
        QTest::newRow("Label6") << "Label6"
                                << "GroupBox4" << QPoint(5, 15) << "TS" << 13;
        QTest::newRow("lblS") << "lblS"
                              << "GroupBox2" << QPoint(45, 15) << "10" << 13;
        QTest::newRow("Label4") << "Label4"
                                << "GroupBox2" << QPoint(10, 15) << "X>" << 13;
        QTest::newRow("lblmax") << "lblmax"
                                << "GroupBox6" << QPoint(114, 15) << "20" << 13;
        QTest::newRow("Label10") << "Label10"
                                 << "GroupBox6" << QPoint(10, 15) << "Maximalwert:" << 13;
        QTest::newRow("lblw12") << "lblw12"
                                << "GroupBox1" << QPoint(210, 15) << "0" << 13;
        QTest::newRow("Label3") << "Label3"
                                << "GroupBox1" << QPoint(75, 15) << "W6" << 13;
        QTest::newRow("Label11") << "Label11"
                                 << "GroupBox1" << QPoint(285, 15) << "W20" << 13;
        QTest::newRow("lblP") << "lblP"
                              << "GroupBox3" << QPoint(5, 15) << "P(X>10)=" << 13;
        QTest::newRow("Label1") << "Label1"
                                << "GroupBox5" << QPoint(4, 15) << "1" << 11;
        QTest::newRow("Label8") << "Label8"
                                << "GroupBox5" << QPoint(4, 221) << "0" << 11;
    }
    // The last check requires the label's size to equal its sizeHint. This holds only if the label
    // was resized to its text, as the autosizing layout intends.
    void labelPlaces() {
        QFETCH(QString, label);
        QFETCH(QString, parent);
        QFETCH(QPoint, place);
        QFETCH(QString, caption);
        QFETCH(int, pixels);
        QLabel* control = Label(label);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->pos(), place);
        QCOMPARE(control->text(), caption);
        QCOMPARE(control->font().pixelSize(), pixels);
        QCOMPARE(control->font().bold(), pixels == 13);
        QCOMPARE(control->size(), control->sizeHint());
    }

    // Later siblings lie on top: the strips over the chart, the up-downs over the labels.
    void creationOrder_data() {
        // children() lists the widgets in creation order. Widgets created later are stacked above
        // earlier siblings.
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("client") << "client"
                                << QStringList{u"GroupBox1"_s, u"GroupBox2"_s, u"GroupBox3"_s,
                                               u"GroupBox4"_s, u"GroupBox5"_s, u"btncalc"_s,
                                               u"GroupBox6"_s, u"btndraw"_s};
        QTest::newRow("GroupBox1")
            << "GroupBox1"
            << QStringList{u"lblw4"_s,   u"Label2"_s, u"Label3"_s, u"lblw6"_s,  u"Label5"_s,
                           u"lblw8"_s,   u"Label7"_s, u"lblw10"_s, u"Label9"_s, u"lblw12"_s,
                           u"Label11"_s, u"lblw20"_s, u"udw4"_s,   u"udw6"_s,   u"udw8"_s,
                           u"udw10"_s,   u"udw12"_s,  u"udw20"_s};
        QTest::newRow("GroupBox4")
            << "GroupBox4" << QStringList{u"lblTS"_s, u"Label6"_s, u"udTS"_s};
        QTest::newRow("GroupBox2") << "GroupBox2" << QStringList{u"lblS"_s, u"Label4"_s, u"udS"_s};
        QTest::newRow("GroupBox6")
            << "GroupBox6" << QStringList{u"lblmax"_s, u"Label10"_s, u"udmax"_s};
        QTest::newRow("GroupBox5")
            << "GroupBox5" << QStringList{u"imgP"_s,      u"Label1"_s, u"Label8"_s,
                                          u"lbldiamax"_s, u"imgcy"_s,  u"imgcx"_s};
    }
    // Only named widgets are compared. Unnamed internal children and non-widget objects such as
    // layouts or models are skipped, so they cannot shift the list.
    void creationOrder() {
        QFETCH(QString, parent);
        QFETCH(QStringList, children);
        QStringList found;
        for (QObject* child : Control(parent)->children()) {
            if (child->isWidgetType() && !child->objectName().isEmpty()) {
                found << child->objectName();
            }
        }
        QCOMPARE(found, children);
    }

    // Group box titles and the two command captions, all in German as shown to the user.
    void groupCaptions() {
        const std::pair<QString, QString> captions[] = {
            {u"GroupBox1"_s, u"Würfel"_s},
            {u"GroupBox2"_s, u"Würfelergebnis"_s},
            {u"GroupBox3"_s, u"Wahrscheinlichkeit"_s},
            {u"GroupBox4"_s, u"Trefferstufe"_s},
            {u"GroupBox5"_s, u"Wahrscheinlichkeitsverteilung"_s},
            {u"GroupBox6"_s, u"Verteilung berechnen"_s},
        };
        for (const auto& [name, caption] : captions) {
            QCOMPARE(Control<QGroupBox>(name)->title(), caption);
        }
        QCOMPARE(window->btncalc->text(), u"Einzelwert"_s);
        QCOMPARE(window->btndraw->text(), u"Verteilung"_s);
    }

    // Focus starts on btncalc, and Tab and Backtab only alternate between the two command buttons.
    // The up-downs have NoFocus, so neither keyboard nor mouse gives them focus.
    void onlyButtonsTakeFocus() {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(QApplication::focusWidget(), window->btncalc);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->btndraw);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->btncalc);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window->btndraw);
        for (UpDown* upDown : window->findChildren<UpDown*>()) {
            QCOMPARE(upDown->focusPolicy(), Qt::NoFocus);
        }
    }

    // Space on a command button, a click on an up-down, Space again: the second key press
    // reaches the same button, although the command greyed it meanwhile. Keys go to the
    // window, as the system delivers them, not to a widget picked by the test.
    void commandButtonKeepsTheFocus_data() {
        // Each row names the command button, the up-down to click between the two presses, and the
        // label whose prefix shows the result before and after.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("upDown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("firstResult");
        QTest::addColumn<QString>("secondResult");
        // One click raises the threshold from 10 to 11, so the second Einzelwert readout starts
        // "P(X>11)=".
        QTest::newRow("Einzelwert, threshold up") << "btncalc"
                                                  << "udS"
                                                  << "lblP"
                                                  << "P(X>10)="
                                                  << "P(X>11)=";
        // One click raises the maximum from 20 to 21, and the second Verteilung run sets the
        // chart's maximum label to 21.
        QTest::newRow("Verteilung, maximum up") << "btndraw"
                                                << "udmax"
                                                << "lbldiamax"
                                                << "20"
                                                << "21";
    }
    void commandButtonKeepsTheFocus() {
        QFETCH(QString, button);
        QFETCH(QString, upDown);
        QFETCH(QString, label);
        QFETCH(QString, firstResult);
        QFETCH(QString, secondResult);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // TabFocusReason gives the button focus the way keyboard navigation would, before any key
        // is sent.
        auto* command = Control<QPushButton>(button);
        command->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), command);
        auto* result = Control<QLabel>(label);

        // The key goes to the native window handle, so Qt routes it to the current focus widget as
        // it would for real input.
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        // startsWith is used because the single-value readout continues with the number after the
        // prefix.
        QVERIFY2(result->text().startsWith(firstResult), qPrintable(result->text()));
        // The command disabled both buttons while it ran, yet focus is back on the same button
        // afterwards.
        QCOMPARE(QApplication::focusWidget(), command);
        // An up-down click must not move focus, which NoFocus on the up-downs ensures.
        ClickArrow(Control<UpDown>(upDown), true);
        QCOMPARE(QApplication::focusWidget(), command);
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        QVERIFY2(result->text().startsWith(secondResult), qPrintable(result->text()));
        QCOMPARE(QApplication::focusWidget(), command);
        QVERIFY(command->hasFocus());
    }

    // A mouse click runs the command too; afterwards Return reaches the clicked button.
    void clickedButtonTakesReturn() {
        // After the mouse click, btndraw holds focus. The maximum is then lowered from 20 to 19
        // without a command. Return sent to the window must rerun the distribution, which the
        // label's new value 19 shows.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QCOMPARE(window->lbldiamax->text(), u"20"_s);
        ClickArrow(window->udmax, false);
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        QCOMPARE(window->lbldiamax->text(), u"19"_s);
    }

    // What a screen reader finds for each up-down: a spin box named after what it sets,
    // labelled by its value label, with its position and range as value, and two actions.
    void accessibleUpDown_data() {
        // Per up-down: its value label, the accessible name, and the current value with the
        // minimum and maximum of its range.
        QTest::addColumn<QString>("upDown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("step") << "udTS"
                              << "lblTS"
                              << "Trefferstufe" << 3 << 3 << 50;
        QTest::newRow("threshold") << "udS"
                                   << "lblS"
                                   << "Würfelergebnis" << 10 << 0 << 200;
        QTest::newRow("maximum") << "udmax"
                                 << "lblmax"
                                 << "Maximalwert" << 20 << 1 << 100;
        QTest::newRow("W4") << "udw4"
                            << "lblw4"
                            << "Anzahl W4" << 1 << 0 << 9;
        QTest::newRow("W6") << "udw6"
                            << "lblw6"
                            << "Anzahl W6" << 0 << 0 << 9;
        QTest::newRow("W8") << "udw8"
                            << "lblw8"
                            << "Anzahl W8" << 0 << 0 << 9;
        QTest::newRow("W10") << "udw10"
                             << "lblw10"
                             << "Anzahl W10" << 0 << 0 << 9;
        QTest::newRow("W12") << "udw12"
                             << "lblw12"
                             << "Anzahl W12" << 0 << 0 << 9;
        QTest::newRow("W20") << "udw20"
                             << "lblw20"
                             << "Anzahl W20" << 0 << 0 << 9;
    }
    // Checks the relation in both directions. The up-down is labelled by its value label, and that
    // label labels exactly one object, which is this up-down.
    void accessibleUpDown() {
        QFETCH(QString, upDown);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(Control<UpDown>(upDown));
        QVERIFY(control != nullptr);
        QCOMPARE(control->role(), QAccessible::SpinBox);
        QCOMPARE(control->text(QAccessible::Name), name);
        QCOMPARE(control->text(QAccessible::Value), QString::number(value));
        // Not focusable, in line with the NoFocus policy checked in onlyButtonsTakeFocus.
        QVERIFY(!control->state().focusable);
        QAccessibleValueInterface* range = control->valueInterface();
        QVERIFY(range != nullptr);
        QCOMPARE(range->currentValue().toInt(), value);
        QCOMPARE(range->minimumValue().toInt(), minimum);
        QCOMPARE(range->maximumValue().toInt(), maximum);
        QCOMPARE(range->minimumStepSize().toInt(), 1);
        QAccessibleActionInterface* actions = control->actionInterface();
        QVERIFY(actions != nullptr);
        // Exactly two actions, increase and then decrease, with no others added.
        QCOMPARE(actions->actionNames(),
                 (QStringList{QAccessibleActionInterface::increaseAction(),
                              QAccessibleActionInterface::decreaseAction()}));
        const auto labels = control->relations(QAccessible::Label);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first().first->object(), Control<QLabel>(label));
        QAccessibleInterface* valueLabel =
            QAccessible::queryAccessibleInterface(Control<QLabel>(label));
        const auto labelled = valueLabel->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.first().first->object(), Control<UpDown>(upDown));
    }

    // The actions step as a click does: the value label follows, the step fills the dice,
    // and the ends of the range hold.
    void accessibleActionsStepAsAClick() {
        QAccessibleActionInterface* step =
            QAccessible::queryAccessibleInterface(window->udTS)->actionInterface();
        // Raising step 3 to 4 turns the pool into one W6, as a click does.
        step->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(window->lblTS->text(), u"4"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        // The second decrease finds the step already at its minimum of 3 and changes nothing. The
        // step-3 pool of one W4 is back.
        step->doAction(QAccessibleActionInterface::decreaseAction());
        step->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(window->lblTS->text(), u"3"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));

        QAccessibleInterface* w4 = QAccessible::queryAccessibleInterface(window->udw4);
        // Counts clicked signals, so actions and value changes can be compared with real arrow
        // clicks.
        QSignalSpy clicks(window->udw4, &UpDown::clicked);
        w4->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(window->lblw4->text(), u"2"_s);
        // A value set directly goes step by step, each a click, and stops at the range's end.
        w4->valueInterface()->setCurrentValue(12);
        // The requested 12 stops at the maximum 9. Going from 2 to 9 takes seven steps, which
        // together with the earlier increase makes 8 clicks.
        QCOMPARE(window->udw4->Position(), 9);
        QCOMPARE(clicks.size(), 8);
        QCOMPARE(window->lblw4->text(), u"9"_s);
        QCOMPARE(w4->text(QAccessible::Value), u"9"_s);
        // At the top of the range, increase neither moves the up-down nor emits a click, so the
        // count stays 8.
        w4->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(clicks.size(), 8);
        // The step set by value fills the dice from the table, as its clicks do.
        QAccessible::queryAccessibleInterface(window->udTS)->valueInterface()->setCurrentValue(10);
        // Step 10 gives one W6 and one W10, the same pool that singleValue reaches by clicking.
        QCOMPARE(window->lblTS->text(), u"10"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s}));
    }

    // The chart is named, and its description says what is drawn and what the last readout
    // showed.
    void accessibleChart() {
        // The chart is exposed as a Chart role with a German name. Its description starts with the
        // text for "no distribution yet".
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(window->imgP);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), u"Wahrscheinlichkeitsverteilung"_s);
        QCOMPARE(chart->text(QAccessible::Description), u"Keine Verteilung berechnet"_s);
        // SetPosition sets the maximum without a click. The drawing picks it up when btndraw is
        // clicked, giving k from 0 to 10.
        window->udmax->SetPosition(10);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QCOMPARE(chart->text(QAccessible::Description), u"P(X>k) für k = 0 bis 10"_s);
        // Not where another test left the pointer: a move to the same place is no move.
        QTest::mouseMove(window->imgP, QPoint(95, 120));
        // QTRY because the move is delivered through the event queue before the readout text
        // changes. With one W4, P(X>3) is 1/4, shown as 0,25 with the comma separator.
        QTRY_COMPARE(chart->text(QAccessible::Description),
                     u"P(X>k) für k = 0 bis 10; unter dem Zeiger: P(X>3)=0,25"_s);
        // A new distribution: the old readout no longer belongs to it.
        ClickArrow(window->udmax, true);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QCOMPARE(chart->text(QAccessible::Description), u"P(X>k) für k = 0 bis 11"_s);
    }

    // Every up-down and both ends of its range; the program sets the start position, which
    // must not count as a click.
    void upDownStep_data() {
        // Per row: the up-down, its value label, the start position set by the program, which
        // arrow to click (true for upper), and the expected position afterwards.
        QTest::addColumn<QString>("upDown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("expected");
        // Each up-down gets one step inside the range on each side and one click against each end.
        // Clicking against an end must leave the position alone.
        QTest::newRow("step up") << "udTS"
                                 << "lblTS" << 3 << true << 4;
        QTest::newRow("step down") << "udTS"
                                   << "lblTS" << 4 << false << 3;
        QTest::newRow("step at 50") << "udTS"
                                    << "lblTS" << 50 << true << 50;
        QTest::newRow("step at 3") << "udTS"
                                   << "lblTS" << 3 << false << 3;
        QTest::newRow("threshold up") << "udS"
                                      << "lblS" << 199 << true << 200;
        QTest::newRow("threshold at 200") << "udS"
                                          << "lblS" << 200 << true << 200;
        QTest::newRow("threshold down") << "udS"
                                        << "lblS" << 1 << false << 0;
        QTest::newRow("threshold at 0") << "udS"
                                        << "lblS" << 0 << false << 0;
        QTest::newRow("maximum up") << "udmax"
                                    << "lblmax" << 99 << true << 100;
        QTest::newRow("maximum at 100") << "udmax"
                                        << "lblmax" << 100 << true << 100;
        QTest::newRow("maximum down") << "udmax"
                                      << "lblmax" << 2 << false << 1;
        QTest::newRow("maximum at 1") << "udmax"
                                      << "lblmax" << 1 << false << 1;
        const char* dice[][2] = {{"udw4", "lblw4"},   {"udw6", "lblw6"},   {"udw8", "lblw8"},
                                 {"udw10", "lblw10"}, {"udw12", "lblw12"}, {"udw20", "lblw20"}};
        // Four rows per die, named like "udw4 up", covering 8→9, 9 held, 1→0 and 0 held.
        for (const auto& [upDown, label] : dice) {
            QTest::addRow("%s up", upDown) << upDown << label << 8 << true << 9;
            QTest::addRow("%s at 9", upDown) << upDown << label << 9 << true << 9;
            QTest::addRow("%s down", upDown) << upDown << label << 1 << false << 0;
            QTest::addRow("%s at 0", upDown) << upDown << label << 0 << false << 0;
        }
    }
    // SetPosition must emit no clicked signal, which the zero count right after it proves. When
    // the end holds, there is no click and the label keeps its old caption. Otherwise there is
    // exactly one click, the label shows the new number, and it is resized to fit.
    void upDownStep() {
        QFETCH(QString, upDown);
        QFETCH(QString, label);
        QFETCH(int, start);
        QFETCH(bool, upper);
        QFETCH(int, expected);
        UpDown* arrows = Arrows(upDown);
        QSignalSpy clicks(arrows, &UpDown::clicked);
        arrows->SetPosition(start);
        QCOMPARE(clicks.count(), 0);
        const QString before = Label(label)->text();

        ClickArrow(arrows, upper);

        QCOMPARE(arrows->Position(), expected);
        if (expected == start) {
            QCOMPARE(clicks.count(), 0);
            QCOMPARE(Label(label)->text(), before);
        } else {
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(Label(label)->text(), QString::number(expected));
            QCOMPARE(Label(label)->size(), Label(label)->sizeHint());
        }
    }

    // Held down, an arrow keeps stepping by 1 up to the end of the range, one click each.
    void heldArrowRepeatsUpToTheEnd() {
        UpDown* arrows = window->udw8;
        QSignalSpy clicks(arrows, &UpDown::clicked);
        arrows->SetPosition(6);
        QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(5, 3));
        QCOMPARE(arrows->Position(), 7);
        QTRY_COMPARE_WITH_TIMEOUT(arrows->Position(), 9, 3000);
        QTest::qWait(3 * UpDown::kRepeatIntervalMs);
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(5, 3));
        QCOMPARE(arrows->Position(), 9);
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(window->lblw8->text(), u"9"_s);

        // A short press on the lower half steps once, from 9 to 8. The wait covers the repeat
        // delay plus two intervals, so any repeat after release would have shown up as a second
        // step.
        QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(5, 12));
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(5, 12));
        QTest::qWait(UpDown::kRepeatDelayMs + 2 * UpDown::kRepeatIntervalMs);
        QCOMPARE(arrows->Position(), 8);
        QCOMPARE(clicks.count(), 4);
    }

    // One step up from 3 gives the step-4 pool: a single W6 and nothing else.
    void stepClickFillsDice() {
        ClickArrow(window->udTS, true);
        QCOMPARE(window->lblTS->text(), u"4"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
    }

    // Counts changed by hand, here five W4 and one W20 at step 3, do not change the step label.
    // The next step click replaces them all with step 4's pool, so both hand-set up-downs go back
    // to 0.
    void handSetCountsGiveWayToTheNextStep() {
        for (int i = 0; i < 4; ++i) {
            ClickArrow(window->udw4, true);
        }
        ClickArrow(window->udw20, true);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"5"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s}));
        QCOMPARE(window->lblTS->text(), u"3"_s);

        ClickArrow(window->udTS, true);

        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QCOMPARE(window->udw4->Position(), 0);
        QCOMPARE(window->udw20->Position(), 0);
    }

    // Step 14 gives one W4 and one W20. Step 50 gives two W8, three W10 and two W20. Step 2 is
    // below the table, so all counts are zero.
    void applyStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("dice");
        QTest::newRow("14") << 14 << QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s};
        QTest::newRow("50") << 50 << QStringList{u"0"_s, u"0"_s, u"2"_s, u"3"_s, u"0"_s, u"2"_s};
        QTest::newRow("outside the table")
            << 2 << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    }
    // ApplyStep sets both the count labels and the positions in the logic. It leaves the step
    // label and up-down alone, so lblTS still reads 3.
    void applyStep() {
        QFETCH(int, step);
        QFETCH(QStringList, dice);
        window->ApplyStep(step);
        QCOMPARE(DiceLabelTexts(), dice);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(QString::number(window->Logic().DiceCountPosition(i)), dice[i]);
        }
        QCOMPARE(window->lblTS->text(), u"3"_s);
    }

    // The separator passed to SetDecimalSeparator is the only thing that differs in the printed
    // probability: 0,4 against 0.4.
    void singleValue_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << ',' << "P(X>10)=0,4";
        QTest::newRow("point") << '.' << "P(X>10)=0.4";
    }
    void singleValue() {
        QFETCH(char, separator);
        QFETCH(QString, text);
        window->SetDecimalSeparator(separator);
        // Step 10, reached by clicks, gives one W6 and one W10, for which the test expects
        // P(X>10)=0,4.
        StepTo(10);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s}));

        QTest::mouseClick(window->btncalc, Qt::LeftButton);

        QCOMPARE(window->lblP->text(), text);
        QCOMPARE(window->lblP->size(), window->lblP->sizeHint());
        QVERIFY(window->btncalc->isEnabled());
        QVERIFY(window->btndraw->isEnabled());
        // Inputs changed afterwards compute nothing.
        ClickArrow(window->udS, true);
        ClickArrow(window->udw4, true);
        QCOMPARE(window->lblP->text(), text);
    }

    // Both commands must produce the same sequence of enable changes.
    void buttonsGreyedAroundCommand_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Einzelwert") << "btncalc";
        QTest::newRow("Verteilung") << "btndraw";
    }
    // Expected order: btndraw is disabled before btncalc, and re-enabled in the same order after
    // the command. Each filter only records, so the buttons behave as without it.
    void buttonsGreyedAroundCommand() {
        QFETCH(QString, button);
        EnableRecorder recorder;
        window->btncalc->installEventFilter(&recorder);
        window->btndraw->installEventFilter(&recorder);
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(recorder.changes, (QStringList{u"btndraw off"_s, u"btncalc off"_s, u"btndraw on"_s,
                                                u"btncalc on"_s}));
    }

    // The smallest maximum, the start value, and the largest maximum, which gives the widest label
    // text.
    void distributionKeepsMaximumLabelAtRightEdge_data() {
        QTest::addColumn<int>("maximum");
        QTest::newRow("1") << 1;
        QTest::newRow("20") << 20;
        QTest::newRow("100") << 100;
    }
    // A distribution over maximum m has m+1 entries, for k = 0 to m. The maximum label is
    // right-aligned at 317, since geometry().right() is the last pixel, 316, whatever the width of
    // its text. Drawing leaves the single-value label at its start caption.
    void distributionKeepsMaximumLabelAtRightEdge() {
        QFETCH(int, maximum);
        window->udmax->SetPosition(maximum);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QCOMPARE(window->State().distribution.size(), std::size_t(maximum) + 1);
        QCOMPARE(window->lbldiamax->text(), QString::number(maximum));
        QCOMPARE(window->lbldiamax->geometry().right() + 1, 317);
        QCOMPARE(window->lbldiamax->size(), window->lbldiamax->sizeHint());
        QCOMPARE(window->lblP->text(), u"P(X>10)="_s);
    }

    // The pointer over the chart reaches the readout through the window's handler.
    void pointerOverChartShowsEntry() {
        // With maximum 10 and the start pool of one W4, the test expects x=65 on the chart to read
        // k=2, where P(X>2)=0,5.
        window->udmax->SetPosition(10);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QTest::mouseMove(window->imgP, QPoint(65, 100));
        QTRY_COMPARE(window->lblP->text(), u"P(X>2)=0,5"_s);
        // The window keeps the last pointer position in imgP coordinates.
        // formShowResetsMarksAndAppliesStep shows these marks being zeroed.
        QCOMPARE(window->State().lastMarkX, 65);
        QCOMPARE(window->State().lastMarkY, 100);
        QCOMPARE(window->lblP->size(), window->lblP->sizeHint());
    }

    void formShowResetsMarksAndAppliesStep() {
        // Non-zero marks are planted so the reset on show can be seen.
        window->State().lastMarkX = 17;
        window->State().lastMarkY = 9;
        // SetPosition moves the step up-down to 8 without a click. lblTS therefore still reads 3,
        // and the dice are not filled yet.
        window->udTS->SetPosition(8);
        ClickArrow(window->udw4, true);
        window->hide();
        window->show();
        QCOMPARE(window->State().lastMarkX, 0);
        QCOMPARE(window->State().lastMarkY, 0);
        // On show, the dice come from the step up-down's position 8 (two W6), replacing the W4
        // added by hand. The step label stays at 3, because showing does not rewrite it.
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QCOMPARE(window->lblTS->text(), u"3"_s);
    }

    // Menu and item captions carry & access keys, and neither item has a keyboard shortcut.
    void menu() {
        QCOMPARE(window->Datei1->title(), u"&Datei"_s);
        QCOMPARE(window->Hilfe1->title(), u"&Hilfe"_s);
        QCOMPARE(window->Diagrammexportieren1->text(), u"Verteilung &Exportieren (*.xls)"_s);
        QCOMPARE(window->Info1->text(), u"Info ..."_s);
        for (QAction* action : {window->Diagrammexportieren1, window->Info1}) {
            QVERIFY(action->isEnabled());
            QVERIFY(action->shortcut().isEmpty());
        }
    }

    void accessKeys() {
        // The Info command reaches the form through frmInfo, so it points at this local form.
        // cleanup sets it back to null.
        qz::TfrmInfo info;
        qz::frmInfo = &info;
        int dialogs = 0;
        // Replaces the dialog's exec with a counter. Returning nullopt answers like a cancelled
        // dialog, so nothing is written.
        window->SetSaveDialogRunner([&](QFileDialog&) -> std::optional<QString> {
            ++dialogs;
            return std::nullopt;
        });
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        // Alt+D opens the Datei menu through its access key. E then picks the export item, which
        // closes the menu and runs the dialog once.
        QTest::keyClick(window.get(), Qt::Key_D, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), window->Datei1);
        QTest::keyClick(window->Datei1, Qt::Key_E);
        QTRY_COMPARE(dialogs, 1);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

        // Alt+H opens Hilfe. Return triggers its highlighted item, which shows the Info form.
        QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), window->Hilfe1);
        QTest::keyClick(window->Hilfe1, Qt::Key_Return);
        QTRY_VERIFY(info.isVisible());
    }

    // Without a computed distribution, the export still writes the header, a pool row of six zeros
    // with a trailing tab, and the "k:" header, with no data rows. The pool row is all zeros
    // although one W4 is set, because the file describes the stored distribution.
    void exportBeforeAnyComputation() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"leer.xls"_s);
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(ReadAll(path), QByteArray("W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                           "0\t0\t0\t0\t0\t0\t\r\n"
                                           "k:\tP(X>k):\r\n"));
        QVERIFY(boxes->shown.isEmpty());
    }

    // With the maximum at 5 there are six rows, k = 0 to 5, with comma decimals. For one W4, k = 0
    // to 3 reads 1, 0,75, 0,5 and 0,25.
    void exportAfterDistribution() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"w4.xls"_s);
        window->udmax->SetPosition(5);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(ReadAll(path), QByteArray("W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                           "1\t0\t0\t0\t0\t0\t\r\n"
                                           "k:\tP(X>k):\r\n"
                                           "0\t1\r\n1\t0,75\r\n2\t0,5\r\n3\t0,25\r\n"
                                           "4\t0,25\r\n5\t0,1875\r\n"));
    }

    // "Verteilung" at step 3, then "Einzelwert" at step 10: the rows and the pool row both
    // belong to the table, exactly the bytes the writer makes of them.
    void exportPairsTheTableWithItsOwnPool() {
        // The distribution is drawn at step 3 with maximum 20. StepTo(10) and Einzelwert then
        // change the pool, but not the stored table.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gemischt.xls"_s);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        StepTo(10);
        QTest::mouseClick(window->btncalc, Qt::LeftButton);
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        window->Diagrammexportieren1->trigger();

        const qz::CalculatorState& state = window->State();
        const QByteArray bytes = ReadAll(path);
        // The file must equal, byte for byte, what DistributionFileText makes of the state's
        // stored counts and distribution, using the comma separator.
        QCOMPARE(bytes.toStdString(),
                 qz::DistributionFileText(state.distributionCounts, state.distribution, ','));
        // The rows are one W4's (step 3), so is the pool row, not step 10's of the latest
        // "Einzelwert".
        QVERIFY(bytes.contains("\r\n1\t0\t0\t0\t0\t0\t\r\n"));
        // Three header lines plus 21 data rows, for k = 0 to the start maximum 20.
        QCOMPARE(bytes.count("\r\n"), 3 + 21);
        QVERIFY(bytes.endsWith("\r\n20\t0,0009765625\r\n"));
    }

    // The existing file is written first so that a cancelled export can be shown to leave it as it
    // was. A cancel also shows no box.
    void cancelTouchesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"alt.xls"_s);
        WriteAll(path, "unverändert");
        window->SetSaveDialogRunner(
            [](QFileDialog&) -> std::optional<QString> { return std::nullopt; });
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        window->Diagrammexportieren1->trigger();
        QCOMPARE(ReadAll(path), QByteArray("unverändert"));
        QVERIFY(boxes->shown.isEmpty());
    }

    // The dialog with its file-system model is not part of the start: it comes with the first
    // export and stays, with its settings, for the rest of the run.
    void saveDialogBuiltOnFirstExport() {
        // Before any export, the window owns no file dialog and no file-system model.
        QVERIFY(window->sdDiag == nullptr);
        QVERIFY(window->findChildren<QFileDialog*>().isEmpty());
        QVERIFY(window->findChildren<QFileSystemModel*>().isEmpty());

        // The runner stores the dialog instance it was handed each time, and cancels.
        QList<QFileDialog*> run;
        window->SetSaveDialogRunner([&](QFileDialog& dialog) -> std::optional<QString> {
            run << &dialog;
            return std::nullopt;
        });
        window->Diagrammexportieren1->trigger();
        window->Diagrammexportieren1->trigger();

        // Both exports received the same dialog, which is sdDiag. The window owns exactly one
        // QFileDialog afterwards.
        QCOMPARE(run.size(), 2);
        QVERIFY(run[0] != nullptr);
        QCOMPARE(run[0], window->sdDiag);
        QCOMPARE(run[1], window->sdDiag);
        QCOMPARE(window->findChildren<QFileDialog*>().size(), 1);
        const QFileDialog& dialog = *window->sdDiag;
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.nameFilters(), QStringList{u"Excel-Datei (*.xls)"_s});
        QCOMPARE(dialog.defaultSuffix(), u"xls"_s);
        // The Qt widget dialog is used instead of the platform one, and it replaces existing files
        // without asking.
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }

    // The first export proposes a default, not "erste.xls", and the user confirms erste.xls. The
    // second and third exports propose that path again, and the cancel in between does not clear
    // it.
    void lastConfirmedPathIsProposedAgain() {
        QTemporaryDir dir;
        const QString first = dir.filePath(u"erste.xls"_s);
        QStringList proposed;
        window->SetSaveDialogRunner([&](QFileDialog& dialog) -> std::optional<QString> {
            // selectedFiles() is read before the runner answers, so it shows what the window put
            // into the dialog.
            proposed << dialog.selectedFiles().value(0);
            if (proposed.size() == 1) {
                return first;
            }
            return std::nullopt;
        });
        window->Diagrammexportieren1->trigger();
        window->Diagrammexportieren1->trigger();
        window->Diagrammexportieren1->trigger();
        QCOMPARE(proposed.size(), 3);
        QVERIFY(!proposed[0].endsWith(u"erste.xls"_s));
        QCOMPARE(proposed[1], first);
        QCOMPARE(proposed[2], first);
    }

    // Qt's own dialog, typed into like a user: no extension gets ".xls", an existing file is
    // replaced whole and no question is asked.
    // The real dialog opens big enough for its four columns and the side bar's places, all
    // whole; the size the user gives it is the size of the next export's dialog.
    void saveDialogShowsColumnsWholeAndKeepsTheUsersSize() {
        // Dialog sizes as first shown, one per export, and the names of header sections or the
        // side bar found clipped.
        QList<QSize> sizes;
        QStringList cut;
        // Must be called before each trigger, because trigger blocks inside the modal dialog. The
        // zero-delay timer fires inside the dialog's event loop. QVERIFY and QCOMPARE failures in
        // the lambda only leave the lambda, but they are still recorded.
        const auto answer = [&](bool resize) {
            QTimer::singleShot(0, [&, resize] {
                QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                sizes << dialog->size();
                const auto* tree = dialog->findChild<QTreeView*>(u"treeView"_s);
                const QHeaderView* header = tree->header();
                QCOMPARE(header->count(), 4);
                for (int i = 0; i < header->count(); ++i) {
                    // A column counts as cut if it is hidden, narrower than its size hint, or ends
                    // past the visible viewport.
                    const int right = header->sectionViewportPosition(i) + header->sectionSize(i);
                    if (header->isSectionHidden(i) ||
                        header->sectionSize(i) < header->sectionSizeHint(i) ||
                        right > header->viewport()->width()) {
                        cut << header->model()->headerData(i, Qt::Horizontal).toString();
                    }
                }
                const auto* sidebar = dialog->findChild<QListView*>(u"sidebar"_s);
                // The side bar counts as cut if its viewport is narrower than the widest place
                // name.
                if (sidebar->viewport()->width() < sidebar->sizeHintForColumn(0)) {
                    cut << u"side bar"_s;
                }
                // Only the first dialog is resized. The second run must open at 720×500, which
                // shows that the user's size is kept for the next export.
                if (resize) {
                    dialog->resize(720, 500);
                }
                // Rejecting ends the modal loop, so trigger returns and the next step of the test
                // can run.
                dialog->reject();
            });
        };
        answer(true);
        window->Diagrammexportieren1->trigger();
        answer(false);
        window->Diagrammexportieren1->trigger();
        // The first dialog opens at 640×420, the second at the size set by the user.
        QCOMPARE(sizes, (QList<QSize>{QSize(640, 420), QSize(720, 500)}));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    void realDialogAddsSuffixAndReplacesWithoutQuestion() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"bestand.xls"_s);
        // 4000 bytes, far more than the empty export, so any leftover tail from the old content
        // would show in the comparison.
        WriteAll(existing, QByteArray(4000, 'x'));
        QStringList filters;
        // Runs inside the real modal dialog. It types the path without a suffix and presses Return
        // in the name field, as a user would.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            filters = dialog->nameFilters();
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name != nullptr);
            name->setText(dir.filePath(u"bestand"_s));
            QTest::keyClick(name, Qt::Key_Return);
        });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(filters, QStringList{u"Excel-Datei (*.xls)"_s});
        QVERIFY(boxes->shown.isEmpty());
        QVERIFY(!window->sdDiag->isVisible());
        // The whole file now holds only the empty export, so the old content was fully replaced.
        // Without a distribution, no data rows follow.
        QCOMPARE(ReadAll(existing), QByteArray("W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                               "0\t0\t0\t0\t0\t0\t\r\n"
                                               "k:\tP(X>k):\r\n"));
        // The name as typed, without the suffix, was not created as a separate file.
        QVERIFY(!QFile::exists(dir.filePath(u"bestand"_s)));
    }

    // Typed like a user, the name of an existing file (without its suffix) opens the
    // completer's list; Return saves over the file and closes the dialog. Nothing of the dialog may
    // stay on screen: the next click in the window steps the up-down it lands on.
    void realDialogReturnWithCompleterOpenLeavesNothingBehind() {
        // The completer should find "bestand.xls" when "bestand" is typed.
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"bestand.xls"_s);
        WriteAll(existing, QByteArray(100, 'x'));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        bool completerShown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Should a step fail, the dialog must not block the test.
            const auto closeDialog = qScopeGuard([dialog] {
                if (dialog != nullptr && dialog->isVisible()) {
                    dialog->reject();
                }
            });
            QVERIFY(dialog != nullptr);
            // Points the dialog at the temporary folder, so the completer's model lists the
            // prepared file.
            dialog->setDirectory(dir.path());
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name != nullptr);
            // Keys typed before the name field has focus could be lost.
            QTRY_VERIFY(name->hasFocus());
            QCompleter* completer = name->completer();
            QVERIFY(completer != nullptr);
            // The folder is read in the background; type again until the list shows.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    name->clear();
                    QTest::keyClicks(name, u"bestand"_s);
                    QTest::qWait(50);
                    return completer->popup()->isVisible();
                }(),
                10000);
            completerShown = true;
            // Return goes to the dialog's native window while the completer list is open, which is
            // how a real key press arrives.
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        });
        window->Diagrammexportieren1->trigger();

        QVERIFY(completerShown);
        QVERIFY(boxes->shown.isEmpty());
        QVERIFY(!window->sdDiag->isVisible());
        QVERIFY(ReadAll(existing).startsWith("W4\t"));
        // No popup may remain once the dialog has closed. This includes the completer lists of all
        // the dialog's completers.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        for (QCompleter* completer : window->sdDiag->findChildren<QCompleter*>()) {
            QVERIFY(!completer->popup()->isVisible());
        }

        // The upper half of the step up-down, mapped into window coordinates. The click is sent to
        // the window handle, so anything left on screen over that spot would catch it instead.
        // Position 4 shows the click reached the up-down.
        const QPoint upper = window->udTS->mapTo(window.get(), QPoint(5, 3));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, upper);
        QTRY_COMPARE(window->udTS->Position(), 4);
        QCOMPARE(window->lblTS->text(), u"4"_s);
    }

    // The one folder on the way that the unprivileged user may not write is the locked one:
    // the folder around it lets everybody search it, so the lock alone refuses the file.
    void accessDeniedIsShownAndProgramGoesOn() {
        // TempDir from the test support code, used here as a filesystem path.
        qz::testing_support::TempDir dir;
        const QString locked = QString::fromStdString((dir / "gesperrt").string());
        QVERIFY(QDir().mkdir(locked));
        if (geteuid() == 0) {
            // The unprivileged user's own folder, so without the lock it could write there.
            QVERIFY(chown(QFile::encodeName(locked).constData(), kUnprivileged, kUnprivileged) ==
                    0);
        }
        // 0555 gives read and search rights to all but write rights to nobody, so creating aus.xls
        // inside is refused.
        QVERIFY(chmod(QFile::encodeName(locked).constData(), 0555) == 0);
        const QString path = locked + u"/aus.xls"_s;
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        {
            // The rights are dropped only around the export. The checks and the rest of the test
            // run with the original rights again.
            UnprivilegedScope unprivileged;
            window->Diagrammexportieren1->trigger();
        }
        // Exactly one critical box with the German text for access denied, the title uqz_test, and
        // a single button. No file was left behind.
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown[0].text, u"Dateizugriff verweigert."_s);
        QCOMPARE(boxes->shown[0].title, u"uqz_test"_s);
        QCOMPARE(boxes->shown[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes->shown[0].buttons, 1);
        QVERIFY(!QFile::exists(path));

        // The program keeps working after the error: a single value at step 10 still reads 0,4,
        // and the button is enabled again.
        StepTo(10);
        QTest::mouseClick(window->btncalc, Qt::LeftButton);
        QCOMPARE(window->lblP->text(), u"P(X>10)=0,4"_s);
        QVERIFY(window->btncalc->isEnabled());
    }

    // The runner throws while fail is set. The message is shown with a trailing full stop. Once
    // fail is cleared, the next export writes the file and opens no further box.
    void handlerExceptionIsShownAndProgramGoesOn() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"danach.xls"_s);
        bool fail = true;
        window->SetSaveDialogRunner([&](QFileDialog&) -> std::optional<QString> {
            if (fail) {
                throw std::runtime_error("Kein Dialog");
            }
            return path;
        });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown[0].text, u"Kein Dialog."_s);

        fail = false;
        window->Diagrammexportieren1->trigger();
        QVERIFY(ReadAll(path).startsWith("W4"));
        QCOMPARE(boxes->shown.size(), 1);
    }

    // An error while the box of another is open must not stack a second box (a handler that
    // fails on every repaint would otherwise open boxes without end).
    void noSecondBoxWhileOneIsOpen() {
        // secondError runs while a box is open. Only its first call raises a further error, so a
        // stacked box could not loop forever.
        int calls = 0;
        const auto secondError = [&calls] {
            if (calls++ == 0) {
                qz::ShowExceptionMessage(u"zweiter Fehler"_s);
            }
        };
        MessageBoxWatcher nested; // answers a nested box, should one open
        // The nested watcher gets the same hook. Whichever watcher answers the open box, the
        // second error is raised while it is open.
        nested.whileOpen = secondError;
        boxes->whileOpen = secondError;
        window->SetSaveDialogRunner([](QFileDialog&) -> std::optional<QString> {
            throw std::runtime_error("erster Fehler");
        });
        window->Diagrammexportieren1->trigger();
        // The hook ran once, while the first error's box was open.
        QCOMPARE(calls, 1);
        // The second error opened no box of its own. Together the two watchers saw exactly one.
        QCOMPARE(boxes->shown.size() + nested.shown.size(), 1);
        // Takes the list of whichever watcher recorded the box.
        const auto& shown = boxes->shown.isEmpty() ? nested.shown : boxes->shown;
        QCOMPARE(shown[0].text, u"erster Fehler."_s);

        // The guard is released with the box.
        window->Diagrammexportieren1->trigger();
        // A later error opens a box again, so the total is two. The hook runs again but raises
        // nothing further.
        QCOMPARE(boxes->shown.size() + nested.shown.size(), 2);
    }

    // The net at the event loop, for an exception that no handler wrapper caught.
    void exceptionAtEventLoopIsShown() {
        // The event is sent synchronously through the application's dispatch, with no wrapper
        // around the receiver. The box must come from the application's own catch, and the window
        // must still respond to clicks afterwards.
        ThrowingObject receiver;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown[0].text, u"Fehler im Ereignis."_s);
        ClickArrow(window->udTS, true);
        QCOMPARE(window->lblTS->text(), u"4"_s);
    }

    void localeChangeRereadsSeparator() {
        // Probes whether the system has the German locale. Without it, the change to a comma
        // separator cannot be produced, and the test is skipped.
        locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
        if (german == static_cast<locale_t>(0)) {
            QSKIP("the de_DE.UTF-8 locale is not installed");
        }
        freelocale(german);
        // LC_ALL is set back from this saved value after the separator has been read.
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        QEvent toC(QEvent::LocaleChange);
        // The first change to C happens before FollowDecimalSeparator, so the follow call starts
        // from the C locale's point.
        QCoreApplication::sendEvent(qApp, &toC);
        qz::FollowDecimalSeparator(*qobject_cast<qz::Application*>(qApp), *window);
        StepTo(10);
        // Computed under the C locale, this gives "0.4", which the label keeps until the next
        // command.
        QTest::mouseClick(window->btncalc, Qt::LeftButton);

        qputenv("LC_ALL", "de_DE.UTF-8");
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        // The separator is read before LC_ALL is restored, so it reflects the German locale.
        const char separator = window->DecimalSeparator();
        qputenv("LC_ALL", saved);

        QCOMPARE(separator, ',');
        // A locale change does not rewrite a result already shown. Only the next Einzelwert prints
        // with the new comma.
        QCOMPARE(window->lblP->text(), u"P(X>10)=0.4"_s);
        QTest::mouseClick(window->btncalc, Qt::LeftButton);
        QCOMPARE(window->lblP->text(), u"P(X>10)=0,4"_s);
        // The C library's own conversions stay in the C locale.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray("."));
    }
};

// A qz::Application is created instead of a plain QApplication, because the tests rely on its
// event-loop exception handling and cast qApp to it. qExec runs every private slot, with init and
// cleanup around each.
int main(int argc, char** argv) {
    qz::Application application(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "uQZ_test.moc"
