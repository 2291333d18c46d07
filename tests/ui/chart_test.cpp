// What Qt adds to the chart of the window room: the images on the screen, the strips'
// transparency and stacking, and which pointer moves reach the chart.
#include "ui/qt/chart.h"

#include "calculator/calculator.h"
#include "tests/support/chart_cases.h"
#include "window/chart.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWindow>

#include <vector>

using qz::ImageControl;
namespace support = qz::testing_support;

namespace {

// ORs in a full alpha byte so that two pixels compare by colour alone, whatever alpha the grab or
// the raster carries.
QRgb PixelAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

// The chart's part of the main window, laid out as there: the strips are created after
// the chart so they lie above it.
struct ChartWindow {
    // Declared before parent, so it is destroyed after parent and after the controls parent
    // deletes, which hold references into it.
    qz::ChartImages images;
    QWidget parent;
    // Owned by parent through Qt's parent-child rule. No destructor deletes them here.
    ImageControl* imgP;
    ImageControl* imgcy;
    ImageControl* imgcx;

    ChartWindow() {
        parent.resize(331, 240);
        // Creation order sets the stacking: imgcy and imgcx are created later, so they lie above
        // imgP where they overlap it.
        imgP = new ImageControl(&parent, images.imgP);
        imgP->setGeometry(10, 15, 306, 206);
        imgcy = new ImageControl(&parent, images.imgcy);
        // This spans x 5 to 10, so its last column sits on imgP's column 0 at x 10.
        imgcy->setGeometry(5, 15, 6, 206);
        imgcx = new ImageControl(&parent, images.imgcx);
        // This spans y 220 to 225, so its top row covers imgP's bottom row 205 (15 + 205 = 220).
        imgcx->setGeometry(10, 220, 306, 6);
    }
};

} // namespace

class ChartTest : public QObject {
    Q_OBJECT

private slots:
    void screenShowsTheBufferAsItIs();
    void stripsAreTransparentAndAboveTheChart();
    void pointerRouting_data();
    void pointerRouting();
    void entryReachesTheChart_data();
    void entryReachesTheChart();
};

// Every pixel of imgP on the screen is the room's pixel, and nothing is shown before the
// first drawing.
void ChartTest::screenShowsTheBufferAsItIs() {
    ChartWindow w;
    // Before any drawing the picture is null. Parent point (110, 65) and chart point (100, 50) are
    // the same spot, offset by (10, 15), and both must show only the background.
    QVERIFY(qz::PictureOf(w.images.imgP).isNull());
    const QRgb background = PixelAt(w.parent.grab().toImage(), 110, 65);
    QCOMPARE(PixelAt(w.imgP->grab().toImage(), 100, 50), background);

    qz::DrawDistribution(w.images.imgP, qz::Distribution(support::kStep10Counts, 20), 20);
    const QImage shown = w.imgP->grab().toImage();
    const qz::Raster& raster = *w.images.imgP.Picture();
    // The control shows the raster unscaled, so the grab has the raster's exact size.
    QCOMPARE(shown.size(), QSize(raster.Width(), raster.Height()));
    for (int y = 0; y < raster.Height(); ++y) {
        for (int x = 0; x < raster.Width(); ++x) {
            QVERIFY2(PixelAt(shown, x, y) == (raster.At(x, y) | 0xff000000u),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
    // PictureOf must equal the shown image once both are in RGB32.
    QCOMPARE(qz::PictureOf(w.images.imgP), shown.convertToFormat(QImage::Format_RGB32));
}

void ChartTest::stripsAreTransparentAndAboveTheChart() {
    ChartWindow w;
    const QImage before = w.parent.grab().toImage();
    const QRgb background = PixelAt(before, 0, 0);
    // Parent point (110, 65) lies inside imgP, yet it still shows the background.
    QCOMPARE(PixelAt(before, 110, 65), background); // no bitmap yet

    qz::CalculatorState state;
    state.distribution = qz::Distribution(support::kStep10Counts, 20);
    qz::DrawDistribution(w.images.imgP, state.distribution, 20);
    // The pointer at chart point (100, 50) is what the strips mark, as the black runs at row 65
    // (15 + 50) and column 110 (10 + 100) show.
    qz::ChartPointerMoved(state, w.images, 100, 50);
    const QImage shot = w.parent.grab().toImage();

    const int tickRow = support::kVerticalTickRows[1];
    const int tickColumn = support::kTickColumns20[1];
    // imgcy's column at x 10 is white there, yet the chart's red shows through. So white in a
    // strip is transparent.
    QCOMPARE(PixelAt(shot, 10, 15), qRgb(255, 0, 0));           // chart (0, 0) under imgcy's white
    QCOMPARE(PixelAt(shot, 10, 15 + tickRow), qRgb(0, 0, 255)); // a tick, likewise
    // y 220 is imgcx's row 0, over chart row 205.
    QCOMPARE(PixelAt(shot, 10 + tickColumn, 220), qRgb(0, 0, 255)); // bottom row, under imgcx
    QCOMPARE(PixelAt(shot, 110, 80), qRgb(255, 255, 255));          // the chart itself
    // x 5 to 8 are imgcy's columns 0 to 3 on the pointer's row.
    for (int x = 5; x <= 8; ++x) {
        QCOMPARE(PixelAt(shot, x, 65), qRgb(0, 0, 0));
    }
    // x 9 lies left of imgP, so a transparent column shows the parent's background rather than the
    // chart.
    QCOMPARE(PixelAt(shot, 9, 65), background); // imgcy column 4 is white
    // y 222 to 225 are imgcx's rows 2 to 5 in the pointer's column.
    for (int y = 222; y <= 225; ++y) {
        QCOMPARE(PixelAt(shot, 110, y), qRgb(0, 0, 0));
    }
    // Row 1 of imgcx lies below imgP's last row at y 220, so its white reveals the background.
    QCOMPARE(PixelAt(shot, 110, 221), background); // imgcx row 1 is white
}

void ChartTest::pointerRouting_data() {
    QTest::addColumn<int>("button"); // Qt::NoButton: moves only
    QTest::addColumn<QPoint>("to");  // in the parent
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QPoint>("at"); // in the chart

    const int none = Qt::NoButton;
    // Parent (110, 65) minus imgP's origin (10, 15) gives chart (100, 50).
    QTest::newRow("inside, no button") << none << QPoint(110, 65) << true << QPoint(100, 50);
    QTest::newRow("column 1") << none << QPoint(11, 65) << true << QPoint(1, 50);
    QTest::newRow("row 204") << none << QPoint(110, 219) << true << QPoint(100, 204);
    // Parent x 10 is chart column 0, covered by imgcy, so an unpressed move there never reaches
    // the chart.
    QTest::newRow("column 0 is under imgcy") << none << QPoint(10, 65) << false << QPoint();
    QTest::newRow("bottom row is under imgcx") << none << QPoint(110, 220) << false << QPoint();
    QTest::newRow("outside") << none << QPoint(2, 65) << false << QPoint();
    const int left = Qt::LeftButton;
    // Once the left button is pressed inside the chart, moves keep arriving anywhere, in chart
    // coordinates: parent (0, 65) gives (-10, 50).
    QTest::newRow("left drag over imgcy") << left << QPoint(10, 65) << true << QPoint(0, 50);
    QTest::newRow("left drag left of the chart")
        << left << QPoint(0, 65) << true << QPoint(-10, 50);
    QTest::newRow("left drag below the chart")
        << left << QPoint(110, 235) << true << QPoint(100, 220);
    const int right = Qt::RightButton;
    QTest::newRow("right drag inside") << right << QPoint(120, 70) << true << QPoint(110, 55);
    // A right drag reports inside moves, but none from beyond the chart.
    QTest::newRow("right drag left of the chart") << right << QPoint(0, 65) << false << QPoint();
}

void ChartTest::pointerRouting() {
    QFETCH(int, button);
    QFETCH(QPoint, to);
    QFETCH(bool, reached);
    QFETCH(QPoint, at);

    ChartWindow w;
    std::vector<QPoint> moves;
    // Records every position the chart reports, in order.
    w.imgP->onMouseMove = [&](int x, int y) { moves.emplace_back(x, y); };
    w.parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.parent));
    QWindow* window = w.parent.windowHandle();

    const QPoint start(150, 100);
    // Parent (150, 100) is chart (140, 85), inside imgP, so any press lands on the chart.
    QTest::mouseMove(window, start);
    if (button != Qt::NoButton) {
        QTest::mousePress(window, Qt::MouseButton(button), {}, start);
    }
    // Drops the moves caused by reaching the start, so only the move to `to` is judged.
    moves.clear();
    QTest::mouseMove(window, to);
    if (button != Qt::NoButton) {
        QTest::mouseRelease(window, Qt::MouseButton(button), {}, to);
    }

    if (reached) {
        QVERIFY(!moves.empty());
        // Only the first reported position is checked.
        QCOMPARE(moves.front(), at);
    } else {
        QVERIFY(moves.empty());
    }
}

// An entry is a position the chart receives, where a move would reach it.
void ChartTest::entryReachesTheChart_data() {
    QTest::addColumn<QPoint>("at"); // in the chart
    QTest::addColumn<bool>("reached");
    QTest::newRow("inside") << QPoint(100, 50) << true;
    QTest::newRow("column 0 is under imgcy") << QPoint(0, 50) << false;
    QTest::newRow("bottom row is under imgcx") << QPoint(100, 205) << false;
}

void ChartTest::entryReachesTheChart() {
    QFETCH(QPoint, at);
    QFETCH(bool, reached);
    ChartWindow w;
    std::vector<QPoint> moves;
    w.imgP->onMouseMove = [&](int x, int y) { moves.emplace_back(x, y); };
    // The enter event is sent straight to imgP, with the local, parent and global forms of the
    // same point.
    QEnterEvent entry(at, w.imgP->mapToParent(at), w.imgP->mapToGlobal(at));
    QApplication::sendEvent(w.imgP, &entry);
    // An entry yields exactly one move at the entry point, or none where a strip covers that
    // point.
    QCOMPARE(moves, reached ? std::vector<QPoint>{at} : std::vector<QPoint>{});
}

QTEST_MAIN(ChartTest)
#include "chart_test.moc"
