// Both windows on a screen too small for their designed places, run once per screen
// (offscreen screens of 800 x 600, and of 1366 x 768 at scale 1.5): each lies wholly
// inside the available geometry, moved only as far as it had to.
#include "ui/qt/application.h"
#include "ui/qt/uInfo.h"
#include "ui/qt/uQZ.h"

#include <QScreen>
#include <QTest>

class ScreenPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void windowsFitTheScreen_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QPoint>("designed");
        QTest::newRow("main window") << "frmQZ" << QPoint(601, 149);
        QTest::newRow("info window") << "frmInfo" << QPoint(548, 265);
    }
    void windowsFitTheScreen() {
        QFETCH(QString, window);
        QFETCH(QPoint, designed);
        std::unique_ptr<QWidget> shown;
        if (window == QStringLiteral("frmQZ")) {
            shown = std::make_unique<qz::TfrmQZ>(qz::kFirstColumn);
        } else {
            shown = std::make_unique<qz::TfrmInfo>(qz::kFirstColumn);
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = shown->frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())
                                                           .arg(available.width())
                                                           .arg(available.height())));
        // Just enough: an edge that had to move is flush with the screen's (a pixel short at
        // a fractional scale), the other axis keeps its designed coordinate.
        const int slack = QGuiApplication::primaryScreen()->devicePixelRatio() == 1.0 ? 0 : 1;
        const bool tooWide = designed.x() + frame.width() > available.right() + 1;
        const bool tooHigh = designed.y() + frame.height() > available.bottom() + 1;
        if (tooWide) {
            QVERIFY(frame.right() >= available.right() - slack);
        } else {
            QCOMPARE(frame.x(), designed.x());
        }
        if (tooHigh) {
            QVERIFY(frame.bottom() >= available.bottom() - slack);
        } else {
            QCOMPARE(frame.y(), designed.y());
        }
    }
};

int main(int argc, char** argv) {
    qz::Application application(argc, argv, qz::kFirstColumn);
    ScreenPlaceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_place_test.moc"
