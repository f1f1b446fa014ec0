/*
 * Feeds GIF files to decodeGif and checks the first frame's place on its canvas, the order of
 * interlaced rows and the refusal of broken data. Each _data slot fills the table that QTest then
 * runs through the test of the same name, row by row. Good pictures go into a box larger than they
 * are, so pixels compare one to one. The broken files are all cut or patched from grid.gif at
 * offsets counted from its colour table and image descriptor.
 */
#include "platform/imaging/GifReader.h"

#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

Q_DECLARE_METATYPE(pelomir::DecodedPicture::Status)

namespace {

const QColor kClear(0, 0, 0, 0);
constexpr int kTable = 13; // where grid.gif's 256-colour table starts

// grid.gif with a global table of only `entries` colours.
QByteArray gridWithTable(int entries) {
    QByteArray gif = fixtureBytes("grid.gif");
    int bits = 0;
    // The header stores a table size as n, meaning 2 << n colours. For 8 entries the loop stops at
    // n = 2, and byte 10 becomes 0xf2. `entries` must be a power of two from 2 to 256, or the
    // header would claim more colours than are kept.
    while ((2 << bits) < entries) {
        ++bits;
    }
    gif[10] = char(0xf0 | bits);
    // Closes the gap so that the next block follows the shorter table: for 8 entries, 744 bytes go
    // from offset 37 on.
    return gif.remove(kTable + 3 * entries, 3 * (256 - entries));
}

// The rows of interlaced.gif: row y in colour y.
PixelProbes rampRows() {
    PixelProbes probes;
    for (int y = 0; y < 10; ++y) {
        // Row 3 is (75, 180, 255). Red rises by 25 a row, so no two rows share a colour and a
        // misplaced one shows.
        probes.append({{1, y}, QColor(y * 25, 255 - y * 25, y % 2 ? 255 : 0)});
    }
    return probes;
}

} // namespace

class GifReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheFirstFrameOnItsCanvas_data();
    void showsTheFirstFrameOnItsCanvas();
    void putsInterlacedRowsInPlace_data();
    void putsInterlacedRowsInPlace();
    void refusesCutOrCorruptData_data();
    void refusesCutOrCorruptData();
};

void GifReaderTest::showsTheFirstFrameOnItsCanvas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<PixelProbes>("probes");

    // The frame covers (1,1) to (2,2). The size expected is the canvas's, and the canvas around
    // the frame stays transparent.
    QTest::newRow("frame smaller than the canvas") << fixtureBytes("small_frame.gif") << QSize(4, 3)
                                                   << PixelProbes{{{0, 0}, kClear},
                                                                  {{3, 0}, kClear},
                                                                  {{0, 1}, kClear},
                                                                  {{1, 1}, Qt::yellow},
                                                                  {{2, 1}, Qt::cyan},
                                                                  {{1, 2}, QColor(255, 128, 0)},
                                                                  {{2, 2}, QColor(128, 0, 128)},
                                                                  {{3, 2}, kClear}};
    QTest::newRow("interlaced") << fixtureBytes("interlaced.gif") << QSize(2, 10) << rampRows();
    // Indices 8 to 11, in the bottom row, have no colour in a table of 8.
    QTest::newRow("index past the table")
        << gridWithTable(8) << QSize(4, 3)
        << PixelProbes{{{0, 0}, Qt::red}, {{1, 1}, Qt::yellow}, {{0, 2}, kClear}, {{3, 2}, kClear}};
}

// Each decode gives the same pixels: none comes from memory the decoder did not write.
void GifReaderTest::showsTheFirstFrameOnItsCanvas() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(PixelProbes, probes);

    const DecodedPicture picture = decodeGif(bytes, QSize(100, 100), DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, size);
    QCOMPARE(picture.frameCount, 1);
    const QString wrong = probeMismatches(picture.image, probes, 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(decodeGif(bytes, QSize(100, 100), DisplayMode::Fit).image, picture.image);
}

void GifReaderTest::putsInterlacedRowsInPlace_data() {
    QTest::addColumn<QSize>("size");
    // Every height modulo 8 changes how many rows the first passes hold.
    for (int height = 1; height <= 17; ++height) {
        // The passes start at rows 0, 4, 2 and 1, so the lowest pictures leave some empty: height
        // 1 has row 0 alone. Height 17 gives the first pass rows 0, 8 and 16.
        QTest::addRow("4 x %d", height) << QSize(4, height);
    }
    QTest::newRow("wide, 8 rows and 5 more") << QSize(300, 13);
}

// Each row of the picture in its own colour, wherever its pass sent it.
void GifReaderTest::putsInterlacedRowsInPlace() {
    QFETCH(QSize, size);

    // The box is larger than the widest and the tallest picture here, so nothing is scaled and row
    // y of the image is row y of the file.
    const DecodedPicture picture =
        decodeGif(makeInterlacedGif(size), QSize(400, 100), DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.image.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb got = picture.image.pixel(x, y);
            QVERIFY2(got == rowColour(y),
                     qPrintable(QStringLiteral("(%1,%2): %3, row %4's colour is %5")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QColor(got).name(), QString::number(y),
                                         QColor(rowColour(y)).name())));
        }
    }
}

void GifReaderTest::refusesCutOrCorruptData_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");

    const QByteArray grid = fixtureBytes("grid.gif");
    // The search starts after the table's 256 * 3 = 768 bytes, since a colour byte may equal a
    // comma. The image descriptor is the comma and nine bytes more, hence 10.
    const qsizetype data = grid.indexOf(',', kTable + 768) + 10; // the minimum code size
    QTest::newRow("cut in the screen descriptor") << grid.left(10) << Status::Damaged;
    QTest::newRow("cut in the colour table") << grid.left(kTable + 100) << Status::Damaged;
    QTest::newRow("no image before the trailer")
        << grid.left(kTable + 768) + ";" << Status::Damaged;
    QTest::newRow("cut in the pixels") << grid.left(data + 8) << Status::Damaged;
    // Clear, one pixel, end: 9-bit codes 256, 0, 257.
    QTest::newRow("end code before the last pixel")
        << grid.left(data + 1) + QByteArray::fromHex("0400010404003b") << Status::Damaged;
    // Read from the low bits up, fe 03 starts with the 9-bit code 510. Pixels end at 255, and no
    // earlier code has added an entry it could name.
    QTest::newRow("first code not a pixel")
        << grid.left(data + 1) + QByteArray::fromHex("02fe03003b") << Status::Damaged;
    // GIF codes have at most 12 bits, and a minimum size of 12 would start them at 13.
    QTest::newRow("minimum code size 12")
        << QByteArray(grid).replace(data, 1, "\x0c") << Status::Damaged;
    // Width and height are the four bytes from data - 5 on. Both become 65535, about 4.29 billion
    // pixels, more than a signed 32-bit count can hold; the canvas size stays as it was.
    QTest::newRow("frame over the pixel limit")
        << QByteArray(grid).replace(data - 5, 4, "\xff\xff\xff\xff") << Status::TooLarge;
}

void GifReaderTest::refusesCutOrCorruptData() {
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);

    const DecodedPicture picture = decodeGif(bytes, QSize(60, 60), DisplayMode::Stretch);
    QCOMPARE(picture.status, status);
    QVERIFY(picture.image.isNull());
}

// Q_OBJECT in a .cpp file needs its moc output included after the class.
QTEST_MAIN(GifReaderTest)
#include "GifReaderTest.moc"
