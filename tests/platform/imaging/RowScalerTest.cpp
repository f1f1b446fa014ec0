#include "platform/imaging/RowScaler.h"

#include "platform/imaging/LanczosScaler.h"
#include "support/TestPictures.h"

#include <QTest>
#include <cmath>

using namespace pelomir;

namespace {

// Premultiplied noise, some of it transparent or half so.
QImage noise(QSize size, quint32 seed) {
    return test::premultipliedNoise(size, seed, [](QRandomGenerator& random) {
        return int(random.bounded(3)) * 127 + int(random.bounded(2));
    });
}

// Rows go in from the top of the source, those above the used part included, so the scaler has to
// skip them itself. With rows below the source's height the result is asked for early.
QImage scale(const QImage& source, QRect used, QSize target, int rows) {
    RowScaler scaler(used, target);
    for (int y = 0; y < rows; ++y) {
        scaler.addRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)));
    }
    return scaler.result();
}

// Premultiplied noise over the whole range of alpha, in noisePerMille of the pixels, the
// rest opaque white so that the sums reach their largest; xorshift, for pictures of millions
// of pixels.
QImage fullRangeNoise(QSize size, quint32 seed, quint32 noisePerMille = 875) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Xorshift never leaves a state of zero, so the lowest bit is set to rule that out.
    quint32 state = seed | 1;
    auto next = [&state](quint32 bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % bound);
    };
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = next(256);
            // At the default of 875 about one pixel in eight is opaque white; at 1 nearly all are.
            row[x] = quint32(next(1000)) < noisePerMille
                         ? qRgba(next(a + 1), next(a + 1), next(a + 1), a)
                         : qRgba(255, 255, 255, 255);
        }
    }
    return image;
}

// Length shared by [a0, a1) and [b0, b1), or 0 when they don't meet: overlap(2, 4, 0, 3) is 1.
qint64 overlap(qint64 a0, qint64 a1, qint64 b0, qint64 b1) {
    return std::max<qint64>(0, std::min(a1, b1) - std::max(a0, b0));
}

// Area averaging written plainly: used column x covers [x * tw, (x + 1) * tw) and target
// column j [j * w, (j + 1) * w), and likewise down; each channel of a target pixel is the sum
// of value * overlap across * overlap down over the rows delivered, in 64 bits, then
// (sum + total / 2) / total with total = w * h.
QImage referenceScale(const QImage& source, QRect used, QSize target, int rows) {
    const qint64 w = used.width(), h = used.height();
    const qint64 tw = target.width(), th = target.height();
    // The overlaps across one target pixel add up to w and those down to h, so their products add
    // up to w * h whatever the target size.
    const quint64 total = quint64(w * h);
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    for (qint64 ty = 0; ty < th; ++ty) {
        for (qint64 tx = 0; tx < tw; ++tx) {
            quint64 sum[4] = {};
            // Starts at the first source row that reaches into the target row and stops at the
            // first one past it. Rows not delivered are left out of the sum but still count in
            // total, so they weigh in as transparent.
            for (qint64 y = ty * h / th; y * th < (ty + 1) * h && used.top() + y < rows; ++y) {
                const qint64 wy = overlap(y * th, (y + 1) * th, ty * h, (ty + 1) * h);
                const auto* row =
                    reinterpret_cast<const QRgb*>(source.constScanLine(int(used.top() + y)));
                for (qint64 x = tx * w / tw; x * tw < (tx + 1) * w; ++x) {
                    // Shrinking 3 columns to 2, column 0 covers [0, 2) and column 1 [2, 4), while
                    // target column 0 covers [0, 3). Their weights are 2 and 1, with no fractions
                    // needed.
                    const qint64 wx = overlap(x * tw, (x + 1) * tw, tx * w, (tx + 1) * w);
                    const QRgb p = row[used.left() + x];
                    const int channels[4] = {qAlpha(p), qRed(p), qGreen(p), qBlue(p)};
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += quint64(channels[c]) * quint64(wx) * quint64(wy);
                    }
                }
            }
            // Half of total is added so that the division rounds to the nearest level. With total
            // 4 a sum of 510, or 127.5, gives 512 / 4 = 128.
            auto average = [&](quint64 s) { return int((s + total / 2) / total); };
            // Alpha was summed first, so sum[0] goes last here.
            out.setPixel(int(tx), int(ty),
                         qRgba(average(sum[1]), average(sum[2]), average(sum[3]), average(sum[0])));
        }
    }
    return out;
}

double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// The exact area average of one channel over target pixel (tx, ty).
double areaAverage(const QImage& source, QRect used, QSize target, int tx, int ty, int shift) {
    // Source pixels per target pixel, seldom whole: 23 columns into 7 give about 3.29.
    const double fx = double(used.width()) / target.width();
    const double fy = double(used.height()) / target.height();
    double sum = 0;
    for (int y = 0; y < used.height(); ++y) {
        const double wy = overlap(y, y + 1, ty * fy, (ty + 1) * fy);
        // The test of wy passes over rows that don't touch this target row.
        for (int x = 0; wy > 0 && x < used.width(); ++x) {
            const double wx = overlap(x, x + 1, tx * fx, (tx + 1) * fx);
            const QRgb p = source.pixel(used.left() + x, used.top() + y);
            sum += wx * wy * ((p >> shift) & 0xff);
        }
    }
    // fx * fy is the area of one target pixel in source pixels, the sum of all its weights.
    return sum / (fx * fy);
}

// The largest difference from the exact area average over all channels.
double worstError(const QImage& got, const QImage& source, QRect used) {
    double worst = 0;
    for (int ty = 0; ty < got.height(); ++ty) {
        for (int tx = 0; tx < got.width(); ++tx) {
            for (int shift : {0, 8, 16, 24}) {
                const double want = areaAverage(source, used, got.size(), tx, ty, shift);
                // The exact average stays unrounded, so even a perfect result can be off by up to
                // half a level.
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
    void matchesPlainArithmetic_data();
    void matchesPlainArithmetic();
    void matchesPlainArithmeticOnHugeSums();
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
    // The used part starts at column 3 and row 5, so a scaler that ignored the offset would
    // average the wrong pixels.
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
    // Half a level is the most that rounding to the nearest whole number can cost, so a result
    // that was merely cut off would fail.
    QVERIFY2(worstError(got, picture, used) <= 0.5, "off the exact area average");
}

void RowScalerTest::matchesPlainArithmetic_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("used");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("rows"); // delivered; -1 for all

    const QRect avatar(0, 0, 480, 480);
    QTest::newRow("avatar to the box") << avatar.size() << avatar << QSize(150, 150) << -1;
    QTest::newRow("halves") << QSize(64, 48) << QRect(0, 0, 64, 48) << QSize(32, 24) << -1;
    QTest::newRow("two thirds") << QSize(96, 64) << QRect(0, 0, 96, 64) << QSize(64, 43) << -1;
    QTest::newRow("prime sides") << QSize(487, 331) << QRect(0, 0, 487, 331) << QSize(151, 97)
                                 << -1;
    QTest::newRow("to one pixel") << QSize(97, 89) << QRect(0, 0, 97, 89) << QSize(1, 1) << -1;
    QTest::newRow("one column, one row")
        << QSize(523, 211) << QRect(0, 0, 523, 211) << QSize(1, 211) << -1;
    QTest::newRow("one row across") << QSize(311, 1) << QRect(0, 0, 311, 1) << QSize(7, 1) << -1;
    QTest::newRow("hundreds of rows to one")
        << QSize(5, 700) << QRect(0, 0, 5, 700) << QSize(3, 1) << -1;
    // Down the picture each source row spans 70000 units and each target row 70001, both more than
    // 65535.
    QTest::newRow("weights past 16 bits")
        << QSize(9, 70001) << QRect(0, 0, 9, 70001) << QSize(4, 70000) << -1;
    QTest::newRow("own size") << QSize(61, 37) << QRect(0, 0, 61, 37) << QSize(61, 37) << -1;
    QTest::newRow("offset part") << QSize(300, 200) << QRect(17, 23, 211, 149) << QSize(67, 41)
                                 << -1;
    // Of the 100 rows delivered, 23 lie above the used part, so 77 of its 149 rows arrive.
    QTest::newRow("offset part cut short")
        << QSize(300, 200) << QRect(17, 23, 211, 149) << QSize(67, 41) << 100;
    // Too large to keep whole, so enlarged by area in one direction.
    QTest::newRow("enlarges across")
        << QSize(2001, 2000) << QRect(0, 0, 2001, 2000) << QSize(2003, 7) << -1;
    // Wider than its target but shorter: 2001 columns shrink to 5 while 2000 rows grow to 2999.
    QTest::newRow("enlarges down")
        << QSize(2001, 2000) << QRect(0, 0, 2001, 2000) << QSize(5, 2999) << -1;
}

void RowScalerTest::matchesPlainArithmetic() {
    QFETCH(QSize, source);
    QFETCH(QRect, used);
    QFETCH(QSize, target);
    QFETCH(int, rows);
    rows = rows < 0 ? source.height() : rows;
    const QImage picture = fullRangeNoise(source, 11);
    // No tolerance here: both sides get the same rows and must agree in each channel, rounding
    // included.
    QCOMPARE(scale(picture, used, target, rows), referenceScale(picture, used, target, rows));
}

void RowScalerTest::matchesPlainArithmeticOnHugeSums() {
    // Prime sides share no divisor with the target's, so the sums of a nearly white picture
    // outgrow 32 bits.
    const QImage picture = fullRangeNoise(QSize(4099, 4111), 13, 1);
    // For a target pixel that is white all over, a channel sums to 255 * 4099 * 4111 = 4297002195,
    // just above the 4294967296 at which 32 bits wrap.
    const QSize target(5, 3);
    QCOMPARE(scale(picture, picture.rect(), target, picture.height()),
             referenceScale(picture, picture.rect(), target, picture.height()));
}

void RowScalerTest::givesPixelsUnchangedAtTheirOwnSize() {
    const QImage picture = noise(QSize(2100, 1900), 3); // too many to keep whole
    QCOMPARE(scale(picture, picture.rect(), picture.size(), picture.height()), picture);
    // The used part has its own size as the target too, but starts at an offset and leaves rows
    // unused above and below.
    const QImage part = scale(picture, QRect(10, 20, 300, 200), QSize(300, 200), picture.height());
    QCOMPARE(part, picture.copy(10, 20, 300, 200));
}

void RowScalerTest::keepsThinLines() {
    // A black line one pixel wide across a white picture, shrunk to a tenth.
    QImage lines(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    lines.fill(Qt::white);
    for (int i = 0; i < 1000; ++i) {
        lines.setPixel(503, i, qRgb(0, 0, 0));
        // The second line runs across, so weights in both directions are tested.
        lines.setPixel(i, 207, qRgb(0, 0, 0));
    }
    const QImage got = scale(lines, lines.rect(), QSize(100, 100), 1000);
    // Target column 50 covers columns 500 to 509, one of them the black 503. Nine tenths of 255
    // are 229.5, rounded up to 230.
    QCOMPARE(qRed(got.pixel(50, 70)), 230); // a tenth of the cell is black
    // Target row 20 covers rows 200 to 209, which hold the black row 207.
    QCOMPARE(qRed(got.pixel(70, 20)), 230);
    QCOMPARE(qRed(got.pixel(70, 70)), 255);
}

void RowScalerTest::leavesRowsNeverDeliveredTransparent() {
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // 45 of 100 rows into 10: four target rows whole, the fifth half, the rest empty.
    const QImage got = scale(picture, picture.rect(), QSize(10, 10), 45);
    QCOMPARE(got.pixel(5, 3), qRgba(255, 0, 0, 255));
    // Rows 40 to 44 of the ten it covers arrived: 255 * 5 / 10 = 127.5, rounded up to 128.
    QCOMPARE(qAlpha(got.pixel(5, 4)), 128);
    for (int y = 5; y < 10; ++y) {
        // The colours have to be zero too, not just the alpha, as the pixels are premultiplied.
        QCOMPARE(got.pixel(5, y), 0u);
    }
    // With no row at all, and enlarging instead of shrinking, the result still has to have its
    // full size and be transparent.
    QCOMPARE(scale(picture, picture.rect(), QSize(300, 300), 0).pixel(150, 150), 0u);
}

void RowScalerTest::enlargesSmoothly() {
    const QImage picture = noise(QSize(20, 12), 5);
    const QImage got = scale(picture, picture.rect(), QSize(150, 150), picture.height());
    QCOMPARE(got, LanczosScaler::scaled(picture, QSize(150, 150)));
    // Wider and shorter: averaged down to 8 rows first, then enlarged across.
    const QImage mixed = scale(picture, picture.rect(), QSize(60, 8), picture.height());
    QCOMPARE(mixed,
             LanczosScaler::scaled(scale(picture, picture.rect(), QSize(20, 8), 12), QSize(60, 8)));
}

QTEST_GUILESS_MAIN(RowScalerTest)
#include "RowScalerTest.moc"
