#include "platform/imaging/PictureDecoder.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

Q_DECLARE_METATYPE(pelomir::DisplayMode)

namespace {

constexpr qsizetype kEndChunk = 12; // length, "IEND", checksum

// Gradients crossed by stripes: every pixel tells its place.
QImage gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(
                x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x / 3) % 2 * 255));
        }
    }
    return image;
}

// The process's peak resident memory so far, in bytes; 0 where it is not known.
qint64 peakMemory() {
#ifdef Q_OS_LINUX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
#else
    return 0;
#endif
}

} // namespace

class PngReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void skipsTextChunks();
    void takesPictureWithoutEndMarker_data();
    void takesPictureWithoutEndMarker();
    void refusesPictureCutBeforeItsLastRow_data();
    void refusesPictureCutBeforeItsLastRow();
};

// Text is never inflated, let alone kept: the memory stays far below what it would take.
// Each kind alone would take some 190 MB; the peak only grows, so both are in one file.
void PngReaderTest::skipsTextChunks() {
    const QByteArray text = qCompress(QByteArray(7'500'000, 'a'), 9).sliced(4);
    QByteArray chunks;
    for (int i = 0; i < 25; ++i) {
        chunks += pngChunk("zTXt", QByteArray("Comment\0\0", 9) + text);
        chunks += pngChunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + text);
    }
    const QImage image = gradient(QSize(61, 37));
    const QByteArray png = withPngChunks(makeRgbPng(image, false), chunks);
    QVERIFY(png.size() < 1'000'000);

    const qint64 before = peakMemory();
    const DecodedPicture picture = PictureDecoder::decode(png, image.size(), DisplayMode::Fit);
    const qint64 grown = peakMemory() - before;
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.image.convertToFormat(QImage::Format_RGB32), image);
    QVERIFY2(grown < 40'000'000, qPrintable(QString::number(grown)));
}

void PngReaderTest::takesPictureWithoutEndMarker_data() {
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<DisplayMode>("mode");

    const QByteArray grid = fixtureBytes("grid.png");
    const QByteArray interlaced = makeRgbPng(gradient(QSize(61, 37)), true);
    QTest::newRow("grid, own size") << grid << DisplayMode::Fit;
    QTest::newRow("grid, stretched") << grid << DisplayMode::Stretch;
    QTest::newRow("interlaced, own size") << interlaced << DisplayMode::Fit;
    QTest::newRow("interlaced, shrunk") << interlaced << DisplayMode::Stretch;
    QTest::newRow("interlaced, cropped") << interlaced << DisplayMode::TopLeft;
}

// Every pixel has come when only the end marker is missing, as libpng sees it: the picture is
// the whole file's.
void PngReaderTest::takesPictureWithoutEndMarker() {
    QFETCH(QByteArray, whole);
    QFETCH(DisplayMode, mode);
    QVERIFY(whole.endsWith(QByteArray::fromHex("0000000049454e44ae426082")));

    const QSize box(40, 30);
    const DecodedPicture expected = PictureDecoder::decode(whole, box, mode);
    const DecodedPicture picture = PictureDecoder::decode(whole.chopped(kEndChunk), box, mode);
    QCOMPARE(expected.status, Status::Ok);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, expected.sourceSize);
    QCOMPARE(picture.image, expected.image);
    if (expected.sourceSize == QSize(4, 3) && mode == DisplayMode::Fit) {
        const QString wrong = probeMismatches(picture.image, gridCells(), 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

void PngReaderTest::refusesPictureCutBeforeItsLastRow_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray plain = makeRgbPng(gradient(QSize(61, 37)), false);
    const QByteArray interlaced = makeRgbPng(gradient(QSize(61, 37)), true);
    const QByteArray grid = fixtureBytes("grid.png");
    // The pixel data's checksum sits just before the end marker.
    QTest::newRow("grid without its data checksum") << grid.chopped(kEndChunk + 4);
    QTest::newRow("plain, last bytes of the data missing") << plain.chopped(kEndChunk + 10);
    QTest::newRow("interlaced, last pass missing") << interlaced.chopped(kEndChunk + 40);
    QTest::newRow("cut in half") << plain.left(plain.size() / 2);
}

void PngReaderTest::refusesPictureCutBeforeItsLastRow() {
    QFETCH(QByteArray, bytes);
    for (const DisplayMode mode : {DisplayMode::TopLeft, DisplayMode::Stretch, DisplayMode::Fit}) {
        const DecodedPicture picture = PictureDecoder::decode(bytes, QSize(40, 30), mode);
        QCOMPARE(picture.status, Status::Damaged);
        QVERIFY(picture.image.isNull());
    }
}

QTEST_MAIN(PngReaderTest)
#include "PngReaderTest.moc"
