// The main window offscreen: the up-downs and their labels, the step table, the two commands
// through the buttons, and the chart's pointer readout.
#include "tests/ui/main_window_fixture.h"

// Checks the main window's up-downs, the step table, both commands and the chart's pointer readout
// by driving them as a user or the window itself would. Each test calls the fixture's helpers:
// ClickArrow steps an up-down, Control, Arrows and Label find widgets by object name,
// DiceLabelTexts reads the six dice labels, and StepTo moves the step. Results are read back from
// labels, from the logic's positions and from State(), which holds the computed distribution and
// the last pointer mark. The expectations assume the defaults that Init leaves: step 3, threshold
// 10, maximum 20 and one W4.
class MainWindowCommandsTest : public MainWindowFixture {
    Q_OBJECT

private slots:
    // Runs before each test function and before each of its data rows, so every row starts from
    // the defaults that the fixed expectations below rely on.
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Every up-down and both ends of its range; the program sets the start position, which
    // must not count as a click.
    void upDownStep_data() {
        // Each row names an up-down and its value label, a start position, which arrow is pressed
        // (true for the upper one), and the position expected after the press.
        QTest::addColumn<QString>("upDown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("expected");
        QTest::newRow("step up") << "udTS"
                                 << "lblTS" << 3 << true << 4;
        QTest::newRow("step down") << "udTS"
                                   << "lblTS" << 4 << false << 3;
        // At an end of the range the press leaves the position unchanged, so the test expects no
        // click and an unchanged label.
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
        // The six dice up-downs share the range 0 to 9. Each gets four rows: a step onto each end
        // and a press at each end.
        const char* dice[][2] = {{"udw4", "lblw4"},   {"udw6", "lblw6"},   {"udw8", "lblw8"},
                                 {"udw10", "lblw10"}, {"udw12", "lblw12"}, {"udw20", "lblw20"}};
        for (const auto& [upDown, label] : dice) {
            QTest::addRow("%s up", upDown) << upDown << label << 8 << true << 9;
            QTest::addRow("%s at 9", upDown) << upDown << label << 9 << true << 9;
            QTest::addRow("%s down", upDown) << upDown << label << 1 << false << 0;
            QTest::addRow("%s at 0", upDown) << upDown << label << 0 << false << 0;
        }
    }
    void upDownStep() {
        QFETCH(QString, upDown);
        QFETCH(QString, label);
        QFETCH(int, start);
        QFETCH(bool, upper);
        QFETCH(int, expected);
        UpDown* arrows = Arrows(upDown);
        QSignalSpy clicks(arrows, &UpDown::clicked);
        // The start is set by the program and must not emit clicked, which the zero count checks
        // before the press.
        arrows->SetPosition(start);
        QCOMPARE(clicks.count(), 0);
        const QString before = Label(label)->text();

        ClickArrow(arrows, upper);

        QCOMPARE(arrows->Position(), expected);
        // An expected position equal to the start only happens at a range end: the press emits
        // nothing and the label keeps its old text.
        if (expected == start) {
            QCOMPARE(clicks.count(), 0);
            QCOMPARE(Label(label)->text(), before);
        } else {
            QCOMPARE(clicks.count(), 1);
            QCOMPARE(Label(label)->text(), QString::number(expected));
            // The label is resized to fit its new text, so "100" is no more clipped than "9".
            QCOMPARE(Label(label)->size(), Label(label)->sizeHint());
        }
    }

    // Held down, an arrow keeps stepping by 1 up to the end of the range, one click each.
    void heldArrowRepeatsUpToTheEnd() {
        UpDown* arrows = window->udw8;
        QSignalSpy clicks(arrows, &UpDown::clicked);
        arrows->SetPosition(6);
        // The y of 3 hits the up arrow, as the immediate step from 6 to 7 shows. Holding repeats
        // the step until 9. Three more repeat intervals show that it stops there, giving exactly
        // three clicks (7, 8, 9).
        QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(5, 3));
        QCOMPARE(arrows->Position(), 7);
        QTRY_COMPARE_WITH_TIMEOUT(arrows->Position(), 9, 3000);
        QTest::qWait(3 * UpDown::kRepeatIntervalMs);
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(5, 3));
        QCOMPARE(arrows->Position(), 9);
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(window->lblw8->text(), u"9"_s);

        // The y of 12 hits the down arrow. After a quick release, waiting past the repeat delay
        // plus two intervals shows that a released arrow steps only once: 9 to 8, the fourth
        // click.
        QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(5, 12));
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(5, 12));
        QTest::qWait(UpDown::kRepeatDelayMs + 2 * UpDown::kRepeatIntervalMs);
        QCOMPARE(arrows->Position(), 8);
        QCOMPARE(clicks.count(), 4);
    }

    // Step 4 fills the dice from the table with a single W6; the order of the dice labels is W4,
    // W6, W8, W10, W12, W20.
    void stepClickFillsDice() {
        ClickArrow(window->udTS, true);
        QCOMPARE(window->lblTS->text(), u"4"_s);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
    }

    void handSetCountsGiveWayToTheNextStep() {
        // Four clicks take W4 from its default 1 to 5 and one click takes W20 to 1. These hand-set
        // counts leave the step at "3".
        for (int i = 0; i < 4; ++i) {
            ClickArrow(window->udw4, true);
        }
        ClickArrow(window->udw20, true);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"5"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s}));
        QCOMPARE(window->lblTS->text(), u"3"_s);

        // The next step click replaces every hand-set count with the table's row for step 4.
        ClickArrow(window->udTS, true);

        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QCOMPARE(window->udw4->Position(), 0);
        QCOMPARE(window->udw20->Position(), 0);
    }

    void applyStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("dice");
        // Step 14 is one W4 plus one W20. Step 50 is two W8, three W10 and two W20. Step 2 lies
        // below the table, which clears every die.
        QTest::newRow("14") << 14 << QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s};
        QTest::newRow("50") << 50 << QStringList{u"0"_s, u"0"_s, u"2"_s, u"3"_s, u"0"_s, u"2"_s};
        QTest::newRow("outside the table")
            << 2 << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    }
    void applyStep() {
        QFETCH(int, step);
        QFETCH(QStringList, dice);
        // Called directly, ApplyStep sets the dice but leaves lblTS at its default "3". The loop
        // checks that the logic's positions match the labels, in the same order as kDiceUpDowns.
        window->ApplyStep(step);
        QCOMPARE(DiceLabelTexts(), dice);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(QString::number(
                         window->Logic().Position(qz::kDiceUpDowns[static_cast<std::size_t>(i)])),
                     dice[i]);
        }
        QCOMPARE(window->lblTS->text(), u"3"_s);
    }

    void singleValue_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << ',' << "P(X>10)=0,4";
        QTest::newRow("point") << '.' << "P(X>10)=0.4";
    }
    void singleValue() {
        QFETCH(char, separator);
        QFETCH(QString, text);
        // Only the decimal separator in the result differs between the rows.
        window->SetDecimalSeparator(separator);
        // Step 10 gives one W6 and one W10, and with the default threshold of 10 the result reads
        // as P(X>10)=0,4.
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

    void buttonsGreyedAroundCommand_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Einzelwert") << "btncalc";
        QTest::newRow("Verteilung") << "btndraw";
    }
    void buttonsGreyedAroundCommand() {
        QFETCH(QString, button);
        EnableRecorder recorder;
        // The recorder on both buttons logs every change of their enabled state. Either command
        // must grey btndraw and then btncalc, and restore them in that same order.
        window->btncalc->installEventFilter(&recorder);
        window->btndraw->installEventFilter(&recorder);
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(recorder.changes, (QStringList{u"btndraw off"_s, u"btncalc off"_s, u"btndraw on"_s,
                                                u"btncalc on"_s}));
    }

    void distributionKeepsMaximumLabelAtRightEdge_data() {
        QTest::addColumn<int>("maximum");
        // The rows are the lowest, the default and the highest maximum.
        QTest::newRow("1") << 1;
        QTest::newRow("20") << 20;
        QTest::newRow("100") << 100;
    }
    void distributionKeepsMaximumLabelAtRightEdge() {
        QFETCH(int, maximum);
        window->udmax->SetPosition(maximum);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        // The distribution holds one entry for each k from 0 to the maximum, so a maximum of 20
        // gives 21 entries.
        QCOMPARE(window->State().distribution.size(), std::size_t(maximum) + 1);
        QCOMPARE(window->lbldiamax->text(), QString::number(maximum));
        // Whatever the width of the number, the label's right edge stays at x 316, so right() + 1
        // is 317.
        QCOMPARE(window->lbldiamax->geometry().right() + 1, 317);
        QCOMPARE(window->lbldiamax->size(), window->lbldiamax->sizeHint());
        // After the distribution command lblP shows only the prefix for the threshold of 10, with
        // no value.
        QCOMPARE(window->lblP->text(), u"P(X>10)="_s);
    }

    // The pointer over the chart reaches the readout through the window's handler.
    void pointerOverChartShowsEntry() {
        window->udmax->SetPosition(10);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        // With the maximum at 10, x 65 falls on k = 2. The readout arrives through the event loop,
        // and State() records the pointer's position as the last mark.
        QTest::mouseMove(window->imgP, QPoint(65, 100));
        QTRY_COMPARE(window->lblP->text(), u"P(X>2)=0,5"_s);
        QCOMPARE(window->State().lastMarkX, 65);
        QCOMPARE(window->State().lastMarkY, 100);
        QCOMPARE(window->lblP->size(), window->lblP->sizeHint());
    }

    // The pointer comes back onto the pixel it left after a new distribution: Qt gives no
    // move there, only the entry, which must read the new table.
    void pointerBackOnTheSamePixelReadsTheNewTable() {
        // Seven clicks take the step from 3 to 10. With the default maximum of 20, x 300 then
        // reads k = 20.
        for (int i = 0; i < 7; ++i) {
            ClickArrow(window->udTS, true);
        }
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        const QPoint pixel(300, 100);
        QTest::mouseMove(window->imgP, pixel);
        QTRY_COMPARE(window->lblP->text(), u"P(X>20)=0,0533487654320988"_s);
        ClickArrow(window->udTS, true);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        // Step 11 and a new distribution change nothing while the pointer has not moved.
        QCOMPARE(window->lblP->text(), u"P(X>20)=0,0533487654320988"_s); // no move yet
        // An enter event at the same pixel is all that Qt would deliver, and reading it must use
        // the new table for step 11.
        QEnterEvent entry(pixel, window->imgP->mapTo(window.get(), pixel),
                          window->imgP->mapToGlobal(pixel));
        QApplication::sendEvent(window->imgP, &entry);
        QCOMPARE(window->lblP->text(), u"P(X>20)=0,075859375"_s);
        QCOMPARE(window->imgP->accessibleDescription(),
                 u"P(X>k) für k = 0 bis 20; unter dem Zeiger: P(X>20)=0,075859375"_s);
        QCOMPARE(window->State().lastMarkX, 300);
    }

    // The strips show the marks over the chart's edge and over the labels beside it: row 5 of
    // imgcy lies over the label "1", column 300 of imgcx over the top rows of "10".
    void marksLieOverTheLabelsBesideTheChart() {
        // The default maximum of 20 is drawn. The offsets 10 and 15 place the chart inside
        // GroupBox5, and the short wait lets the repaint finish before the grab.
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        QTest::mouseMove(window->imgP, QPoint(300, 5));
        QTRY_COMPARE(window->State().lastMarkX, 300);
        QTest::qWait(50);
        const QImage box = window->GroupBox5->grab().toImage();
        const QRgb black = qRgb(0, 0, 0);
        for (int x = 5; x <= 8; ++x) {
            QCOMPARE(box.pixel(x, 15 + 5), black); // imgcy (0..3, 5), over Label1
        }
        // The column next to the strip shows the label's own pixel, so the strip covers only
        // columns 5 to 8.
        QCOMPARE(box.pixel(9, 15 + 5),
                 window->Label1->grab().toImage().pixel(5, 5)); // white: the label
        for (int y = 222; y <= 225; ++y) {
            QCOMPARE(box.pixel(10 + 300, y), black); // imgcx (300, 2..5), over lbldiamax
        }
        QCOMPARE(box.pixel(10 + 300, 220),
                 qRgb(255, 255, 255)); // imgcx row 0: the chart's bottom row
    }

    void formShowResetsMarksAndAppliesStep() {
        window->State().lastMarkX = 17;
        window->State().lastMarkY = 9;
        // Position 8 is set without a click and W4 gets a hand click. On show both marks return to
        // zero and the step's position is applied: the dice become the row for 8, which undoes the
        // W4 click, while lblTS still reads "3".
        window->udTS->SetPosition(8);
        ClickArrow(window->udw4, true);
        window->hide();
        window->show();
        QCOMPARE(window->State().lastMarkX, 0);
        QCOMPARE(window->State().lastMarkY, 0);
        QCOMPARE(DiceLabelTexts(), (QStringList{u"0"_s, u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
        QCOMPARE(window->lblTS->text(), u"3"_s);
    }
};

// The application object is built before the test object, with the same first column the windows
// use, and qExec then runs every private slot in order.
int main(int argc, char** argv) {
    qz::Application application(argc, argv, qz::kFirstColumn);
    MainWindowCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "uQZ_commands_test.moc"
