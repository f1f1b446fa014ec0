/*
 * Writes small animated GIF, APNG and WebP pictures in memory, decodes them and compares the
 * frames with what the formats' rules for disposal, blending and timing should give. The tests go
 * through holdPicture, save for the loop count test, which asks PictureDecoder directly. A check
 * that fails ends its test, so ok() is tested before the held picture is used.
 */
#include "features/HeldPicture.h"
#include "platform/imaging/PictureDecoder.h"
#include "support/AnimatedPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

namespace {

// qRgb sets alpha to 255, so a pixel equal to one of these is also opaque.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
// The GIF frames name their colour by its position here: 0 is red, 3 is white.
const std::vector<QRgb> kPalette{kRed, kGreen, kBlue, kWhite};

// Red, then a green square with a hole disposed to nothing, a blue corner put back to what
// was before it, and a white corner.
QByteArray disposalGif(int loops) {
    // The hole's point is counted from the frame's own corner, so (0, 0) in the square at (1, 1)
    // is canvas pixel (1, 1).
    return makeAnimatedGif(QSize(4, 4), kPalette,
                           {{QRect(0, 0, 4, 4), 0, 1, 0},
                            {QRect(1, 1, 2, 2), 1, 2, 5, 3, {QPoint(0, 0)}},
                            {QRect(0, 0, 1, 1), 2, 3, 1},
                            {QRect(3, 3, 1, 1), 3, 0, 20}},
                           loops);
}

QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class AnimationReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gifFramesFollowDisposalAndDelays();
    void gifLoopCount_data();
    void gifLoopCount();
    void apngBlendsAndDisposes_data();
    void apngBlendsAndDisposes();
    void webpFramesAndLoops();
    void damagedFramesRefuseTheFile_data();
    void damagedFramesRefuseTheFile();
    void overTheBudgetIsRefused_data();
    void overTheBudgetIsRefused();
    void largeCanvasIsHeldSmaller();
    void stillPicturesStayStill();
    void filesMoveAsTheirBytes_data();
    void filesMoveAsTheirBytes();
};

void AnimationReaderTest::gifFramesFollowDisposalAndDelays() {
    const HeldDecode held = holdPicture(disposalGif(0));
    QVERIFY(held.ok());
    QVERIFY(held.picture->animated());
    const AnimationFrames& a = held.picture->animation();
    QCOMPARE(a.count(), 4);
    // The file counts in hundredths of a second: 5 becomes 50 ms and 20 becomes 200. The 0 and 1
    // of the first and third frames are raised to 100.
    QCOMPARE(a.delays, (std::vector<int>{100, 50, 100, 200}));
    QCOMPARE(a.frames[0].pixel(2, 2), kRed);
    QCOMPARE(a.frames[1].pixel(1, 1), kRed); // the hole
    QCOMPARE(a.frames[1].pixel(2, 2), kGreen);
    QCOMPARE(a.frames[2].pixel(0, 0), kBlue);
    // Disposing of the square clears its area to nothing rather than to the red beneath; (3, 3)
    // lies outside it and stays red.
    QCOMPARE(qAlpha(a.frames[2].pixel(2, 2)), 0);
    QCOMPARE(a.frames[2].pixel(3, 3), kRed);
    QCOMPARE(a.frames[3].pixel(0, 0), kRed);
    // Undoing the blue corner brings back the picture as it was after the square was cleared, not
    // before.
    QCOMPARE(qAlpha(a.frames[3].pixel(1, 1)), 0);
    QCOMPARE(a.frames[3].pixel(3, 3), kWhite);
    QCOMPARE(held.picture->image(), a.frames[0]);
    QCOMPARE(held.picture->frameCount(), 4);
}

// A GIF stores repeats after the first showing, so 2 means three plays, and a file without the
// loop block plays once. In plays, 0 stands for no end.
void AnimationReaderTest::gifLoopCount_data() {
    QTest::addColumn<int>("loops");
    QTest::addColumn<int>("plays");
    QTest::newRow("for ever") << 0 << 0;
    QTest::newRow("no block: once") << -1 << 1;
    QTest::newRow("twice more") << 2 << 3;
}

void AnimationReaderTest::gifLoopCount() {
    QFETCH(int, loops);
    const DecodedAnimation decoded = PictureDecoder::decodeAnimation(disposalGif(loops));
    QVERIFY(decoded.ok());
    QTEST(decoded.animation.plays, "plays");
}

// A default image apart from the animation must not be counted as a frame, so both rows expect the
// same four.
void AnimationReaderTest::apngBlendsAndDisposes_data() {
    QTest::addColumn<bool>("defaultIsFirst");
    QTest::newRow("default image is the first frame") << true;
    QTest::newRow("default image apart") << false;
}

void AnimationReaderTest::apngBlendsAndDisposes() {
    QFETCH(bool, defaultIsFirst);
    const QByteArray file =
        makeApng(QSize(4, 4),
                 {{QPoint(0, 0), solid(QSize(4, 4), Qt::red), 0, false, 1, 2},
                  {QPoint(1, 1), solid(QSize(2, 2), QColor(0, 255, 0, 128)), 1, true, 3, 0},
                  {QPoint(0, 0), solid(QSize(1, 1), Qt::blue), 2, false, 0, 0},
                  {QPoint(3, 3), solid(QSize(1, 1), Qt::white), 0, true, 1, 10}},
                 2, defaultIsFirst);
    const HeldDecode held = holdPicture(file);
    QVERIFY(held.ok());
    const AnimationFrames& a = held.picture->animation();
    QCOMPARE(a.count(), 4);
    // APNG stores the whole number of plays, so 2 stays 2, unlike a GIF's.
    QCOMPARE(a.plays, 2);
    // The delays are fractions of a second: 1/2 is 500 ms, and 3/0 is 30, since a denominator of
    // zero counts as 100. 0/0 gives no time at all and is raised to 100.
    QCOMPARE(a.delays, (std::vector<int>{500, 30, 100, 100}));
    // Green at alpha 128 over opaque red leaves 255 * 127 / 255 = 127 of red and adds 128 of
    // green; the margin of 2 is for rounding.
    const QColor blended = a.frames[1].pixelColor(1, 1);
    QVERIFY2(qAbs(blended.red() - 127) <= 2 && qAbs(blended.green() - 128) <= 2 &&
                 blended.alpha() == 255,
             qPrintable(blended.name(QColor::HexArgb)));
    QCOMPARE(qAlpha(a.frames[2].pixel(1, 1)), 0); // back to nothing
    QCOMPARE(a.frames[2].pixel(0, 0), kBlue);
    QCOMPARE(a.frames[3].pixel(0, 0), kRed); // back to what was before
    QCOMPARE(a.frames[3].pixel(3, 3), kWhite);
}

void AnimationReaderTest::webpFramesAndLoops() {
    const std::vector<QImage> frames{solid(QSize(8, 8), Qt::red), solid(QSize(8, 8), Qt::blue),
                                     solid(QSize(8, 8), QColor(0, 255, 0, 255))};
    const HeldDecode held = holdPicture(makeAnimatedWebp(frames, {100, 250, 40}, 3));
    QVERIFY(held.ok());
    const AnimationFrames& a = held.picture->animation();
    QCOMPARE(a.count(), 3);
    QCOMPARE(a.plays, 3);
    // WebP keeps milliseconds, so even 40 passes unchanged.
    QCOMPARE(a.delays, (std::vector<int>{100, 250, 40}));
    QCOMPARE(a.frames[1].pixel(4, 4), kBlue);
    QCOMPARE(a.frames[2].pixel(7, 7), kGreen);
}

void AnimationReaderTest::damagedFramesRefuseTheFile_data() {
    QTest::addColumn<QByteArray>("file");
    const QByteArray gif = disposalGif(0);
    // Takes the one-byte trailer and reaches into the last frame's data.
    QTest::newRow("gif cut in its last frame") << gif.first(gif.size() - 6);
    QByteArray apng = makeApng(
        QSize(4, 4),
        {{QPoint(0, 0), solid(QSize(4, 4), Qt::red)}, {QPoint(0, 0), solid(QSize(4, 4), Qt::blue)}},
        0);
    const qsizetype fdat = apng.indexOf("fdAT");
    // Four bytes of type, four of sequence number and two of zlib header come before this byte.
    apng[fdat + 10] = char(apng[fdat + 10] ^ 0x5a); // inside the zlib data, its checksum kept
    QTest::newRow("apng frame corrupt") << apng;
    const QByteArray webp = makeAnimatedWebp(
        {solid(QSize(8, 8), Qt::red), solid(QSize(8, 8), Qt::blue)}, {100, 100}, 0);
    QTest::newRow("webp cut") << webp.first(webp.size() - 8);
}

void AnimationReaderTest::damagedFramesRefuseTheFile() {
    QFETCH(QByteArray, file);
    const HeldDecode held = holdPicture(file);
    QVERIFY(!held.ok());
    QVERIFY(held.status != Status::Ok);
}

void AnimationReaderTest::overTheBudgetIsRefused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Status>("status");
    // A single pixel each, so the count alone is what refuses them.
    std::vector<GifFrameSpec> many(1001, GifFrameSpec{QRect(0, 0, 1, 1), 0, 0, 10});
    QTest::newRow("1001 frames") << makeAnimatedGif(QSize(1, 1), kPalette, many)
                                 << Status::TooManyFrames;
    std::vector<PngFrameSpec> pngs(1001, PngFrameSpec{QPoint(0, 0), solid(QSize(1, 1), Qt::red)});
    QTest::newRow("1001 apng frames") << makeApng(QSize(1, 1), pngs, 0) << Status::TooManyFrames;
    // Each frame draws one pixel but would be held as a whole canvas: 640 * 640 * 4 bytes * 200 is
    // about 328 million bytes.
    std::vector<GifFrameSpec> big(200, GifFrameSpec{QRect(0, 0, 1, 1), 0, 0, 10});
    QTest::newRow("200 frames of 640 x 640")
        << makeAnimatedGif(QSize(640, 640), kPalette, big) << Status::TooLargeAnimation;
}

void AnimationReaderTest::overTheBudgetIsRefused() {
    QFETCH(QByteArray, file);
    const HeldDecode held = holdPicture(file);
    QVERIFY(!held.ok());
    QTEST(held.status, "status");
}

void AnimationReaderTest::largeCanvasIsHeldSmaller() {
    const QByteArray gif =
        makeAnimatedGif(QSize(1280, 320), kPalette,
                        {{QRect(0, 0, 1280, 320), 0, 1, 10}, {QRect(640, 0, 640, 320), 2, 1, 10}});
    const HeldDecode held = holdPicture(gif);
    QVERIFY(held.ok());
    const AnimationFrames& a = held.picture->animation();
    // Held at half size, so the blue half from x = 640 begins at 320: pixel 100 comes from about
    // 200, in the red, and 500 from about 1000. The source size is still reported in full.
    QCOMPARE(a.frames[1].size(), QSize(640, 160));
    QCOMPARE(a.canvas, QSize(1280, 320));
    QCOMPARE(a.frames[1].pixel(100, 80), kRed);
    QCOMPARE(a.frames[1].pixel(500, 80), kBlue);
    QCOMPARE(held.picture->sourceSize(), QSize(1280, 320));
}

// A GIF with one frame has nothing to play, whatever its delay.
void AnimationReaderTest::stillPicturesStayStill() {
    const QByteArray oneFrame =
        makeAnimatedGif(QSize(4, 4), kPalette, {{QRect(0, 0, 4, 4), 1, 0, 10}});
    const HeldDecode held = holdPicture(oneFrame);
    QVERIFY(held.ok());
    QVERIFY(!held.picture->animated());
    QCOMPARE(held.picture->image().pixel(0, 0), kGreen);
}

void AnimationReaderTest::filesMoveAsTheirBytes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("gif") << disposalGif(0);
    QTest::newRow("apng") << makeApng(
        QSize(4, 4),
        {{QPoint(0, 0), solid(QSize(4, 4), Qt::red)}, {QPoint(1, 1), solid(QSize(2, 2), Qt::blue)}},
        0);
    QTest::newRow("webp") << makeAnimatedWebp(
        {solid(QSize(8, 8), Qt::red), solid(QSize(8, 8), Qt::blue)}, {100, 100}, 0);
}

// An import reads the file as it decodes it, then again for the frames: as its bytes move.
void AnimationReaderTest::filesMoveAsTheirBytes() {
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    // No suffix, so the format has to be found from the content.
    const QString path = dir.filePath(QStringLiteral("moving"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();
    const HeldDecode fromFile = holdFile(path, 1 << 20, nullptr);
    const HeldDecode fromBytes = holdPicture(file);
    QVERIFY(fromFile.ok() && fromBytes.ok());
    QVERIFY(fromFile.picture->animated());
    QCOMPARE(fromFile.picture->animation().frames, fromBytes.picture->animation().frames);
    QCOMPARE(fromFile.picture->animation().delays, fromBytes.picture->animation().delays);
}

QTEST_GUILESS_MAIN(AnimationReaderTest)
#include "AnimationReaderTest.moc"
