// The main window offscreen: the keyboard focus around the commands, and what assistive
// technology gets of the up-downs and the chart.
#include "tests/ui/main_window_fixture.h"

class MainWindowAccessTest : public MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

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
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("upDown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("firstResult");
        QTest::addColumn<QString>("secondResult");
        QTest::newRow("Einzelwert, threshold up") << "btncalc"
                                                  << "udS"
                                                  << "lblP"
                                                  << "P(X>10)="
                                                  << "P(X>11)=";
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
        auto* command = Control<QPushButton>(button);
        command->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), command);
        auto* result = Control<QLabel>(label);

        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        QVERIFY2(result->text().startsWith(firstResult), qPrintable(result->text()));
        QCOMPARE(QApplication::focusWidget(), command);
        ClickArrow(Control<UpDown>(upDown), true);
        QCOMPARE(QApplication::focusWidget(), command);
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        QVERIFY2(result->text().startsWith(secondResult), qPrintable(result->text()));
        QCOMPARE(QApplication::focusWidget(), command);
        QVERIFY(command->hasFocus());
    }

    // A mouse click runs the command too; afterwards Return reaches the clicked button.
    void clickedButtonTakesReturn() {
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
        QVERIFY(!control->state().focusable);
        QAccessibleValueInterface* range = control->valueInterface();
        QVERIFY(range != nullptr);
        QCOMPARE(range->currentValue().toInt(), value);
        QCOMPARE(range->minimumValue().toInt(), minimum);
        QCOMPARE(range->maximumValue().toInt(), maximum);
        QCOMPARE(range->minimumStepSize().toInt(), 1);
        QAccessibleActionInterface* actions = control->actionInterface();
        QVERIFY(actions != nullptr);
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
        step->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(window->lblTS->text(), u"4"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        step->doAction(QAccessibleActionInterface::decreaseAction());
        step->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(window->lblTS->text(), u"3"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));

        QAccessibleInterface* w4 = QAccessible::queryAccessibleInterface(window->udw4);
        QSignalSpy clicks(window->udw4, &UpDown::clicked);
        w4->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(window->lblw4->text(), u"2"_s);
        // A value set directly goes step by step, each a click, and stops at the range's end.
        w4->valueInterface()->setCurrentValue(12);
        QCOMPARE(window->udw4->Position(), 9);
        QCOMPARE(clicks.size(), 8);
        QCOMPARE(window->lblw4->text(), u"9"_s);
        QCOMPARE(w4->text(QAccessible::Value), u"9"_s);
        w4->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(clicks.size(), 8);
        // The step set by value fills the dice from the table, as its clicks do.
        QAccessible::queryAccessibleInterface(window->udTS)->valueInterface()->setCurrentValue(10);
        QCOMPARE(window->lblTS->text(), u"10"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s}));
    }

    // The chart is named, and its description says what is drawn and what the last readout
    // showed.
    void accessibleChart() {
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(window->imgP);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), u"Wahrscheinlichkeitsverteilung"_s);
        QCOMPARE(chart->text(QAccessible::Description), u"Keine Verteilung berechnet"_s);
        window->udmax->SetPosition(10);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QCOMPARE(chart->text(QAccessible::Description), u"P(X>k) für k = 0 bis 10"_s);
        // Not where another test left the pointer: a move to the same place is no move.
        QTest::mouseMove(window->imgP, QPoint(95, 120));
        QTRY_COMPARE(chart->text(QAccessible::Description),
                     u"P(X>k) für k = 0 bis 10; unter dem Zeiger: P(X>3)=0,25"_s);
        // A new distribution: the old readout no longer belongs to it.
        ClickArrow(window->udmax, true);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QCOMPARE(chart->text(QAccessible::Description), u"P(X>k) für k = 0 bis 11"_s);
    }
};

int main(int argc, char** argv) {
    qz::Application application(argc, argv, qz::kFirstColumn);
    MainWindowAccessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "uQZ_access_test.moc"
