#include "platform/imaging/PictureDecoder.h"
#include "support/CostlyPictures.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

class JpegReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitsTheHeldSize_data();
    void fitsTheHeldSize();
    void boundsTheScans_data();
    void boundsTheScans();
};

// A picture is held fitted into 2048 × 2048. libjpeg's fast 1/2, 1/4 and 1/8 scales are
// taken as they come when they give at least 90 % of the fitted size on both sides without
// passing it; otherwise the picture comes at the fitted size exactly.
void JpegReaderTest::fitsTheHeldSize_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("held");

    QTest::newRow("camera photo: no fast scale near") << QSize(6000, 4500) << QSize(2048, 1536);
    QTest::newRow("half, just over 90 %") << QSize(3688, 2766) << QSize(1844, 1383);
    QTest::newRow("half, just under 90 %") << QSize(3686, 2764) << QSize(2048, 1535);
    QTest::newRow("half, 90 % of the height") << QSize(2766, 3688) << QSize(1383, 1844);
    QTest::newRow("half, exactly") << QSize(4096, 3072) << QSize(2048, 1536);
    QTest::newRow("half, a pixel too large") << QSize(4098, 3074) << QSize(2048, 1536);
    QTest::newRow("quarter, just over 90 %") << QSize(7376, 1000) << QSize(1844, 250);
    QTest::newRow("quarter, just under 90 %") << QSize(7368, 1000) << QSize(2048, 277);
    QTest::newRow("eighth, just over 90 %") << QSize(14752, 1000) << QSize(1844, 125);
    QTest::newRow("eighth, just under 90 %") << QSize(14744, 1000) << QSize(2048, 138);
    QTest::newRow("held as it is") << QSize(2048, 1536) << QSize(2048, 1536);
}

void JpegReaderTest::fitsTheHeldSize() {
    QFETCH(QSize, source);
    QFETCH(QSize, held);

    const DecodedPicture picture =
        PictureDecoder::decode(makeLargeJpeg(source), QSize(2048, 2048), DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, source);
    QCOMPARE(picture.image.size(), held);
    // Left half red, right half blue, whatever the scale.
    const int y = held.height() / 2;
    const QString wrong = probeMismatches(
        picture.image, {{{held.width() / 4, y}, Qt::red}, {{held.width() * 3 / 4, y}, Qt::blue}},
        16);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void JpegReaderTest::boundsTheScans_data() {
    QTest::addColumn<int>("scans");
    QTest::addColumn<Status>("status");

    QTest::newRow("a usual progression") << 10 << Status::Ok;
    QTest::newRow("as many as allowed") << 300 << Status::Ok;
    QTest::newRow("one more") << 301 << Status::TooManyScans;
    QTest::newRow("every bit of every coefficient") << 640 << Status::TooManyScans;
}

// Each scan is a pass over the whole picture: past a few hundred, the picture is refused
// before the rest is read.
void JpegReaderTest::boundsTheScans() {
    QFETCH(int, scans);
    QFETCH(Status, status);
    const QByteArray jpeg = makeProgressiveJpeg(QSize(24, 16), scans);
    QVERIFY(jpeg.size() < 64 * 1024);

    const DecodedPicture picture = PictureDecoder::decode(jpeg, QSize(24, 16), DisplayMode::Fit);
    QCOMPARE(picture.status, status);
    QCOMPARE(picture.image.isNull(), status != Status::Ok);
}

QTEST_MAIN(JpegReaderTest)
#include "JpegReaderTest.moc"
