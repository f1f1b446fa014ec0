#include "platform/imaging/TiffReader.h"

#include "support/CostlyPictures.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

// A type needs this declaration, at global scope, before it can be a column of a test table.
Q_DECLARE_METATYPE(pelomir::DecodedPicture::Status)
Q_DECLARE_METATYPE(pelomir::DisplayMode)

namespace {

// The grid with its extra sample ignored: (0,0) and (1,0) opaque though that sample is 0 and
// 128 there.
PixelProbes opaqueGridCells() {
    // A reader that took the extra sample for alpha would give a clear pixel at (0,0) instead of
    // red, so these probes catch it.
    return {{{0, 0}, Qt::red}, {{1, 0}, Qt::green}, {{2, 0}, Qt::blue}, {{1, 1}, Qt::yellow}};
}

QByteArray zeroed(QByteArray bytes, qsizetype from, qsizetype count) {
    bytes.replace(from, count, QByteArray(count, '\0'));
    return bytes;
}

} // namespace

class TiffReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesEachLayout_data();
    void decodesEachLayout();
    void turnsUprightForEachMode_data();
    void turnsUprightForEachMode();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void takesIntactJpegStrips_data();
    void takesIntactJpegStrips();
    void boundsTheBlockReadAtOnce_data();
    void boundsTheBlockReadAtOnce();
};

void TiffReaderTest::decodesEachLayout_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<PixelProbes>("probes");
    QTest::addColumn<int>("tolerance");

    const QSize grid(4, 3);
    QTest::newRow("unspecified extra sample")
        << "extra_unspecified.tiff" << grid << opaqueGridCells() << 0;
    QTest::newRow("unspecified extra sample, planes apart")
        << "extra_unspecified_planar.tiff" << grid << opaqueGridCells() << 0;
    QTest::newRow("unassociated alpha") << "extra_alpha.tiff" << grid << alphaGridCells() << 1;
    QTest::newRow("4-bit palette") << "palette4.tiff" << grid << gridCells() << 0;
    QTest::newRow("cmyk") << "cmyk.tiff" << QSize(64, 32) << quadrantCentres() << 0;
    QTest::newRow("jpeg-coded YCbCr")
        << "jpeg_ycbcr.tiff" << QSize(64, 32) << quadrantCentres() << 12;
    // 0 is white: samples 1 on the left of the top row and the right of the bottom one.
    QTest::newRow("1-bit, 0 is white")
        << "miniswhite_1bit.tiff" << QSize(8, 2)
        << PixelProbes{{{0, 0}, Qt::black}, {{3, 0}, Qt::black}, {{4, 0}, Qt::white},
                       {{7, 0}, Qt::white}, {{0, 1}, Qt::white}, {{7, 1}, Qt::black}}
        << 0;
    // Samples 0, 64, 200 and 255.
    QTest::newRow("8-bit, 0 is white") << "miniswhite_8bit.tiff" << QSize(4, 1)
                                       << PixelProbes{{{0, 0}, Qt::white},
                                                      {{1, 0}, QColor(191, 191, 191)},
                                                      {{2, 0}, QColor(55, 55, 55)},
                                                      {{3, 0}, Qt::black}}
                                       << 0;
    QTest::newRow("turned right") << "rotated.tiff" << QSize(32, 64) << turnedQuadrantCentres()
                                  << 0;
    QTest::newRow("turned right, in tiles")
        << "rotated_tiles.tiff" << QSize(32, 64) << turnedQuadrantCentres() << 0;
}

void TiffReaderTest::decodesEachLayout() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(PixelProbes, probes);
    QFETCH(int, tolerance);

    // The box is larger than each picture in the table, so Fit must leave the size alone; the two
    // size checks below would fail if it enlarged.
    const DecodedPicture picture =
        decodeTiff(fixtureBytes(file), QSize(100, 100), DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, size);
    QCOMPARE(picture.image.size(), size);
    QCOMPARE(picture.image.format(), QImage::Format_ARGB32_Premultiplied);
    const QString wrong = probeMismatches(picture.image, probes, tolerance);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TiffReaderTest::turnsUprightForEachMode_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<DisplayMode>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<PixelProbes>("probes");

    // Shown 32 x 64 as green, red / yellow, blue.
    const PixelProbes shrunk = {{{2, 4}, Qt::green}, {{6, 12}, Qt::blue}};
    // Halving 32 x 64 to 16 x 32 makes each quadrant 8 x 16, with its centre at (4, 8) from its
    // corner.
    const PixelProbes stretched = {
        {{4, 8}, Qt::green}, {{12, 8}, Qt::red}, {{4, 24}, Qt::yellow}, {{12, 24}, Qt::blue}};
    const PixelProbes band = {{{8, 8}, Qt::green}, {{24, 8}, Qt::red}};
    for (const char* file : {"rotated.tiff", "rotated_tiles.tiff"}) {
        // The height decides: 64 into 16 is a quarter, so 32 x 64 becomes 8 x 16, narrower than
        // the box.
        QTest::addRow("%s fit shrinks", file)
            << file << QSize(16, 16) << DisplayMode::Fit << QSize(8, 16) << shrunk;
        QTest::addRow("%s stretch", file)
            << file << QSize(16, 32) << DisplayMode::Stretch << QSize(16, 32) << stretched;
        // Nothing is scaled here: the full width and the top 20 of 64 rows remain, so only the two
        // upper quadrants can be probed.
        QTest::addRow("%s top-left band", file)
            << file << QSize(32, 20) << DisplayMode::TopLeft << QSize(32, 20) << band;
    }
}

void TiffReaderTest::turnsUprightForEachMode() {
    QFETCH(QString, file);
    QFETCH(QSize, box);
    QFETCH(DisplayMode, mode);
    QFETCH(QSize, size);
    QFETCH(PixelProbes, probes);

    const DecodedPicture picture = decodeTiff(fixtureBytes(file), box, mode);
    QCOMPARE(picture.status, Status::Ok);
    // The source size is that of the upright picture, whatever the box and mode make of the image.
    QCOMPARE(picture.sourceSize, QSize(32, 64));
    QCOMPARE(picture.image.size(), size);
    const QString wrong = probeMismatches(picture.image, probes, 16);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TiffReaderTest::refusesDamagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");

    const QByteArray grid = fixtureBytes("extra_unspecified.tiff");
    QTest::newRow("cut in its pixels") << fixtureBytes("truncated.tiff") << Status::Damaged;
    QTest::newRow("cut in its header") << grid.left(6) << Status::Damaged;
    QTest::newRow("directory past the end")
        << QByteArray("II*\0\xff\xff\0\0", 8) + grid.mid(8) << Status::Damaged;
    // JPEG-coded strips: libjpeg would fill what is missing or corrupt with grey.
    const QByteArray oldStyle = fixtureBytes("pillow/old-style-jpeg-compression.tif");
    const QByteArray newStyle = fixtureBytes("pillow/tiff_strip_ycbcr_jpeg_2x2_sampling.tif");
    QTest::newRow("old-style JPEG cut to a quarter")
        << oldStyle.left(oldStyle.size() / 4) << Status::Damaged;
    // Its one strip runs from 768 to the end.
    QTest::newRow("old-style JPEG with zeroed bytes in its strip")
        << zeroed(oldStyle, oldStyle.size() / 2, 64) << Status::Damaged;
    // The twelfth of 23 strips, of some 1000 bytes each, from 3309 on.
    QTest::newRow("JPEG strips with zeroed bytes")
        << zeroed(newStyle, newStyle.size() / 2, 64) << Status::Damaged;
}

void TiffReaderTest::refusesDamagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);

    const DecodedPicture picture = decodeTiff(bytes, QSize(60, 60), DisplayMode::Stretch);
    QCOMPARE(picture.status, status);
    // No part of a picture may come back with a failure, not even the rows before the cut.
    QVERIFY(picture.image.isNull());
}

void TiffReaderTest::takesIntactJpegStrips_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");

    QTest::newRow("old-style") << "pillow/old-style-jpeg-compression.tif" << QSize(4160, 870);
    QTest::newRow("new-style") << "pillow/tiff_strip_ycbcr_jpeg_2x2_sampling.tif"
                               << QSize(480, 360);
}

// libjpeg's notes on the way (an old-style file's deprecated layout) are not damage.
void TiffReaderTest::takesIntactJpegStrips() {
    QFETCH(QString, file);
    QFETCH(QSize, size);

    const DecodedPicture picture = decodeTiff(fixtureBytes(file), QSize(60, 60), DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, size);
}

void TiffReaderTest::boundsTheBlockReadAtOnce_data() {
    QTest::addColumn<QByteArray>("tiff");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<DisplayMode>("mode");

    const QColor deflated(0x60, 0x60, 0x60);
    const QColor ycbcr(0x80, 0x80, 0x80);
    QTest::newRow("planes apart, small") << makeDeflateTiff(QSize(64, 48), 0) << QSize(64, 48)
                                         << Status::Ok << deflated << DisplayMode::Stretch;
    QTest::newRow("tiles, small") << makeDeflateTiff(QSize(100, 80), 32) << QSize(100, 80)
                                  << Status::Ok << deflated << DisplayMode::Stretch;
    QTest::newRow("tiles, small, cut at the right")
        << makeDeflateTiff(QSize(70, 80), 32) << QSize(70, 80) << Status::Ok << deflated
        << DisplayMode::Stretch;
    // Cropped from the stored picture's end: the rows before it are read all the same.
    QTest::newRow("planes apart, turned half way, cropped")
        << makeDeflateTiff(QSize(300, 200), 0, 3) << QSize(300, 200) << Status::Ok << deflated
        << DisplayMode::TopLeft;
    QTest::newRow("planes apart, 20 MP in one strip")
        << makeDeflateTiff(QSize(5000, 4000), 0) << QSize(5000, 4000) << Status::Ok << deflated
        << DisplayMode::Stretch;
    QTest::newRow("144 MP in tiles of 2048")
        << makeDeflateTiff(QSize(12000, 12000), 2048) << QSize(12000, 12000) << Status::Ok
        << deflated << DisplayMode::Stretch;
    QTest::newRow("YCbCr, small") << makeYCbCrTiff(QSize(64, 48)) << QSize(64, 48) << Status::Ok
                                  << ycbcr << DisplayMode::Stretch;
    // libtiff's RGBA interface takes the strip whole.
    QTest::newRow("YCbCr, 20 MP in one strip")
        << makeYCbCrTiff(QSize(5000, 4000)) << QSize(5000, 4000) << Status::TooLargeBlocks
        << QColor() << DisplayMode::Stretch;
}

// Strips, planes and tiles are read a band at a time, whatever their size; where libtiff must
// take a strip whole, above the memory set aside for one the picture is refused for its
// layout, not its size.
void TiffReaderTest::boundsTheBlockReadAtOnce() {
    QFETCH(QByteArray, tiff);
    QFETCH(QSize, size);
    QFETCH(Status, status);
    QFETCH(QColor, colour);

    QVERIFY(tiff.size() < 1'000'000);
    QFETCH(DisplayMode, mode);
    const DecodedPicture picture = decodeTiff(tiff, QSize(60, 60), mode);
    QCOMPARE(picture.status, status);
    if (status == Status::Ok) {
        QCOMPARE(picture.sourceSize, size);
        const QString wrong = probeMismatches(picture.image, {{{30, 30}, colour}}, 2);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

QTEST_MAIN(TiffReaderTest)
#include "TiffReaderTest.moc"
