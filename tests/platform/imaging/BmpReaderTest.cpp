/*
 * Feeds BMP files to decodeBmp and checks the status and pixels that come back. QTest runs each
 * _data slot first, then the test of the same name once for each row it added. The good files are
 * 4 x 3 and go into a larger box, so a probe reads one source pixel. Most broken ones are made in
 * memory, by cutting a good file or overwriting a header field, and must give the stated status
 * and no image.
 */
#include "platform/imaging/BmpReader.h"

#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QTest>
#include <QtEndian>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

Q_DECLARE_METATYPE(pelomir::DecodedPicture::Status)

namespace {

const QColor kClear(0, 0, 0, 0);

// `bytes` is a copy, so the caller's array keeps its content. Nothing checks the range: the four
// bytes from `at` on must lie inside the array.
QByteArray withLe32(QByteArray bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

QByteArray withLe16(QByteArray bytes, int at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

} // namespace

class BmpReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesEachLayout_data();
    void decodesEachLayout();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
};

void BmpReaderTest::decodesEachLayout_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<PixelProbes>("probes");
    QTest::addColumn<int>("tolerance");

    QTest::newRow("top-down") << "topdown.bmp" << gridCells() << 0;
    QTest::newRow("os/2 header") << "os2.bmp" << gridCells() << 0;
    QTest::newRow("rle4 runs and literals") << "rle4.bmp" << gridCells() << 0;
    // Five bits a channel: 128 comes back as 132.
    QTest::newRow("5-5-5-1 bit fields") << "bitfields_5551.bmp"
                                        << PixelProbes{{{0, 0}, kClear},
                                                       {{1, 0}, QColor(0, 255, 0)},
                                                       {{3, 0}, Qt::white},
                                                       {{2, 2}, QColor(132, 0, 132)}}
                                        << 0;
    // Two alpha bits give four levels, 85 apart, so level 2 is 170. The tolerance of 1 leaves room
    // for rounding from ten bits to eight.
    QTest::newRow("10-10-10-2 alpha bit fields") << "bitfields_1010102.bmp"
                                                 << PixelProbes{{{0, 0}, kClear},
                                                                {{1, 0}, QColor(0, 255, 0, 170)},
                                                                {{3, 0}, Qt::white},
                                                                {{2, 2}, QColor(128, 0, 128)}}
                                                 << 1;
    // No mask for blue (nor alpha): blue is 0, and every pixel opaque.
    QTest::newRow("bit fields without blue") << "bitfields_no_blue.bmp"
                                             << PixelProbes{{{0, 0}, Qt::red},
                                                            {{2, 0}, Qt::black},
                                                            {{3, 0}, Qt::yellow},
                                                            {{2, 2}, QColor(128, 0, 0)}}
                                             << 0;
    // Skipped by a jump, by an early end and an index past the palette: transparent.
    QTest::newRow("rle8 with gaps")
        << "rle8.bmp" << PixelProbes{{{0, 0}, kClear},   {{2, 0}, kClear},  {{3, 0}, Qt::green},
                                     {{0, 1}, Qt::blue}, {{1, 1}, kClear},  {{3, 1}, kClear},
                                     {{0, 2}, Qt::red},  {{1, 2}, Qt::red}, {{2, 2}, Qt::green},
                                     {{3, 2}, kClear}}
        << 0;
}

// Each decode gives the same pixels: none comes from memory the decoder did not write.
void BmpReaderTest::decodesEachLayout() {
    QFETCH(QString, file);
    QFETCH(PixelProbes, probes);
    QFETCH(int, tolerance);

    const QByteArray bytes = fixtureBytes(file);
    // Fit does not enlarge: in a 100 x 100 box the picture stays 4 x 3, which lets the probes use
    // source coordinates.
    const DecodedPicture picture = decodeBmp(bytes, QSize(100, 100), DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, QSize(4, 3));
    QCOMPARE(picture.image.size(), QSize(4, 3));
    QCOMPARE(picture.image.format(), QImage::Format_ARGB32_Premultiplied);
    const QString wrong = probeMismatches(picture.image, probes, tolerance);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Compares whole images, so pixels without a probe are covered too.
    QCOMPARE(decodeBmp(bytes, QSize(100, 100), DisplayMode::Fit).image, picture.image);
}

void BmpReaderTest::refusesBrokenFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");

    const QByteArray grid = fixtureBytes("grid.bmp");
    const QByteArray masks = fixtureBytes("bitfields_5551.bmp");
    constexpr int kHeader = 14; // where the header starts
    QTest::newRow("rle8 cut short") << fixtureBytes("rle8_cut.bmp") << Status::Damaged;
    QTest::newRow("pixels cut short") << grid.left(grid.size() - 8) << Status::Damaged;
    QTest::newRow("header cut short") << grid.left(30) << Status::Damaged;
    // Offset 10 of the file holds where the pixels start. The OS/2 header takes 12 bytes, so the
    // palette starts at 14 + 12 = 26, and pixels said to start at 20 would begin before it.
    QTest::newRow("palette past the pixels")
        << withLe32(fixtureBytes("os2.bmp"), 10, 20) << Status::Damaged;
    // 0x5400 sets bits 14, 12 and 10 and leaves 13 and 11 out; an unbroken five-bit mask there
    // would be 0x7c00.
    QTest::newRow("mask with a gap") << withLe32(masks, kHeader + 40, 0x5400) << Status::Damaged;
    // Unbroken, but in bits 18 to 22, beyond a 16-bit pixel.
    QTest::newRow("mask wider than the pixel")
        << withLe32(masks, kHeader + 40, 0x7c0000) << Status::Damaged;
    // Pixels all missing: a picture of nothing but transparency.
    const QByteArray os2 = fixtureBytes("os2.bmp");
    constexpr int kOs2Palette = kHeader + 12;
    // Drops bytes 26 to 61, the palette, and moves the pixel offset to 26 to match. The offsets
    // agree again, but no index has a colour.
    QTest::newRow("palette left out")
        << withLe32(os2.left(kOs2Palette) + os2.sliced(62), 10, kOs2Palette) << Status::Damaged;
    const QByteArray rle8 = fixtureBytes("rle8.bmp");
    QTest::newRow("rle8 that ends at once")
        << rle8.left(66) + QByteArray("\0\1", 2) << Status::Damaged;
    // 0,0 ends a row and 0,1 ends the bitmap: three rows pass without a pixel. The explicit length
    // keeps the zero bytes, at which a plain C string would stop.
    QTest::newRow("rle8 of end-of-line codes only")
        << rle8.left(66) + QByteArray("\0\0\0\0\0\0\0\1", 8) << Status::Damaged;
    QTest::newRow("unknown header") << withLe32(grid, kHeader, 7) << Status::NotAPicture;
    QTest::newRow("3 bits a pixel") << withLe16(grid, kHeader + 14, 3) << Status::NotAPicture;
    QTest::newRow("no width") << withLe32(grid, kHeader + 4, 0) << Status::NotAPicture;
    QTest::newRow("embedded jpeg") << withLe32(grid, kHeader + 16, 4) << Status::NotAPicture;
    // Read as signed this is -2147483648, whose magnitude is one more than a 32-bit int can hold.
    QTest::newRow("most negative height")
        << withLe32(grid, kHeader + 8, 0x80000000u) << Status::TooLarge;
    // A negative height means rows stored from the top. The limit must go by its magnitude: 20000
    // x 20000 is 400 million pixels, while the signed product would be below any limit.
    QTest::newRow("top-down over the limit")
        << withLe32(withLe32(grid, kHeader + 4, 20000), kHeader + 8, quint32(-20000))
        << Status::TooLarge;
}

void BmpReaderTest::refusesBrokenFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);

    const DecodedPicture picture = decodeBmp(bytes, QSize(60, 60), DisplayMode::Stretch);
    QCOMPARE(picture.status, status);
    QVERIFY(picture.image.isNull());
}

QTEST_MAIN(BmpReaderTest)
#include "BmpReaderTest.moc"
