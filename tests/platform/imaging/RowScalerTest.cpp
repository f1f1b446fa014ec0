#include "platform/imaging/RowScaler.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

using namespace pelomir;

namespace {

// Premultiplied noise, some of it transparent or half so.
QImage noise(QSize size, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = int(random.bounded(3)) * 127 + int(random.bounded(2));
            row[x] = qRgba(int(random.bounded(a + 1)), int(random.bounded(a + 1)),
                           int(random.bounded(a + 1)), a);
        }
    }
    return image;
}

QImage scale(const QImage& source, QRect used, QSize target, int rows) {
    RowScaler scaler(used, target);
    for (int y = 0; y < rows; ++y) {
        scaler.addRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)));
    }
    return scaler.result();
}

double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// The exact area average of one channel over target pixel (tx, ty).
double areaAverage(const QImage& source, QRect used, QSize target, int tx, int ty, int shift) {
    const double fx = double(used.width()) / target.width();
    const double fy = double(used.height()) / target.height();
    double sum = 0;
    for (int y = 0; y < used.height(); ++y) {
        const double wy = overlap(y, y + 1, ty * fy, (ty + 1) * fy);
        for (int x = 0; wy > 0 && x < used.width(); ++x) {
            const double wx = overlap(x, x + 1, tx * fx, (tx + 1) * fx);
            const QRgb p = source.pixel(used.left() + x, used.top() + y);
            sum += wx * wy * ((p >> shift) & 0xff);
        }
    }
    return sum / (fx * fy);
}

// The largest difference from the exact area average over all channels.
double worstError(const QImage& got, const QImage& source, QRect used) {
    double worst = 0;
    for (int ty = 0; ty < got.height(); ++ty) {
        for (int tx = 0; tx < got.width(); ++tx) {
            for (int shift : {0, 8, 16, 24}) {
                const double want = areaAverage(source, used, got.size(), tx, ty, shift);
                worst = std::max(worst, std::abs(((got.pixel(tx, ty) >> shift) & 0xff) - want));
            }
        }
    }
    return worst;
}

} // namespace

class RowScalerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void averagesByArea_data();
    void averagesByArea();
    void givesPixelsUnchangedAtTheirOwnSize();
    void keepsThinLines();
    void leavesRowsNeverDeliveredTransparent();
    void enlargesSmoothly();
};

void RowScalerTest::averagesByArea_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("used");
    QTest::addColumn<QSize>("target");

    QTest::newRow("halves") << QSize(8, 6) << QRect(0, 0, 8, 6) << QSize(4, 3);
    QTest::newRow("uneven ratio") << QSize(23, 17) << QRect(0, 0, 23, 17) << QSize(7, 5);
    QTest::newRow("to one pixel") << QSize(9, 4) << QRect(0, 0, 9, 4) << QSize(1, 1);
    QTest::newRow("one direction only") << QSize(31, 6) << QRect(0, 0, 31, 6) << QSize(4, 6);
    QTest::newRow("part of the rows") << QSize(20, 20) << QRect(3, 5, 11, 9) << QSize(4, 3);
    QTest::newRow("one row") << QSize(40, 1) << QRect(0, 0, 40, 1) << QSize(6, 1);
}

void RowScalerTest::averagesByArea() {
    QFETCH(QSize, source);
    QFETCH(QRect, used);
    QFETCH(QSize, target);
    const QImage picture = noise(source, 7);
    const QImage got = scale(picture, used, target, source.height());
    QCOMPARE(got.size(), target);
    QCOMPARE(got.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(worstError(got, picture, used) <= 0.5, "off the exact area average");
}

void RowScalerTest::givesPixelsUnchangedAtTheirOwnSize() {
    const QImage picture = noise(QSize(2100, 1900), 3); // too many to keep whole
    QCOMPARE(scale(picture, picture.rect(), picture.size(), picture.height()), picture);
    const QImage part = scale(picture, QRect(10, 20, 300, 200), QSize(300, 200), picture.height());
    QCOMPARE(part, picture.copy(10, 20, 300, 200));
}

void RowScalerTest::keepsThinLines() {
    // A black line one pixel wide across a white picture, shrunk to a tenth.
    QImage lines(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    lines.fill(Qt::white);
    for (int i = 0; i < 1000; ++i) {
        lines.setPixel(503, i, qRgb(0, 0, 0));
        lines.setPixel(i, 207, qRgb(0, 0, 0));
    }
    const QImage got = scale(lines, lines.rect(), QSize(100, 100), 1000);
    QCOMPARE(qRed(got.pixel(50, 70)), 230); // a tenth of the cell is black
    QCOMPARE(qRed(got.pixel(70, 20)), 230);
    QCOMPARE(qRed(got.pixel(70, 70)), 255);
}

void RowScalerTest::leavesRowsNeverDeliveredTransparent() {
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // 45 of 100 rows into 10: four target rows whole, the fifth half, the rest empty.
    const QImage got = scale(picture, picture.rect(), QSize(10, 10), 45);
    QCOMPARE(got.pixel(5, 3), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(got.pixel(5, 4)), 128);
    for (int y = 5; y < 10; ++y) {
        QCOMPARE(got.pixel(5, y), 0u);
    }
    QCOMPARE(scale(picture, picture.rect(), QSize(300, 300), 0).pixel(150, 150), 0u);
}

void RowScalerTest::enlargesSmoothly() {
    const QImage picture = noise(QSize(20, 12), 5);
    const QImage got = scale(picture, picture.rect(), QSize(150, 150), picture.height());
    QCOMPARE(got, picture.scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QTEST_GUILESS_MAIN(RowScalerTest)
#include "RowScalerTest.moc"
