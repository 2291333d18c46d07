// The program's start-up and end through RunProgram, the info window, and the error box's
// text and caption rules.
#include "ui/qt/application.h"
#include "ui/qt/uInfo.h"
#include "ui/qt/uQZ.h"

#include "tests/support/error_box_cases.h"
#include "tests/ui/ui_test_support.h"
#include "version.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

using qz::frmInfo;
using qz::frmQZ;
using namespace Qt::StringLiterals;

namespace {

// Runs the steps one after the other from the event loop of RunProgram; the last one
// should end the program. Returns the exit code and how many steps ran.
std::pair<int, int> RunProgramWith(const std::vector<std::function<void()>>& steps) {
    // Shared so that the lambdas queued on the timer see the same counter and step function after
    // this frame's locals are copied.
    auto ran = std::make_shared<int>(0);
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [steps, ran, next](std::size_t i) {
        // Past the last step nothing more is queued. By then the last step should have ended
        // RunProgram's loop.
        if (i >= steps.size()) {
            return;
        }
        steps[i]();
        ++*ran;
        // Each step is queued with a zero timer, so it runs only after the events caused by the
        // previous step have been handled.
        QTimer::singleShot(0, [next, i] {
            // Once *next is reset to null after RunProgram returns, a timer still pending does
            // nothing.
            if (*next) {
                (*next)(i + 1);
            }
        });
    };
    // Queued before RunProgram enters its event loop, so step 0 runs as soon as the loop starts.
    QTimer::singleShot(0, [next] { (*next)(0); });
    // Blocks until the program ends.
    const int exitCode = qz::RunProgram(qz::kFirstColumn);
    *next = nullptr; // breaks the cycle of the shared step function
    // ran is below steps.size() when the program ended before every step ran.
    return {exitCode, *ran};
}

// Counts every top-level info window, to prove that showing twice makes no second one.
int InfoWindowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += qobject_cast<qz::TfrmInfo*>(widget) != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void startAndClose() {
        QStringList texts;
        bool infoVisible = true;
        bool mainVisible = false;
        const auto [exitCode, ran] = RunProgramWith({
            [&] {
                // RunProgram has created both frmQZ and frmInfo before the first step, and the
                // info window starts hidden.
                mainVisible = frmQZ->isVisible();
                infoVisible = frmInfo->isVisible();
                for (QLabel* label :
                     {frmQZ->lblTS, frmQZ->lblw4, frmQZ->lblw6, frmQZ->lblw8, frmQZ->lblw10,
                      frmQZ->lblw12, frmQZ->lblw20, frmQZ->lblS, frmQZ->lblmax, frmQZ->lblP}) {
                    texts << label->text();
                }
            },
            [] { frmQZ->close(); },
        });
        QCOMPARE(ran, 2);
        QCOMPARE(exitCode, 0);
        QVERIFY(mainVisible);
        QVERIFY(!infoVisible);
        QCOMPARE(texts, (QStringList{u"3"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                     u"10"_s, u"20"_s, u"P(X>10)="_s}));
        // After the program ends, both globals are reset and no top-level window is left.
        QVERIFY(frmQZ == nullptr);
        QVERIFY(frmInfo == nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // A top-level window of its own: no parent, transient for nothing, so activating the
    // main window can bring that one in front. Shown twice it is one window; closed it only
    // hides and comes back; the end of the program takes it along although it is visible.
    void infoWindowLifetime() {
        QPointer<qz::TfrmInfo> info;
        bool shownOnce = false;
        bool independent = false;
        bool stillOne = false;
        bool hiddenAfterClose = false;
        bool mainStillRunning = false;
        bool shownAgain = false;
        const auto [exitCode, ran] = RunProgramWith({
            [&] {
                // The QPointer turns null if the window is deleted, which tells a hide apart from
                // a destruction.
                info = frmInfo;
                frmQZ->Info1->trigger();
                shownOnce = frmInfo->isVisible();
                independent = frmInfo->windowType() == Qt::Window && frmInfo->parent() == nullptr &&
                              frmInfo->windowHandle() != nullptr &&
                              frmInfo->windowHandle()->transientParent() == nullptr;
            },
            [&] {
                frmQZ->Info1->trigger();
                // The second trigger must reuse the same, still visible window.
                stillOne = frmInfo == info && InfoWindowCount() == 1 && info->isVisible();
            },
            [&] { info->close(); },
            [&] {
                // Closing hides the window without deleting it, and the main window keeps running.
                hiddenAfterClose = !info.isNull() && info->isHidden();
                mainStillRunning = frmQZ != nullptr && frmQZ->isVisible();
            },
            [&] {
                frmQZ->Info1->trigger();
                // The adjacent literals join into one string before the _s suffix applies, giving
                // "v." followed by QZ_VERSION.
                shownAgain = info->isVisible() && info->Label4->text() == u"v." QZ_VERSION ""_s;
            },
            [] { frmQZ->close(); },
        });
        QCOMPARE(ran, 6);
        QCOMPARE(exitCode, 0);
        QVERIFY(shownOnce);
        QVERIFY(independent);
        QVERIFY(stillOne);
        QVERIFY(hiddenAfterClose);
        QVERIFY(mainStillRunning);
        QVERIFY(shownAgain);
        // Ending the program deleted the info window even though it was visible.
        QVERIFY(info.isNull());
    }

    // A screen reader sees the info window as a window with its title, as it sees the main
    // window.
    void infoWindowIsAWindowToScreenReaders() {
        qz::TfrmInfo info(qz::kFirstColumn);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&info);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), u"Info über ..."_s);
    }

    void infoWindowLayout_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        // An empty caption row checks only that the label has some text.
        QTest::newRow("title") << "Label1" << QPoint(5, 5) << "Wahrscheinlichkeitsrechner QZ" << 16
                               << true;
        QTest::newRow("credit") << "Label2" << QPoint(5, 35) << "" << 11 << false;
        QTest::newRow("year") << "Label3" << QPoint(5, 50) << "" << 11 << false;
        QTest::newRow("version") << "Label4" << QPoint(225, 25) << "v." QZ_VERSION << 13 << true;
        QTest::newRow("contact") << "Label5" << QPoint(5, 65) << "Kontakt:" << 11 << false;
        QTest::newRow("address") << "Label6" << QPoint(50, 65) << "" << 11 << false;
    }
    void infoWindowLayout() {
        QFETCH(QString, label);
        QFETCH(QPoint, place);
        QFETCH(QString, caption);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        qz::TfrmInfo info(qz::kFirstColumn);
        QCOMPARE(info.windowTitle(), u"Info über ..."_s);
        QCOMPARE(info.windowType(), Qt::Window);
        QVERIFY(info.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!info.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!info.testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(info.size(), QSize(261, 81));
        // Equal minimum and maximum sizes make the window non-resizable.
        QCOMPARE(info.minimumSize(), info.maximumSize());
        QCOMPARE(info.frameGeometry().topLeft(), QPoint(548, 265));
        const auto* control = info.findChild<QLabel*>(label);
        QVERIFY(control != nullptr);
        QCOMPARE(control->pos(), place);
        if (!caption.isEmpty()) {
            QCOMPARE(control->text(), caption);
        }
        QVERIFY(!control->text().isEmpty());
        QCOMPARE(control->font().pixelSize(), pixels);
        QCOMPARE(control->font().bold(), bold);
        // Each label is sized to its hint, so its text is not clipped, and it ends inside the
        // 261-pixel width.
        QCOMPARE(control->size(), control->sizeHint());
        QVERIFY(control->geometry().right() < 261);
    }

    // The rows every front end's tests share.
    void exceptionMessageText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // One row per shared case. The views are converted with explicit lengths rather than as
        // null-terminated strings.
        for (const auto& row : qz::testing_support::kErrorBoxCases) {
            // The copy into std::string supplies the null-terminated name that newRow takes.
            QTest::newRow(std::string(row.name).c_str())
                << QString::fromUtf8(row.message.data(), static_cast<qsizetype>(row.message.size()))
                << QString::fromUtf8(row.shown.data(), static_cast<qsizetype>(row.shown.size()));
        }
    }
    void exceptionMessageText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(qz::ExceptionMessageText(message, qz::kFirstColumn), shown);
    }

    void applicationTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The title is the file name without its last extension, first letter kept and the rest
        // lowered: "pQZ" gives "pqz", "PQZ.EXE" gives "Pqz".
        QTest::newRow("program") << "/opt/qz/build/ui/qt/pQZ"
                                 << "pqz";
        QTest::newRow("extension") << "/x/PQZ.EXE"
                                   << "Pqz";
        QTest::newRow("last extension only") << "/x/Mein.Programm.exe"
                                             << "Mein.programm";
        QTest::newRow("this test") << QCoreApplication::applicationFilePath() << "pqz_test";
    }
    void applicationTitle() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(qz::ApplicationTitle(path, qz::kFirstColumn), title);
    }

    // The icon comes from resources linked in through the static library: all five sizes
    // must have reached the program, each as drawn (not scaled from another size).
    void programIcon() {
        const QIcon icon = QApplication::windowIcon();
        const QList<QSize> expected{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
        // The exact size list proves that no size is missing and none is extra.
        QCOMPARE(icon.availableSizes(), expected);
        for (const QSize& size : expected) {
            QCOMPARE(icon.pixmap(size).size(), size);
        }
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.qzrechner"));
    }
};

int main(int argc, char** argv) {
    // qz::Application rather than QApplication, so the tests run with the program's own
    // application setup, such as its window icon.
    qz::Application application(argc, argv, qz::kFirstColumn);
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "pQZ_test.moc"
