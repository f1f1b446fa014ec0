#include "platform/imaging/PictureDecoder.h"
#include "support/CostlyPictures.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

namespace {

// Gradients with noise: a JPEG of it has entropy data enough for damage to lead astray.
QByteArray noisyJpeg(bool progressive) {
    QImage image(256, 192, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y,
                           qRgb((x * 3 + y) % 256, (y * 2 + (x / 16) * 40) % 256,
                                int(random.bounded(64)) + ((x ^ y) & 0x80)));
        }
    }
    return encoded(image, "jpeg", 90, progressive);
}

enum class Patch { Zeros, Flip, Overwrite };

// The entropy data of the last scan with a patch at sixteenths of its length.
QByteArray patched(const QByteArray& jpeg, Patch patch, int sixteenths) {
    const qsizetype scan = jpeg.lastIndexOf("\xff\xda");
    const qsizetype data = scan + 2 + (uchar(jpeg[scan + 2]) << 8 | uchar(jpeg[scan + 3]));
    const qsizetype at = data + (jpeg.size() - 2 - data) * sixteenths / 16;
    QByteArray bytes = jpeg;
    switch (patch) {
    case Patch::Zeros:
        bytes.replace(at, 16, QByteArray(16, '\0'));
        break;
    case Patch::Flip:
        bytes[at] = char(bytes[at] ^ 0x5a);
        bytes[at + 1] = char(bytes[at + 1] ^ 0xa5);
        break;
    case Patch::Overwrite:
        bytes.replace(at, 4, "\x37\x38\x39\x3a");
        break;
    }
    return bytes;
}

// Bytes put just before the end marker.
QByteArray beforeEnd(const QByteArray& jpeg, const QByteArray& extra) {
    return jpeg.chopped(2) + extra + jpeg.last(2);
}

} // namespace

class JpegReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitsTheHeldSize_data();
    void fitsTheHeldSize();
    void boundsTheScans_data();
    void boundsTheScans();
    void refusesDamagedEntropyData_data();
    void refusesDamagedEntropyData();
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
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scans");
    QTest::addColumn<Status>("status");

    const QSize small(24, 16);
    QTest::newRow("a usual progression") << small << 10 << Status::Ok;
    QTest::newRow("as many as allowed") << small << 300 << Status::Ok;
    QTest::newRow("one more") << small << 301 << Status::TooManyScans;
    QTest::newRow("every bit of every coefficient") << small << 640 << Status::TooManyScans;
    // 59 megapixels: 67 scans at most.
    QTest::newRow("large, one more than allowed")
        << QSize(7680, 7680) << 68 << Status::TooManyScans;
}

// Each scan is a pass over the whole picture: past a few hundred, or fewer for a large
// picture, it is refused before the rest is read.
void JpegReaderTest::boundsTheScans() {
    QFETCH(QSize, size);
    QFETCH(int, scans);
    QFETCH(Status, status);
    const QByteArray jpeg = makeProgressiveJpeg(size, scans);
    QVERIFY(jpeg.size() < 1024 * 1024);

    const DecodedPicture picture = PictureDecoder::decode(jpeg, QSize(24, 16), DisplayMode::Fit);
    QCOMPARE(picture.status, status);
    QCOMPARE(picture.image.isNull(), status != Status::Ok);
}

void JpegReaderTest::refusesDamagedEntropyData_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");

    // Each damaged copy is one that djpeg calls corrupt: the decoder loses its way and ends
    // with scan data left over, or meets a code that no table holds.
    const QByteArray plain = noisyJpeg(false);
    const QByteArray progressive = noisyJpeg(true);
    QTest::newRow("baseline as made") << plain << Status::Ok;
    QTest::newRow("baseline, bytes flipped") << patched(plain, Patch::Flip, 5) << Status::Damaged;
    QTest::newRow("baseline, bytes flipped later")
        << patched(plain, Patch::Flip, 9) << Status::Damaged;
    QTest::newRow("baseline, bytes overwritten")
        << patched(plain, Patch::Overwrite, 7) << Status::Damaged;
    QTest::newRow("progressive as made") << progressive << Status::Ok;
    QTest::newRow("progressive, bytes zeroed")
        << patched(progressive, Patch::Zeros, 1) << Status::Damaged;
    QTest::newRow("progressive, bytes flipped")
        << patched(progressive, Patch::Flip, 13) << Status::Damaged;
    QTest::newRow("progressive, bytes overwritten")
        << patched(progressive, Patch::Overwrite, 14) << Status::Damaged;
    // Padding before the end marker, as some cameras write, is no damage; data is.
    const QByteArray padding(40, '\0');
    const QByteArray data = plain.sliced(plain.size() / 2, 40).replace('\xff', '\x7f');
    QTest::newRow("baseline, padding at the end") << beforeEnd(plain, padding) << Status::Ok;
    QTest::newRow("baseline, data at the end") << beforeEnd(plain, data) << Status::Damaged;
    QTest::newRow("progressive, padding at the end")
        << beforeEnd(progressive, padding) << Status::Ok;
    QTest::newRow("progressive, data at the end")
        << beforeEnd(progressive, data) << Status::Damaged;
}

void JpegReaderTest::refusesDamagedEntropyData() {
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);

    const DecodedPicture picture = PictureDecoder::decode(bytes, QSize(256, 192), DisplayMode::Fit);
    QCOMPARE(picture.status, status);
    QCOMPARE(picture.image.isNull(), status != Status::Ok);
}

QTEST_MAIN(JpegReaderTest)
#include "JpegReaderTest.moc"
