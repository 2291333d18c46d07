#include "ui/qt/chart.h"

#include "probability/exceedance.h"
#include "probability/number_text.h"
#include "ui/qt/caption.h"

#include <QLabel>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <set>
#include <vector>

using qz::ChartView;
using qz::RetainedImage;
using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);

QRgb PixelAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

std::vector<double> Table(const qz::CumulativeCounts& counts, std::int32_t n) {
    qz::PoolExceedance pool(counts);
    std::vector<double> table(static_cast<std::size_t>(n) + 1);
    pool.FillDistribution(table, n);
    return table;
}

// Stands in for the main window where the readout needs it: the text goes into lblP by the
// program's one caption rule.
class LabelWindow : public qz::CalculatorWindow {
public:
    explicit LabelWindow(QLabel& label) : label_(label) {}

    std::int16_t DiceCountPosition(int) const override { return 0; }
    std::int16_t ThresholdPosition() const override { return 0; }
    std::int16_t MaximumPosition() const override { return 0; }
    void SetProbabilityText(const std::string& text) override {
        qz::SetAutoSizedCaption(label_, QString::fromStdString(text));
    }
    void SetDistributionButtonEnabled(bool) override {}
    void SetSingleValueButtonEnabled(bool) override {}
    void RedrawChart(std::int32_t) override {}

private:
    QLabel& label_;
};

// One W6 and one W10: the pool of step 10.
const qz::CumulativeCounts kStep10{0, 1, 1, 2, 2, 2};

// The chart's part of the main window, laid out as there: the strips are created after
// the chart so they lie above it.
struct ChartWindow {
    QWidget parent;
    RetainedImage* imgP;
    QLabel* lbldiamax;
    QLabel* lblP;
    RetainedImage* imgcy;
    RetainedImage* imgcx;
    std::optional<ChartView> view;
    std::optional<LabelWindow> window;

    ChartWindow() {
        parent.resize(331, 240);
        imgP = new RetainedImage(&parent, false);
        imgP->setGeometry(10, 15, 306, 206);
        lbldiamax = new QLabel(u"10"_s, &parent);
        lbldiamax->setGeometry(305, 221, 12, 13);
        lbldiamax->setAlignment(Qt::AlignRight | Qt::AlignTop);
        lblP = new QLabel(u"P(X>10)="_s, &parent);
        lblP->move(5, 0);
        imgcy = new RetainedImage(&parent, true);
        imgcy->setGeometry(5, 15, 6, 206);
        imgcx = new RetainedImage(&parent, true);
        imgcx->setGeometry(10, 220, 306, 6);
        view.emplace(ChartView{*imgP, *imgcy, *imgcx, *lbldiamax});
        window.emplace(*lblP);
    }

    const QImage& Chart() const { return *imgP->Picture(); }
};

} // namespace

class ChartTest : public QObject {
    Q_OBJECT

private slots:
    void surfaceLine_data();
    void surfaceLine();
    void surfaceRectangle();
    void surfaceRectanglePixels_data();
    void surfaceRectanglePixels();

    void curveOfStep10();
    void ticks_data();
    void ticks();
    void emptyPoolShowsOnlyWhiteAndBlue();
    void maximumLabelKeepsRightEdge();

    void readoutText_data();
    void readoutText();
    void readoutLeavesLabelBeforeFirstDistribution();

    void marksDrawnAndErased();
    void stripsAreTransparentAndAboveTheChart();
    void pointerRouting_data();
    void pointerRouting();
};

void ChartTest::surfaceLine_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<QPoint>>("painted");

    QTest::newRow("horizontal") << QPoint(1, 2) << QPoint(4, 2)
                                << QList<QPoint>{{1, 2}, {2, 2}, {3, 2}};
    QTest::newRow("leftwards") << QPoint(4, 2) << QPoint(1, 2)
                               << QList<QPoint>{{4, 2}, {3, 2}, {2, 2}};
    QTest::newRow("upwards") << QPoint(3, 5) << QPoint(3, 1)
                             << QList<QPoint>{{3, 5}, {3, 4}, {3, 3}, {3, 2}};
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(3, 3)
                              << QList<QPoint>{{0, 0}, {1, 1}, {2, 2}};
    QTest::newRow("shallow") << QPoint(0, 0) << QPoint(4, 2)
                             << QList<QPoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    QTest::newRow("zero length") << QPoint(2, 2) << QPoint(2, 2) << QList<QPoint>{};
    QTest::newRow("clipped at both ends")
        << QPoint(-2, -2) << QPoint(9, 9)
        << QList<QPoint>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    QTest::newRow("wholly outside") << QPoint(-5, 1) << QPoint(-1, 1) << QList<QPoint>{};
}

// A line paints one pixel per step of its longer axis, from its start up to but not
// including its end, and nothing outside the image.
void ChartTest::surfaceLine() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QList<QPoint>, painted);

    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(kWhite);
    qz::DrawingSurface surface(image);
    surface.SetPenColor(kRed);
    surface.MoveTo(from.x(), from.y());
    surface.LineTo(to.x(), to.y());

    const std::set<std::pair<int, int>> expected = [&] {
        std::set<std::pair<int, int>> s;
        for (const QPoint& p : painted) {
            s.insert({p.x(), p.y()});
        }
        return s;
    }();
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const QRgb want = expected.count({x, y}) ? kRed : kWhite;
            QVERIFY2(PixelAt(image, x, y) == want, qPrintable(u"pixel %1,%2"_s.arg(x).arg(y)));
        }
    }

    // The end point becomes the current point: a second line continues from it.
    surface.SetPenColor(kBlue);
    surface.LineTo(to.x(), to.y() + 1);
    if (to.x() >= 0 && to.x() < 6 && to.y() >= 0 && to.y() < 6) {
        QCOMPARE(PixelAt(image, to.x(), to.y()), kBlue);
    }
}

void ChartTest::surfaceRectangle() {
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(kBlack);
    qz::DrawingSurface surface(image);
    surface.SetPenColor(kBlue);
    surface.SetBrushColor(kRed);
    surface.Rectangle(1, 1, 5, 4); // pixels 1..4 x 1..3
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            QRgb want = kBlack;
            if (x >= 1 && x <= 4 && y >= 1 && y <= 3) {
                want = (x == 1 || x == 4 || y == 1 || y == 3) ? kBlue : kRed;
            }
            QVERIFY2(PixelAt(image, x, y) == want, qPrintable(u"pixel %1,%2"_s.arg(x).arg(y)));
        }
    }
    // Reaching past the image is not an error; only the inside is painted.
    surface.Rectangle(-3, -3, 10, 10);
    QCOMPARE(PixelAt(image, 0, 0), kRed);
    QCOMPARE(PixelAt(image, 5, 4), kRed);
}

void ChartTest::surfaceRectanglePixels_data() {
    QTest::addColumn<QRect>("corners"); // x1, y1 as its top left, x2, y2 as its bottom right
    QTest::addColumn<bool>("oneColour");
    QTest::addColumn<QStringList>("picture"); // P pen, B brush, . untouched

    const auto corners = [](int x1, int y1, int x2, int y2) {
        return QRect(QPoint(x1, y1), QPoint(x2, y2));
    };
    QTest::newRow("inside") << corners(1, 1, 5, 4) << false
                            << QStringList{u"......"_s, u".PPPP."_s, u".PBBP."_s, u".PPPP."_s,
                                           u"......"_s};
    QTest::newRow("corners reversed")
        << corners(5, 4, 1, 1) << false
        << QStringList{u"......"_s, u".PPPP."_s, u".PBBP."_s, u".PPPP."_s, u"......"_s};
    QTest::newRow("exactly the image")
        << corners(0, 0, 6, 5) << false
        << QStringList{u"PPPPPP"_s, u"PBBBBP"_s, u"PBBBBP"_s, u"PBBBBP"_s, u"PPPPPP"_s};
    QTest::newRow("clipped left and top")
        << corners(-2, -2, 3, 3) << false
        << QStringList{u"BBP..."_s, u"BBP..."_s, u"PPP..."_s, u"......"_s, u"......"_s};
    QTest::newRow("clipped right and bottom")
        << corners(3, 2, 9, 9) << false
        << QStringList{u"......"_s, u"......"_s, u"...PPP"_s, u"...PBB"_s, u"...PBB"_s};
    QTest::newRow("beyond every edge")
        << corners(-1, -1, 7, 6) << false
        << QStringList{u"BBBBBB"_s, u"BBBBBB"_s, u"BBBBBB"_s, u"BBBBBB"_s, u"BBBBBB"_s};
    QTest::newRow("whole image in one colour")
        << corners(0, 0, 6, 5) << true
        << QStringList{u"PPPPPP"_s, u"PPPPPP"_s, u"PPPPPP"_s, u"PPPPPP"_s, u"PPPPPP"_s};
    QTest::newRow("one row") << corners(1, 2, 5, 3) << false
                             << QStringList{u"......"_s, u"......"_s, u".PPPP."_s, u"......"_s,
                                            u"......"_s};
    QTest::newRow("one column") << corners(2, 0, 3, 5) << false
                                << QStringList{u"..P..."_s, u"..P..."_s, u"..P..."_s, u"..P..."_s,
                                               u"..P..."_s};
    QTest::newRow("two columns") << corners(2, 1, 4, 4) << false
                                 << QStringList{u"......"_s, u"..PP.."_s, u"..PP.."_s, u"..PP.."_s,
                                                u"......"_s};
    QTest::newRow("no width") << corners(2, 1, 2, 4) << false
                              << QStringList{u"......"_s, u"......"_s, u"......"_s, u"......"_s,
                                             u"......"_s};
    QTest::newRow("wholly right of the image")
        << corners(7, 0, 9, 3) << false
        << QStringList{u"......"_s, u"......"_s, u"......"_s, u"......"_s, u"......"_s};
}

// Every pixel of a small image after one rectangle: the ring in the pen's colour, the inside
// in the brush's, nothing outside the rectangle or the image.
void ChartTest::surfaceRectanglePixels() {
    QFETCH(QRect, corners);
    QFETCH(bool, oneColour);
    QFETCH(QStringList, picture);

    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(kBlack);
    qz::DrawingSurface surface(image);
    surface.SetPenColor(kBlue);
    surface.SetBrushColor(oneColour ? kBlue : kRed);
    surface.Rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const QChar want = picture[y][x];
            const QRgb colour = want == u'P' ? kBlue : want == u'B' ? kRed : kBlack;
            QVERIFY2(PixelAt(image, x, y) == colour, qPrintable(u"pixel %1,%2"_s.arg(x).arg(y)));
        }
    }
}

void ChartTest::curveOfStep10() {
    ChartWindow w;
    const std::vector<double> table = Table(kStep10, 20);
    qz::DrawDistribution(*w.view, table, 20);

    const QImage& chart = w.Chart();
    QCOMPARE(chart.size(), QSize(306, 206));
    QCOMPARE(w.lbldiamax->text(), u"20"_s);

    // (92, 52): the stored 0.75 gives 51.5, a tie; (138, 124): 0.4 gives 123.6.
    const QList<QPoint> points{
        {0, 0},     {15, 0},    {31, 3},    {46, 10},   {61, 21},   {76, 34},   {92, 52},
        {107, 69},  {122, 86},  {138, 105}, {153, 124}, {168, 140}, {184, 153}, {199, 164},
        {214, 171}, {230, 175}, {245, 180}, {260, 185}, {275, 189}, {291, 192}, {306, 195}};
    for (const QPoint& p : points) {
        if (chart.rect().contains(p)) {
            QVERIFY2(PixelAt(chart, p.x(), p.y()) == kRed,
                     qPrintable(u"point %1,%2"_s.arg(p.x()).arg(p.y())));
        }
    }
    // Off-by-one rows at the rounded points would paint these instead.
    QCOMPARE(PixelAt(chart, 92, 51), kWhite);
    QCOMPARE(PixelAt(chart, 138, 106), kWhite);

    // The polyline is connected: every column of the image has a red pixel.
    for (int x = 0; x < chart.width(); ++x) {
        bool red = false;
        for (int y = 0; y < chart.height() && !red; ++y) {
            red = PixelAt(chart, x, y) == kRed;
        }
        QVERIFY2(red, qPrintable(u"column %1"_s.arg(x)));
    }
}

void ChartTest::ticks_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("columns");

    QTest::newRow("n = 20") << 20 << QList<int>{0,   15,  31,  46,  61,  76,  92,  107, 122, 138,
                                                153, 168, 184, 199, 214, 230, 245, 260, 275, 291};
    // 25.5, 76.5, 127.5, 178.5, 229.5, 280.5 go to the even neighbour.
    QTest::newRow("n = 12 ties") << 12 << QList<int>{0,   26,  51,  76,  102, 128,
                                                     153, 178, 204, 230, 255, 280};
    QTest::newRow("n = 1") << 1 << QList<int>{0};
}

void ChartTest::ticks() {
    QFETCH(int, n);
    QFETCH(QList<int>, columns);

    ChartWindow w;
    qz::ClearChart(*w.imgP);
    qz::DrawAxisTicks(*w.imgP, n);
    const QImage& chart = w.Chart();

    const QList<int> rows{0, 21, 41, 62, 82, 103, 124, 144, 165, 185};
    for (int y = 0; y < chart.height(); ++y) {
        const bool tick = rows.contains(y);
        QCOMPARE(PixelAt(chart, 1, y) == kBlue, tick);
        QCOMPARE(PixelAt(chart, 2, y) == kBlue, false);
    }
    for (int x = 0; x < chart.width(); ++x) {
        const bool tick = columns.contains(x);
        QVERIFY2((PixelAt(chart, x, 205) == kBlue) == tick, qPrintable(u"column %1"_s.arg(x)));
        QCOMPARE(PixelAt(chart, x, 204) == kBlue, tick);
        QCOMPARE(PixelAt(chart, x, 203) == kBlue, x < 2 && rows.contains(203));
    }
}

void ChartTest::emptyPoolShowsOnlyWhiteAndBlue() {
    ChartWindow w;
    // A picture that was there before is painted over completely.
    qz::DrawDistribution(*w.view, std::vector<double>(6, 1.0), 5);
    QCOMPARE(PixelAt(w.Chart(), 100, 0), kRed);

    qz::DrawDistribution(*w.view, Table({0, 0, 0, 0, 0, 0}, 20), 20);
    const QImage& chart = w.Chart();
    int blue = 0;
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const QRgb pixel = PixelAt(chart, x, y);
            QVERIFY2(pixel == kWhite || pixel == kBlue, qPrintable(u"pixel %1,%2"_s.arg(x).arg(y)));
            blue += pixel == kBlue;
        }
    }
    QCOMPARE(blue, 10 * 2 + 20 * 2);
}

void ChartTest::maximumLabelKeepsRightEdge() {
    ChartWindow w;
    const int right = w.lbldiamax->geometry().right();
    qz::DrawDistribution(*w.view, std::vector<double>(101, 0.5), 100);
    QCOMPARE(w.lbldiamax->text(), u"100"_s);
    QCOMPARE(w.lbldiamax->geometry().right(), right);
    QVERIFY(w.lbldiamax->width() >= w.lbldiamax->sizeHint().width());
}

void ChartTest::readoutText_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("text");

    const std::vector<double> table = Table(kStep10, 20);
    QTest::newRow("column 152: entry 10") << 152 << u"P(X>10)=0,4"_s;
    QTest::newRow("column 1: entry 0") << 1 << u"P(X>0)=1"_s;
    QTest::newRow("left of the chart") << -1 << u"P(X>0)=1"_s;
    QTest::newRow("far left of the chart") << -500 << u"P(X>0)=1"_s;
    QTest::newRow("right of the chart")
        << 2000
        << QString::fromStdString("P(X>20)=" +
                                  qz::ProbabilityText(qz::WidenToExtended(table[20]), ','));
}

void ChartTest::readoutText() {
    QFETCH(int, x);
    QFETCH(QString, text);

    ChartWindow w;
    qz::CalculatorState state;
    state.distribution = Table(kStep10, 20);
    qz::DrawDistribution(*w.view, state.distribution, 20);
    qz::ChartPointerMoved(state, *w.view, *w.window, x, 40, ',');
    QCOMPARE(w.lblP->text(), text);
    QCOMPARE(state.lastMarkX, x);
    QCOMPARE(state.lastMarkY, 40);
}

void ChartTest::readoutLeavesLabelBeforeFirstDistribution() {
    ChartWindow w;
    qz::CalculatorState state;
    qz::ChartPointerMoved(state, *w.view, *w.window, 100, 50, ',');
    QCOMPARE(w.lblP->text(), u"P(X>10)="_s);
    QVERIFY(w.imgP->Picture() == nullptr);
    QVERIFY(w.imgcx->Picture() != nullptr);
    QCOMPARE(PixelAt(*w.imgcx->Picture(), 100, 5), kBlack);
}

void ChartTest::marksDrawnAndErased() {
    ChartWindow w;
    qz::CalculatorState state;
    QVERIFY(w.imgcx->Picture() == nullptr);
    QVERIFY(w.imgcy->Picture() == nullptr);

    // Everything except the given marks is white on both strips.
    auto expectMarks = [&](std::set<int> rows, std::set<int> columns) {
        const QImage& cy = *w.imgcy->Picture();
        const QImage& cx = *w.imgcx->Picture();
        QCOMPARE(cy.size(), QSize(6, 206));
        QCOMPARE(cx.size(), QSize(306, 6));
        for (int y = 0; y < cy.height(); ++y) {
            for (int x = 0; x < cy.width(); ++x) {
                const QRgb want = rows.count(y) && x <= 3 ? kBlack : kWhite;
                QVERIFY2(PixelAt(cy, x, y) == want, qPrintable(u"imgcy %1,%2"_s.arg(x).arg(y)));
            }
        }
        for (int y = 0; y < cx.height(); ++y) {
            for (int x = 0; x < cx.width(); ++x) {
                const QRgb want = columns.count(x) && y >= 2 ? kBlack : kWhite;
                QVERIFY2(PixelAt(cx, x, y) == want, qPrintable(u"imgcx %1,%2"_s.arg(x).arg(y)));
            }
        }
    };

    qz::ChartPointerMoved(state, *w.view, *w.window, 100, 50, ',');
    expectMarks({50}, {100});
    qz::ChartPointerMoved(state, *w.view, *w.window, 120, 60, ',');
    expectMarks({60}, {120});
    qz::ChartPointerMoved(state, *w.view, *w.window, 120, 60, ',');
    expectMarks({60}, {120});
    // Dragged outside: the marks are off the strips, the old ones gone.
    qz::ChartPointerMoved(state, *w.view, *w.window, -20, 400, ',');
    expectMarks({}, {});
    qz::ChartPointerMoved(state, *w.view, *w.window, 305, 205, ',');
    expectMarks({205}, {305});
}

void ChartTest::stripsAreTransparentAndAboveTheChart() {
    ChartWindow w;
    const QImage before = w.parent.grab().toImage();
    const QRgb background = PixelAt(before, 0, 0);
    QCOMPARE(PixelAt(before, 110, 65), background); // no bitmap yet

    qz::CalculatorState state;
    state.distribution = Table(kStep10, 20);
    qz::DrawDistribution(*w.view, state.distribution, 20);
    qz::ChartPointerMoved(state, *w.view, *w.window, 100, 50, ',');
    const QImage shot = w.parent.grab().toImage();

    QCOMPARE(PixelAt(shot, 10, 15), kRed);        // chart (0, 0) under imgcy's white column
    QCOMPARE(PixelAt(shot, 10, 15 + 21), kBlue);  // a vertical-axis tick, likewise
    QCOMPARE(PixelAt(shot, 10 + 15, 220), kBlue); // a tick in the bottom row, under imgcx
    QCOMPARE(PixelAt(shot, 110, 80), kWhite);     // the chart itself
    for (int x = 5; x <= 8; ++x) {
        QCOMPARE(PixelAt(shot, x, 65), kBlack);
    }
    QCOMPARE(PixelAt(shot, 9, 65), background); // imgcy column 4 is white
    for (int y = 222; y <= 225; ++y) {
        QCOMPARE(PixelAt(shot, 110, y), kBlack);
    }
    QCOMPARE(PixelAt(shot, 110, 221), background); // imgcx row 1 is white
}

void ChartTest::pointerRouting_data() {
    QTest::addColumn<int>("button"); // Qt::NoButton: moves only
    QTest::addColumn<QPoint>("to");  // in the parent
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QPoint>("at"); // in the chart

    const int none = Qt::NoButton;
    QTest::newRow("inside, no button") << none << QPoint(110, 65) << true << QPoint(100, 50);
    QTest::newRow("column 1") << none << QPoint(11, 65) << true << QPoint(1, 50);
    QTest::newRow("row 204") << none << QPoint(110, 219) << true << QPoint(100, 204);
    QTest::newRow("column 0 is under imgcy") << none << QPoint(10, 65) << false << QPoint();
    QTest::newRow("bottom row is under imgcx") << none << QPoint(110, 220) << false << QPoint();
    QTest::newRow("outside") << none << QPoint(2, 65) << false << QPoint();
    const int left = Qt::LeftButton;
    QTest::newRow("left drag over imgcy") << left << QPoint(10, 65) << true << QPoint(0, 50);
    QTest::newRow("left drag left of the chart")
        << left << QPoint(0, 65) << true << QPoint(-10, 50);
    QTest::newRow("left drag below the chart")
        << left << QPoint(110, 235) << true << QPoint(100, 220);
    const int right = Qt::RightButton;
    QTest::newRow("right drag inside") << right << QPoint(120, 70) << true << QPoint(110, 55);
    QTest::newRow("right drag left of the chart") << right << QPoint(0, 65) << false << QPoint();
}

void ChartTest::pointerRouting() {
    QFETCH(int, button);
    QFETCH(QPoint, to);
    QFETCH(bool, reached);
    QFETCH(QPoint, at);

    ChartWindow w;
    std::vector<QPoint> moves;
    w.imgP->onMouseMove = [&](int x, int y) { moves.emplace_back(x, y); };
    w.parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.parent));
    QWindow* window = w.parent.windowHandle();

    const QPoint start(150, 100);
    QTest::mouseMove(window, start);
    if (button != Qt::NoButton) {
        QTest::mousePress(window, Qt::MouseButton(button), {}, start);
    }
    moves.clear();
    QTest::mouseMove(window, to);
    if (button != Qt::NoButton) {
        QTest::mouseRelease(window, Qt::MouseButton(button), {}, to);
    }

    if (reached) {
        QVERIFY(!moves.empty());
        QCOMPARE(moves.front(), at);
    } else {
        QVERIFY(moves.empty());
    }
}

QTEST_MAIN(ChartTest)
#include "chart_test.moc"
