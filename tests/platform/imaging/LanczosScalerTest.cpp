/*
 * Checks LanczosScaler::scaled against a slow, direct calculation of the same filter, and then for
 * clean colour at transparent edges and for valid, steep results at hard ones. The comparison runs
 * on seeded noise in the sizes of its data rows; the other two tests draw their own pictures.
 * Pixels are read and written with pixel() and setPixel(), which on this format use the
 * premultiplied values as stored, so no conversion hides an error of the filter.
 */
#include "platform/imaging/LanczosScaler.h"

#include "support/TestPictures.h"

#include <QTest>
#include <cmath>

using namespace pelomir;

namespace {

// Premultiplied noise with every kind of alpha.
QImage noise(QSize size, quint32 seed) {
    // About one pixel in four is made fully transparent; a plain range of 0 to 255 would give
    // alpha 0 once in 256. The seed makes a failing picture repeatable.
    return test::premultipliedNoise(size, seed, [](QRandomGenerator& random) {
        return int(random.bounded(4)) == 0 ? 0 : int(random.bounded(256));
    });
}

// At 0 the formula would divide 0 by 0, and the NaN would spread through the sums. An axis that
// keeps its length gets here: with 12 rows to 12, target row 0 is centred at 0.5, just like source
// row 0.
double sinc(double x) {
    return x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
}

// Written out in two dimensions at once: every source pixel within three pixels of the
// target pixel's centre, both ways, weighed by the product of the two Lanczos windows; the
// weights over the pixels that exist divided out.
QImage reference(const QImage& source, QSize target) {
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    // Source pixels for each target pixel: 13 to 40 gives 0.325. The window below is measured in
    // source pixels and not widened for shrinking, so this reference suits sides that grow or
    // stay, as in all the data rows.
    const double sx = double(source.width()) / target.width();
    const double sy = double(source.height()) / target.height();
    const auto window = [](double d) { return std::abs(d) < 3 ? sinc(d) * sinc(d / 3) : 0.0; };
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            // Pixel centres lie at halves: with a step of 0.325, target column 0 is centred at
            // 0.1625 in the source.
            const double cx = (x + 0.5) * sx;
            const double cy = (y + 0.5) * sy;
            double sum[4] = {0, 0, 0, 0};
            double total = 0;
            for (int j = 0; j < source.height(); ++j) {
                for (int i = 0; i < source.width(); ++i) {
                    const double w = window(i + 0.5 - cx) * window(j + 0.5 - cy);
                    const QRgb p = source.pixel(i, j);
                    sum[0] += w * qRed(p);
                    sum[1] += w * qGreen(p);
                    sum[2] += w * qBlue(p);
                    sum[3] += w * qAlpha(p);
                    // Near a border part of the window falls outside the picture. Dividing by the
                    // weights really used keeps a flat colour flat there.
                    total += w;
                }
            }
            int v[4];
            for (int k = 0; k < 4; ++k) {
                // The window has negative lobes, so a sum can fall below 0 or rise above 255.
                v[k] = int(std::lround(std::clamp(sum[k] / total, 0.0, 255.0)));
            }
            // Clamping each channel by itself can still leave a colour above its alpha, which a
            // premultiplied pixel must not have: red 130 with alpha 128 becomes 128. Alpha must be
            // final before this step.
            for (int k = 0; k < 3; ++k) {
                v[k] = std::min(v[k], v[3]);
            }
            out.setPixel(x, y, qRgba(v[0], v[1], v[2], v[3]));
        }
    }
    return out;
}

// Walks over the size of the first picture, so the second must be at least as large.
int largestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

} // namespace

class LanczosScalerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesTheReference_data();
    void matchesTheReference();
    void transparentEdgesStayTheirColour();
    void hardEdgesAreClampedAndSharperThanBilinear();
};

void LanczosScalerTest::matchesTheReference_data() {
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(5, 5);
    QTest::newRow("two to seven") << QSize(2, 2) << QSize(7, 7);
    QTest::newRow("tripled") << QSize(10, 10) << QSize(30, 30);
    QTest::newRow("odd ratio") << QSize(13, 9) << QSize(40, 23);
    // The height stays at 12, so each row is sampled at its centre, where the other rows weigh
    // nothing: vertically the picture must not change.
    QTest::newRow("one way only") << QSize(12, 12) << QSize(31, 12);
    QTest::newRow("a thin line") << QSize(1, 8) << QSize(3, 29);
}

void LanczosScalerTest::matchesTheReference() {
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // Each data row gets noise of its own, the same on each run: 13 wide to 40 wide uses seed
    // 1340.
    const QImage source = noise(from, quint32(from.width() * 100 + to.width()));
    const QImage got = LanczosScaler::scaled(source, to);
    QCOMPARE(got.size(), to);
    QCOMPARE(got.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(largestDifference(got, reference(source, to)) <= 1,
             qPrintable(QTest::currentDataTag()));
}

// White on transparent: interpolating unpremultiplied values would pull the transparent
// pixels' black into the edge.
void LanczosScalerTest::transparentEdgesStayTheirColour() {
    QImage source(8, 8, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 6; ++x) {
            source.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    }
    source.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const QImage got = LanczosScaler::scaled(source, QSize(37, 37));
    int edge = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb p = got.pixel(x, y);
            // White stored premultiplied has each colour equal to alpha, so an edge at half cover
            // holds 128 throughout. Interpolated unpremultiplied, colour and alpha would both be
            // 128 and multiply to about 64.
            if (qAlpha(p) > 0 && qAlpha(p) < 255) {
                ++edge;
                QCOMPARE(qRed(p), qAlpha(p));
                QCOMPARE(qBlue(p), qAlpha(p));
            }
        }
    }
    // Without partly transparent pixels the comparisons above would never run and the test would
    // pass for nothing.
    QVERIFY(edge > 0);
}

// A black and white step overshoots under the filter: the result stays a valid picture and
// the step is steeper than bilinear's.
void LanczosScalerTest::hardEdgesAreClampedAndSharperThanBilinear() {
    QImage source(12, 4, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgba(255, 255, 255, 255));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            source.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }
    // Makes alpha vary near this corner. With alpha 255 everywhere, no colour could exceed it and
    // the check below could not fail.
    source.setPixel(11, 0, qRgba(60, 60, 60, 128));
    const QImage got = LanczosScaler::scaled(source, QSize(96, 32));
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb p = got.pixel(x, y);
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
    }
    const QImage bilinear = source.scaled(96, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Looks for rises only, since the step goes from black on the left to white on the right. Row
    // 16 fits the height of 32 used for both pictures.
    const auto steepest = [](const QImage& image) {
        int most = 0; // the largest change between neighbours along the middle row
        for (int x = 1; x < image.width(); ++x) {
            most = std::max(most, qRed(image.pixel(x, 16)) - qRed(image.pixel(x - 1, 16)));
        }
        return most;
    };
    // Asks for more than a tenth above bilinear, in whole numbers: against a bilinear step of 32,
    // 35 fails (350 to 352) and 36 passes.
    QVERIFY2(steepest(got) * 10 > steepest(bilinear) * 11,
             qPrintable(QStringLiteral("%1 %2").arg(steepest(got)).arg(steepest(bilinear))));
}

// QImage needs no window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(LanczosScalerTest)
#include "LanczosScalerTest.moc"
