/*
 * Decodes JPEG XL fixtures and checks them against known colours, a stored reference picture, or
 * the same animation kept as a GIF. The tests of good files go through PictureDecoder::decode as a
 * caller would, while the damage test calls decodeJxl directly. QTest runs a test with a data
 * function once for each row that function adds. No state passes from one test to another.
 */
#include "platform/imaging/JxlReader.h"

#include "platform/imaging/PictureDecoder.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

Q_DECLARE_METATYPE(pelomir::DecodedPicture::Status)

class JxlReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the reference decoder (djxl) draws.
    void decodesEachKind_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PixelProbes>("probes");
        QTest::addColumn<int>("tolerance");

        QTest::newRow("lossless codestream")
            << "quadrants.jxl" << QSize(64, 32) << quadrantCentres() << 0;
        // A JPEG marked "turn right", recompressed into a container: upright.
        QTest::newRow("orientation")
            << "rotated.jxl" << QSize(32, 64) << turnedQuadrantCentres() << 12;
        QTest::newRow("alpha") << "alpha.jxl" << QSize(64, 64)
                               << PixelProbes{{{16, 16}, Qt::red},
                                              {{48, 16}, QColor(0, 0, 0, 0)},
                                              {{16, 32}, QColor(0, 0, 255, 128)}}
                               << 1;
        // Stored red under a profile that swaps red and green: green on screen.
        QTest::newRow("ICC profile")
            << "icc.jxl" << QSize(64, 64) << PixelProbes{{{32, 32}, Qt::green}} << 2;
    }
    void decodesEachKind() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(PixelProbes, probes);
        QFETCH(int, tolerance);

        // The box is larger than all these fixtures, so Fit leaves each at its own size and the
        // probes can use source coordinates.
        const DecodedPicture picture =
            PictureDecoder::decode(fixtureBytes(file), QSize(200, 200), DisplayMode::Fit);
        QCOMPARE(picture.status, Status::Ok);
        QCOMPARE(picture.sourceSize, size);
        QCOMPARE(picture.image.size(), size);
        QCOMPARE(picture.image.format(), QImage::Format_ARGB32_Premultiplied);
        // An empty text means that all probes match; otherwise the text becomes the failure
        // message.
        const QString wrong = probeMismatches(picture.image, probes, tolerance);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A lossy picture, coded in XYB, within 2 levels of what djxl draws.
    void matchesTheReferenceDecoder() {
        // Gives both pictures the same premultiplied layout before their channels are compared;
        // the PNG loads in whatever format Qt chooses for it.
        const QImage reference = QImage(fixturePath("lossy_jxl.png"))
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const DecodedPicture picture =
            PictureDecoder::decode(fixtureBytes("lossy.jxl"), QSize(200, 200), DisplayMode::Fit);
        QCOMPARE(picture.status, Status::Ok);
        QVERIFY(largestDifference(picture.image, reference) <= 2);
    }

    // An animation shows its first frame, as the GIF it was made from does.
    void showsTheFirstFrame() {
        const DecodedPicture gif =
            PictureDecoder::decode(fixtureBytes("animated.gif"), QSize(50, 50), DisplayMode::Fit);
        const DecodedPicture jxl =
            PictureDecoder::decode(fixtureBytes("animated.jxl"), QSize(50, 50), DisplayMode::Fit);
        QCOMPARE(jxl.status, Status::Ok);
        QCOMPARE(jxl.sourceSize, gif.sourceSize);
        QCOMPARE(largestDifference(jxl.image, gif.image), 0);
    }

    void refusesDamagedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");

        for (const char* name : {"quadrants.jxl", "lossy.jxl", "rotated.jxl", "animated.jxl"}) {
            const QByteArray file = fixtureBytes(name);
            // The casts give the list a single element type, that of size(); a mix of int and
            // qsizetype would not compile here.
            for (const qsizetype length : {qsizetype(2), qsizetype(12), file.size() / 2}) {
                // "%d" reads an int from the variable arguments, so the wider length has to be
                // narrowed first.
                QTest::addRow("%s cut to %d bytes", name, int(length)) << file.left(length);
            }
            // Cut in its last frame, which is the first of a still picture.
            if (QByteArray(name) != "animated.jxl") {
                QTest::addRow("%s without its last byte", name) << file.chopped(1);
            }
        }
    }
    void refusesDamagedFiles() {
        QFETCH(QByteArray, bytes);

        // Called without PictureDecoder in between, so the status is the one this reader reports.
        const DecodedPicture picture = decodeJxl(bytes, QSize(60, 60), DisplayMode::Stretch);
        QCOMPARE(picture.status, Status::Damaged);
        // Half a file may hold pixels that could be drawn, but a damaged file must give no partial
        // picture.
        QVERIFY(picture.image.isNull());
    }
};

// The class is declared in a source file, so moc's output has to be included below for Q_OBJECT to
// work.
QTEST_MAIN(JxlReaderTest)
#include "JxlReaderTest.moc"
