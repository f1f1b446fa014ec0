/*
 * Compares the opacity of a round export, pixel by pixel, with coverage computed from geometry
 * alone. An opaque blue avatar without an icon goes through exportImage, so transparency in the
 * result can come only from the round cut. Single edge pixels may be off by more than the average,
 * and symmetry is checked more strictly than either.
 */
#include "features/ExportPicture.h"

#include "features/AvatarDocument.h"

#include <QTest>
#include <cmath>

using namespace pelomir;

namespace {

// The part of pixel (x, y) inside the circle of radius r about (r, r), from 16 × 16 samples.
double coverage(int x, int y, double r) {
    const double centreDistance = std::hypot(x + 0.5 - r, y + 0.5 - r);
    // A pixel's corners are √2 / 2 ≈ 0.707 from its centre, so beyond 0.71 from the edge it lies
    // wholly on one side and needs no sampling.
    if (centreDistance < r - 0.71) {
        return 1;
    }
    if (centreDistance > r + 0.71) {
        return 0;
    }
    int inside = 0;
    for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) {
            inside += std::hypot(x + (i + 0.5) / 16 - r, y + (j + 0.5) / 16 - r) <= r;
        }
    }
    // The inside count runs from 0 to 256: with 64 samples inside, a quarter is covered.
    return inside / 256.0;
}

} // namespace

class ExportPictureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundCutIsTheInscribedCircle_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("64") << 64;
        QTest::newRow("odd, 101") << 101;
        QTest::newRow("640") << 640;
    }
    // Each pixel's opacity is the part of it inside the circle that touches the four sides:
    // opaque well inside, clear well outside, the same on every side.
    void roundCutIsTheInscribedCircle() {
        QFETCH(int, side);
        AvatarDocument document(QSize(150, 150), QRect(90, 90, 60, 60));
        QImage blue(300, 300, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        document.setPicture(Layer::Avatar, holdImage(blue));
        document.setPicture(Layer::Icon, nullptr);
        const QImage round = exportImage(document, side, true);
        QCOMPARE(round.size(), QSize(side, side));

        // For the odd side 101 the radius is 50.5, so the centre falls in the middle of pixel 50.
        const double r = side / 2.0;
        int worst = 0;
        QPoint worstAt;
        double edgeError = 0; // over the pixels the edge crosses
        int edgePixels = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int alpha = qAlpha(round.pixel(x, y));
                const double part = coverage(x, y, r);
                const int expected = int(std::lround(255 * part));
                if (part > 0 && part < 1) {
                    edgeError += qAbs(alpha - expected);
                    ++edgePixels;
                }
                if (qAbs(alpha - expected) > worst) {
                    worst = qAbs(alpha - expected);
                    worstAt = QPoint(x, y);
                }
                // Mirroring, flipping and transposing must change opacity by at most 2, so a cut
                // shifted by a fraction of a pixel shows up here.
                const int mirrored = qAlpha(round.pixel(side - 1 - x, y));
                const int flipped = qAlpha(round.pixel(x, side - 1 - y));
                const int transposed = qAlpha(round.pixel(y, x));
                QVERIFY2(qAbs(alpha - mirrored) <= 2 && qAbs(alpha - flipped) <= 2 &&
                             qAbs(alpha - transposed) <= 2,
                         qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
            }
        }
        const double meanEdgeError = edgeError / edgePixels;
        // One pixel may be 40 of 255 off, but the edge as a whole only 12 on average.
        QVERIFY2(worst <= 40 && meanEdgeError <= 12,
                 qPrintable(QStringLiteral("%1 off at (%2,%3), %4 on average along the edge")
                                .arg(worst)
                                .arg(worstAt.x())
                                .arg(worstAt.y())
                                .arg(meanEdgeError)));
        // Across the middle the circle reaches the first and the last column.
        const int middle = side / 2;
        // The circle touches the sides here, so these pixels are almost fully covered; a circle
        // drawn too small would leave them clear.
        QVERIFY(qAlpha(round.pixel(0, middle)) > 200);
        QVERIFY(qAlpha(round.pixel(side - 1, middle)) > 200);
        QVERIFY(qAlpha(round.pixel(middle, 0)) > 200);
        QVERIFY(qAlpha(round.pixel(middle, side - 1)) > 200);
        QCOMPARE(qAlpha(round.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(ExportPictureTest)
#include "ExportPictureTest.moc"
