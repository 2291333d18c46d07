// The main window offscreen: its start state, the places, sizes and order of its controls, and
// the group boxes' captions.
#include "tests/ui/main_window_fixture.h"

// Checks the main window as built, offscreen: label texts and up-down positions at the start, the
// frame's flags, place and fixed size, each control's parent and geometry, the labels' fonts and
// sizes, the order of siblings and the captions. Data-driven slots pair a _data function that
// fills rows with a slot that fetches each row by column name; Qt runs the slot once per row, with
// init and cleanup around it. Controls and labels are found by object name through the fixture's
// Control and Label, so the names in the rows must be the widgets' object names.
class MainWindowLayoutTest : public MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void startState_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        // Each row names a label by object name and its text at the start: step 3, one W4 and no
        // other dice, threshold 10, maximum 20, P(X>10)= with no value yet and 10 as chart
        // maximum.
        QTest::newRow("step") << "lblTS"
                              << "3";
        QTest::newRow("W4") << "lblw4"
                            << "1";
        // The five dice other than W4 start at zero, one row each, named after the label.
        for (const char* name : {"lblw6", "lblw8", "lblw10", "lblw12", "lblw20"}) {
            QTest::newRow(name) << name << "0";
        }
        QTest::newRow("threshold") << "lblS"
                                   << "10";
        QTest::newRow("maximum") << "lblmax"
                                 << "20";
        QTest::newRow("probability") << "lblP"
                                     << "P(X>10)=";
        QTest::newRow("chart maximum") << "lbldiamax"
                                       << "10";
    }
    void startState() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QCOMPARE(Label(label)->text(), text);
    }

    void startPositions() {
        // The up-downs' positions match the labels of startState: W4 at 1, the other dice at 0, TS
        // at 3, S at 10 and the maximum at 20.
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
        // A window of its own, not the fixture's, so the filter, installed before show, can see
        // lblw4's very first paint; the text expected then is step 3's one W4.
        TfrmQZ fresh(qz::kFirstColumn);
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
        const Qt::WindowFlags flags = window->windowFlags();
        // With CustomizeWindowHint set, only the hints listed get their buttons, so leaving out
        // maximize and minimize removes those boxes.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(window->windowHandle() != nullptr);
        QCOMPARE(window->windowHandle()->transientParent(), nullptr);
        QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));
        // Equal minimum and maximum size fix the window's size.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(601, 149));
        const QWidget* client = window->centralWidget();
        // The client area is 331 x 376 and starts right under the menu bar, so the window's height
        // is the menu bar's plus 376.
        QCOMPARE(client->size(), QSize(331, 376));
        QCOMPARE(client->y(), window->menuBar()->height());
        QCOMPARE(window->height(), window->menuBar()->height() + 376);
        // The window's background takes the button color.
        QCOMPARE(window->palette().color(QPalette::Window),
                 window->palette().color(QPalette::Button));
    }

    void controlPlaces_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("parent");
        // Rects are relative to the parent in the row: client is the central widget, while the
        // up-downs and the chart's parts sit inside their group box.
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
        // imgcy and imgcx are 6-pixel strips, one left of imgP and one along its bottom edge,
        // overlapping it.
        QTest::newRow("imgcy") << "imgcy"
                               << "GroupBox5" << QRect(5, 15, 6, 206);
        QTest::newRow("imgcx") << "imgcx"
                               << "GroupBox5" << QRect(10, 220, 306, 6);
    }
    void controlPlaces() {
        QFETCH(QString, control);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QWidget* widget = Control(control);
        // The parent is compared by object name, so a control moved into another group box fails
        // even at the same rect.
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), place);
    }

    // Labels keep their left edge and take the size of their text in their font.
    void labelPlaces_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("caption");
        // pixels is the font's pixel size: 13 for the group box labels, 11 for the chart's Label1
        // and Label8; labelPlaces expects bold exactly when it is 13.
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
        // A size equal to sizeHint means the label is fitted to its text, so only its position is
        // fixed.
        QCOMPARE(control->size(), control->sizeHint());
    }

    // Later siblings lie on top: the strips over the chart, the up-downs over the labels.
    void creationOrder_data() {
        QTest::addColumn<QString>("parent");
        // Per parent, the named widget children in the order children() returns them, which is the
        // order they were created in; later ones paint over earlier ones.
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
    void creationOrder() {
        QFETCH(QString, parent);
        QFETCH(QStringList, children);
        QStringList found;
        for (QObject* child : Control(parent)->children()) {
            // Children that are not widgets or have no object name are skipped, so only the named
            // controls are compared.
            if (child->isWidgetType() && !child->objectName().isEmpty()) {
                found << child->objectName();
            }
        }
        QCOMPARE(found, children);
    }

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
            // Control<QGroupBox> looks the name up as a group box, so title() can be read.
            QCOMPARE(Control<QGroupBox>(name)->title(), caption);
        }
        // The two buttons' captions are checked here along with the group boxes.
        QCOMPARE(window->btncalc->text(), u"Einzelwert"_s);
        QCOMPARE(window->btndraw->text(), u"Verteilung"_s);
    }
};

int main(int argc, char** argv) {
    // The application is made before the test object, and qExec then runs each private slot with
    // init and cleanup around it.
    qz::Application application(argc, argv, qz::kFirstColumn);
    MainWindowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "uQZ_layout_test.moc"
