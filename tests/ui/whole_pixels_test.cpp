// Retained images on a screen scaled by a fraction: every drawn pixel becomes a block of the
// same size, so a line is equally thick all along and has no gaps.
#include "ui/qt/whole_pixels.h"

#include <QTest>

#include <cmath>

namespace {

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kRed = 0xffff0000;

// A white image with one red row (y = 2) across it.
QImage RedRow(int width) {
    QImage image(width, 5, QImage::Format_RGB32);
    image.fill(kWhite);
    for (int x = 0; x < width; ++x) {
        image.setPixel(x, 2, kRed);
    }
    return image;
}

// How many red pixels each column of the image has.
QList<int> RedPerColumn(const QImage& image) {
    QList<int> counts;
    for (int x = 0; x < image.width(); ++x) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            red += image.pixel(x, y) == kRed ? 1 : 0;
        }
        counts << red;
    }
    return counts;
}

} // namespace

class WholePixelsTest : public QObject {
    Q_OBJECT

private slots:
    void lineKeepsOneThickness_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("thickness");
        QTest::newRow("1.25") << 1.25 << 2;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("1.75") << 1.75 << 2;
        QTest::newRow("2.5") << 2.5 << 3;
    }
    void lineKeepsOneThickness() {
        QFETCH(double, ratio);
        QFETCH(int, thickness);
        const QImage scaled = qz::WholePixelScaled(RedRow(10), ratio, false);
        QCOMPARE(scaled.devicePixelRatio(), ratio);
        QCOMPARE(scaled.width(), static_cast<int>(std::ceil(10 * ratio)));
        // Every column red, each with the same count: no gap, no thinner stretch.
        const QList<int> counts = RedPerColumn(scaled);
        QCOMPARE(counts, QList<int>(scaled.width(), thickness));
    }

    // The marker strips: white is transparent, the marks are opaque blocks.
    void stripStaysTransparentWhereWhite() {
        QImage strip(6, 4, QImage::Format_RGB32);
        strip.fill(kWhite);
        strip.setPixel(1, 1, 0xff000000);
        const QImage scaled = qz::WholePixelScaled(strip, 1.5, true);
        QCOMPARE(scaled.pixel(0, 0), qRgba(0, 0, 0, 0));
        QCOMPARE(scaled.pixel(1, 1), 0xff000000);
        QCOMPARE(scaled.pixel(2, 2), 0xff000000);
        QCOMPARE(qAlpha(scaled.pixel(3, 3)), 0);
        QCOMPARE(qAlpha(scaled.pixel(8, 5)), 0);
    }
};

QTEST_GUILESS_MAIN(WholePixelsTest)
#include "whole_pixels_test.moc"
