/*
 * Runs PictureDecoder::decode over fixtures and generated files and checks status, size, placement
 * and colour, for good, oversized and damaged input. Colours are checked mostly through lists of
 * probes, whose points lie in the decoded image and not in the source, so they depend on the box
 * and the mode of their row. A refusal must come with a null image. Two process-wide Qt settings
 * are involved: the message handler, which QuietDecoders puts back, and the image allocation
 * limit, which the last test expects to find unchanged after a decode.
 */
#include "platform/imaging/PictureDecoder.h"

#include "support/CostlyPictures.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

namespace {

// A point in the decoded image and the colour wanted there, not premultiplied, as
// QImage::pixelColor returns it.
struct Probe {
    QPoint at;
    QColor colour;
};

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kClear(0, 0, 0, 0);

// Four cells of the 4 x 3 grid most fixtures show.
QList<Probe> gridProbes() {
    return {{{0, 0}, kRed}, {{3, 0}, Qt::white}, {{1, 1}, kYellow}, {{2, 2}, QColor(128, 0, 128)}};
}

// The grid with alpha: (0,0) transparent, (1,0) half-transparent green.
QList<Probe> alphaProbes() {
    return {{{0, 0}, kClear}, {{1, 0}, QColor(0, 255, 0, 128)}, {{2, 0}, kBlue}, {{1, 1}, kYellow}};
}

// The quadrant JPEGs: red, blue / green, yellow, each 32 x 16.
QList<Probe> quadrantProbes() {
    // The points stay at least 8 pixels away from where two colours meet, because JPEG smears
    // colour across such edges.
    return {{{8, 8}, kRed}, {{56, 8}, kBlue}, {{8, 24}, kGreen}, {{56, 24}, kYellow}};
}

// The bound is included, so a tolerance of 0 asks for equal values.
bool near(int a, int b, int tolerance) {
    return qAbs(a - b) <= tolerance;
}

// Empty when every probe matches; a transparent probe only asks for zero alpha.
QString probeMismatches(const QImage& image, const QList<Probe>& probes, int tolerance) {
    QString out;
    for (const Probe& probe : probes) {
        // A point outside the image, or any point of a null one, gives an invalid colour. It is
        // then reported as "nothing" in place of a read beyond the pixels.
        const QColor got = image.rect().contains(probe.at) ? image.pixelColor(probe.at) : QColor();
        const QColor& want = probe.colour;
        // Validity is tested on both branches: an invalid QColor reads as black and could
        // otherwise match a black probe.
        const bool ok = want.alpha() == 0
                            ? got.isValid() && got.alpha() == 0
                            : got.isValid() && near(got.red(), want.red(), tolerance) &&
                                  near(got.green(), want.green(), tolerance) &&
                                  near(got.blue(), want.blue(), tolerance) &&
                                  near(got.alpha(), want.alpha(), tolerance);
        if (!ok) {
            out += QStringLiteral("(%1,%2): got %3, want %4; ")
                       .arg(probe.at.x())
                       .arg(probe.at.y())
                       .arg(got.isValid() ? got.name(QColor::HexArgb) : QStringLiteral("nothing"),
                            want.name(QColor::HexArgb));
        }
    }
    return out;
}

// The start of a lossless WebP declaring `size`.
QByteArray webpHeader(QSize size) {
    // Each side is stored less one in 14 bits, the width lowest: 5000 x 4000 gives 4999 + 3999 *
    // 16384 = 65524615. Sides must lie between 1 and 16384, or the width would run into the
    // height's bits.
    const quint32 bits = quint32(size.width() - 1) | quint32(size.height() - 1) << 14;
    QByteArray vp8l("\x2f", 1);
    for (int i = 0; i < 4; ++i) {
        vp8l.append(char(bits >> (8 * i)));
    }
    // Zeros where the compressed pixels would be: the tests use this header for the size it
    // declares, not for a picture.
    vp8l.append(QByteArray(16, '\0'));
    // RIFF numbers go least significant byte first: 300 becomes 2c 01 00 00.
    auto le32 = [](quint32 v) {
        QByteArray out;
        for (int i = 0; i < 4; ++i) {
            out.append(char(v >> (8 * i)));
        }
        return out;
    };
    const QByteArray chunk = "VP8L" + le32(quint32(vp8l.size())) + vp8l;
    // The RIFF length counts what comes after it: the four letters WEBP and the whole chunk, with
    // the chunk's own name and length.
    return "RIFF" + le32(quint32(4 + chunk.size())) + "WEBP" + chunk;
}

// Keeps the decoders' complaints about damaged data out of the test log.
class QuietDecoders {
public:
    // Tied to a scope because a failing QCOMPARE returns from the test at once; the destructor
    // still puts the previous handler back.
    QuietDecoders() : m_previous(qInstallMessageHandler(ignore)) {}
    ~QuietDecoders() { qInstallMessageHandler(m_previous); }
    // A copy would put the handler back a second time, perhaps after another one had been
    // installed.
    QuietDecoders(const QuietDecoders&) = delete;
    QuietDecoders& operator=(const QuietDecoders&) = delete;

private:
    // Drops Qt's messages of all types. QTest reports its failures by another way, so they still
    // appear.
    static void ignore(QtMsgType, const QMessageLogContext&, const QString&) {}
    QtMessageHandler m_previous;
};

} // namespace

// The columns of a data table pass through Qt's metatype system, which has to know these types.
// The macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(pelomir::DisplayMode)
Q_DECLARE_METATYPE(pelomir::DecodedPicture::Status)

class PictureDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs these slots in the order of declaration. One whose name ends in _data is not a
    // test: it fills the table for the slot named before the ending.
    void decodesEachFormatByContent_data();
    void decodesEachFormatByContent();
    void sizesAndPlacesForMode_data();
    void sizesAndPlacesForMode();
    void turnsCameraPhotosUpright_data();
    void turnsCameraPhotosUpright();
    void shrinksWithoutAliasing_data();
    void shrinksWithoutAliasing();
    void keepsThinLinesOfOneBitPictures();
    void interlacedShowsAsPlain_data();
    void interlacedShowsAsPlain();
    void refusesWhatIsNotAPicture_data();
    void refusesWhatIsNotAPicture();
    void refusesPictureBombsQuickly_data();
    void refusesPictureBombsQuickly();
    void refusesDamagedPictures_data();
    void refusesDamagedPictures();
    void survivesDamagedFiles();
    void decodesCameraSizedPictures_data();
    void decodesCameraSizedPictures();
};

void PictureDecoderTest::decodesEachFormatByContent_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QList<Probe>>("probes");
    QTest::addColumn<int>("tolerance");

    const QSize grid(4, 3);
    // Lossless files must match exactly, so this row and others like it have tolerance 0.
    QTest::newRow("png") << "grid.png" << grid << 1 << gridProbes() << 0;
    QTest::newRow("png with palette") << "palette.png" << grid << 1 << gridProbes() << 0;
    QTest::newRow("png with alpha") << "alpha.png" << grid << 1 << alphaProbes() << 2;
    QTest::newRow("png 16-bit") << "deep16.png" << grid << 1
                                << QList<Probe>{{{0, 0}, kClear},
                                                {{1, 0}, kGreen},
                                                {{2, 2}, QColor(128, 0, 128)}}
                                << 1;
    // Yellow is the transparent colour; (2,1) differs from it in the low bytes only.
    QTest::newRow("png 16-bit transparent colour") << "deep16_transparent_colour.png" << grid << 1
                                                   << QList<Probe>{{{0, 0}, kRed},
                                                                   {{1, 1}, kClear},
                                                                   {{2, 1}, QColor(255, 254, 0)},
                                                                   {{3, 1}, QColor(255, 0, 255)},
                                                                   {{3, 2}, QColor(0, 128, 128)}}
                                                   << 0;
    // Grey 128 in linear light, tagged with its ICC profile.
    QTest::newRow("png with colour profile")
        << "linear_grey.png" << QSize(2, 2) << 1
        << QList<Probe>{{{0, 0}, QColor(188, 188, 188)}, {{1, 1}, QColor(188, 188, 188)}} << 3;
    QTest::newRow("bmp") << "grid.bmp" << grid << 1 << gridProbes() << 0;
    QTest::newRow("tiff") << "grid.tiff" << grid << 1 << gridProbes() << 0;
    QTest::newRow("gif") << "grid.gif" << grid << 1 << gridProbes() << 0;
    QTest::newRow("webp with alpha") << "alpha.webp" << grid << 1 << alphaProbes() << 2;
    // JPEG changes colours slightly, so these rows allow 12 levels and probe wide quadrants where
    // the grid has cells of a single pixel.
    QTest::newRow("jpeg") << "quadrants.jpg" << QSize(64, 32) << 1 << quadrantProbes() << 12;
    QTest::newRow("jpeg cmyk") << "cmyk.jpg" << QSize(64, 32) << 1 << quadrantProbes() << 12;
    // Stray bytes do not make a picture damaged: Ok is still wanted here, unlike for the broken
    // scans in refusesDamagedPictures.
    QTest::newRow("jpeg progressive, stray bytes at its end")
        << "progressive_stray_end.jpg" << QSize(64, 32) << 1 << quadrantProbes() << 12;
    // Frame 1 is red with a transparent corner; frame 2 is blue.
    QTest::newRow("gif animated") << "animated.gif" << grid << 2
                                  << QList<Probe>{{{0, 0}, kClear}, {{1, 1}, kRed}} << 0;
    // 32, 48 and 16 px images, in that order: the 48 px one is blue.
    QTest::newRow("ico largest") << "icon.ico" << QSize(48, 48) << 1
                                 << QList<Probe>{{{0, 0}, kClear}, {{24, 24}, kBlue}} << 0;
}

void PictureDecoderTest::decodesEachFormatByContent() {
    // QFETCH finds a column by the variable's name, so name and type must agree with addColumn in
    // the data function.
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, frames);
    QFETCH(QList<Probe>, probes);
    QFETCH(int, tolerance);

    // Fit does not enlarge, so in this box each fixture keeps its own size and the probes can use
    // source coordinates.
    const DecodedPicture picture =
        PictureDecoder::decode(fixtureBytes(file), QSize(200, 200), DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, size);
    QCOMPARE(picture.image.size(), size);
    QCOMPARE(picture.image.format(), QImage::Format_ARGB32_Premultiplied);
    // Counts the frames in the file, not those drawn: the animated GIF reports 2 while its image
    // is the first frame.
    QCOMPARE(picture.frameCount, frames);
    const QString mismatches = probeMismatches(picture.image, probes, tolerance);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
}

void PictureDecoderTest::sizesAndPlacesForMode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<DisplayMode>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QList<Probe>>("probes");

    // Left half red, right half blue.
    const QByteArray widePng = makeLargePng(QSize(400, 100));
    const QByteArray wideJpeg = makeLargeJpeg(QSize(400, 100));
    const QByteArray tallPng = makeLargePng(QSize(100, 400));
    const QByteArray grid = fixtureBytes("grid.png");
    // At a width of 200 the colours meet at x = 100. A height of 20 lies inside both the 200 x 200
    // and the 200 x 50 results, so one list serves both.
    const QList<Probe> halves = {{{40, 20}, kRed}, {{160, 20}, kBlue}};
    // Fitted to 50 x 200, the tall picture changes colour at x = 25, between these two points.
    const QList<Probe> tallHalves = {{{10, 100}, kRed}, {{40, 100}, kBlue}};
    // At the middles of the corner cells: an enlarging filter rings next to their edges.
    const QList<Probe> gridCorners = {{{4, 4}, kRed}, {{34, 24}, QColor(0, 128, 128)}};
    // x = 190 is red when cropped, blue if the picture were shrunk to 250 px instead.
    const QList<Probe> cropped = {{{190, 25}, kRed}, {{230, 25}, kBlue}};

    using M = DisplayMode;
    QTest::newRow("stretch wide into square")
        << widePng << QSize(200, 200) << M::Stretch << QSize(200, 200) << QPoint(0, 0) << halves;
    QTest::newRow("stretch jpeg") << wideJpeg << QSize(200, 200) << M::Stretch << QSize(200, 200)
                                  << QPoint(0, 0) << halves;
    QTest::newRow("stretch small up")
        << grid << QSize(40, 30) << M::Stretch << QSize(40, 30) << QPoint(0, 0) << gridCorners;
    QTest::newRow("stretch gif up") << fixtureBytes("grid.gif") << QSize(40, 30) << M::Stretch
                                    << QSize(40, 30) << QPoint(0, 0) << gridCorners;
    // The tighter side decides the scale: 200 / 400 = 0.5 gives 200 x 50, and the 150 rows left
    // over are split into 75 above and 75 below.
    QTest::newRow("fit wide") << widePng << QSize(200, 200) << M::Fit << QSize(200, 50)
                              << QPoint(0, 75) << halves;
    QTest::newRow("fit wide jpeg")
        << wideJpeg << QSize(200, 200) << M::Fit << QSize(200, 50) << QPoint(0, 75) << halves;
    QTest::newRow("fit tall") << tallPng << QSize(200, 200) << M::Fit << QSize(50, 200)
                              << QPoint(75, 0) << tallHalves;
    // Centring rounds down: (200 - 4) / 2 = 98, and (200 - 3) / 2 = 98.5 becomes 98.
    QTest::newRow("fit small keeps own size")
        << grid << QSize(200, 200) << M::Fit << QSize(4, 3) << QPoint(98, 98) << gridProbes();
    // Cropping keeps the scale, so red still ends at x = 200, as in the source. Shrunk to 250
    // wide, it would end at 125.
    QTest::newRow("top-left crops")
        << widePng << QSize(250, 50) << M::TopLeft << QSize(250, 50) << QPoint(0, 0) << cropped;
    QTest::newRow("top-left crops jpeg")
        << wideJpeg << QSize(250, 50) << M::TopLeft << QSize(250, 50) << QPoint(0, 0) << cropped;
    QTest::newRow("top-left small keeps own size")
        << grid << QSize(200, 200) << M::TopLeft << QSize(4, 3) << QPoint(0, 0) << gridProbes();
    // A box of 0 x 0 is no error: the decode succeeds with a single pixel placed at the origin.
    // The empty probe list leaves that pixel's colour open.
    QTest::newRow("box without area yet")
        << grid << QSize(0, 0) << M::Fit << QSize(1, 1) << QPoint(0, 0) << QList<Probe>{};
}

void PictureDecoderTest::sizesAndPlacesForMode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, box);
    QFETCH(DisplayMode, mode);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QList<Probe>, probes);

    const DecodedPicture picture = PictureDecoder::decode(bytes, box, mode);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.image.size(), size);
    // The place depends on the size of the decoded image as well as on the box, so it is asked for
    // with the same box and mode as the decode.
    QCOMPARE(PictureDecoder::placement(picture, box, mode), at);
    // One tolerance for all rows, wide enough for both JPEG loss and scaling.
    const QString mismatches = probeMismatches(picture.image, probes, 16);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
}

void PictureDecoderTest::turnsCameraPhotosUpright_data() {
    QTest::addColumn<QSize>("box");
    QTest::addColumn<DisplayMode>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<Probe>>("probes");

    // Stored 64 x 32 as red, blue / green, yellow and marked "turn right": shown 32 x 64 as
    // green, red / yellow, blue.
    QTest::newRow("fit") << QSize(200, 200) << DisplayMode::Fit << QSize(32, 64)
                         << QList<Probe>{{{8, 16}, kGreen},
                                         {{24, 16}, kRed},
                                         {{8, 48}, kYellow},
                                         {{24, 48}, kBlue}};
    QTest::newRow("stretch") << QSize(16, 32) << DisplayMode::Stretch << QSize(16, 32)
                             << QList<Probe>{{{4, 8}, kGreen},
                                             {{12, 8}, kRed},
                                             {{4, 24}, kYellow},
                                             {{12, 24}, kBlue}};
    // 32 x 64 fits a box of 16 x 16 at a quarter of its size, which is 8 x 16. Scaled by the
    // stored 64 x 32, it would come out lying down.
    QTest::newRow("fit shrinks") << QSize(16, 16) << DisplayMode::Fit << QSize(8, 16)
                                 << QList<Probe>{{{2, 4}, kGreen}, {{6, 12}, kBlue}};
    // The upright picture has green in its first 16 x 32 pixels, so the whole crop is green.
    // Cropped before turning, it would show the stored corner, which is red.
    QTest::newRow("top-left corner") << QSize(16, 16) << DisplayMode::TopLeft << QSize(16, 16)
                                     << QList<Probe>{{{2, 2}, kGreen}, {{13, 13}, kGreen}};
    // As wide as the upright picture but cut at row 20 of 64: both upper quadrants show, and they
    // meet at x = 16.
    QTest::newRow("top-left band") << QSize(32, 20) << DisplayMode::TopLeft << QSize(32, 20)
                                   << QList<Probe>{{{8, 8}, kGreen}, {{24, 8}, kRed}};
}

void PictureDecoderTest::turnsCameraPhotosUpright() {
    QFETCH(QSize, box);
    QFETCH(DisplayMode, mode);
    QFETCH(QSize, size);
    QFETCH(QList<Probe>, probes);

    const DecodedPicture picture = PictureDecoder::decode(fixtureBytes("rotated.jpg"), box, mode);
    QCOMPARE(picture.status, Status::Ok);
    // The size reported is that of the upright picture, although 64 x 32 is stored, and it does
    // not depend on the box.
    QCOMPARE(picture.sourceSize, QSize(32, 64));
    QCOMPARE(picture.image.size(), size);
    const QString mismatches = probeMismatches(picture.image, probes, 16);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
}

void PictureDecoderTest::shrinksWithoutAliasing_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("oneBit");

    // 400 to 97 is a factor of about 4, and 2400 to 97 in the next row about 25: one within and
    // one beyond the eightfold reduction libjpeg can do while decoding.
    QTest::newRow("jpeg a little") << QByteArray("jpeg") << QSize(400, 300) << false;
    QTest::newRow("jpeg a lot") << QByteArray("jpeg") << QSize(2400, 1800) << false;
    QTest::newRow("png") << QByteArray("png") << QSize(400, 300) << false;
    QTest::newRow("bmp") << QByteArray("bmp") << QSize(400, 300) << false;
    QTest::newRow("bmp 1-bit") << QByteArray("bmp") << QSize(400, 300) << true;
    QTest::newRow("tiff") << QByteArray("tiff") << QSize(400, 300) << false;
    QTest::newRow("tiff 1-bit") << QByteArray("tiff") << QSize(400, 300) << true;
}

// One-pixel stripes shrunk to an odd size: every pixel must come out grey.
void PictureDecoderTest::shrinksWithoutAliasing() {
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, oneBit);

    // Neither 97 nor 73 divides the source sides, so target pixels meet the stripes at changing
    // offsets; skipped source pixels would show up as bands.
    const DecodedPicture picture = PictureDecoder::decode(
        makeStripes(size, format.constData(), oneBit), QSize(97, 73), DisplayMode::Stretch);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.image.size(), QSize(97, 73));
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < picture.image.height(); ++y) {
        for (int x = 0; x < picture.image.width(); ++x) {
            const int grey = qGreen(picture.image.pixel(x, y));
            darkest = qMin(darkest, grey);
            lightest = qMax(lightest, grey);
        }
    }
    // The limits lie 32 levels either side of 128, the middle grey. Taking single source pixels
    // would leave values near 0 and 255.
    QVERIFY2(darkest >= 96 && lightest <= 160,
             qPrintable(QStringLiteral("greys from %1 to %2").arg(darkest).arg(lightest)));
}

// Black lines one pixel wide every 8 pixels, shrunk eightfold: each cell holds 15 black
// pixels of 64, so every pixel is the same light grey, none white or black.
void PictureDecoderTest::keepsThinLinesOfOneBitPictures() {
    const DecodedPicture picture =
        PictureDecoder::decode(fixtureBytes("lines_1bit.png"), QSize(8, 8), DisplayMode::Stretch);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.image.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // 49 white pixels of 64 give 49 * 255 / 64 = 195.2, so 195. The comparison is exact
            // and covers alpha too, since qRgb is opaque.
            QCOMPARE(picture.image.pixel(x, y), qRgb(195, 195, 195));
        }
    }
}

void PictureDecoderTest::interlacedShowsAsPlain_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<DisplayMode>("mode");
    QTest::addColumn<int>("tolerance");

    // 4200 x 4000 is 16.8 million pixels.
    const QSize large(4200, 4000); // put together pass by pass above 16 megapixels
    // Neither side divides by 8, the width and height of the tile PNG interlacing works in, so the
    // passes end in incomplete tiles at the right and the bottom.
    QTest::newRow("own size") << QSize(61, 37) << QSize(100, 100) << DisplayMode::Fit << 0;
    QTest::newRow("shrunk") << QSize(61, 37) << QSize(20, 15) << DisplayMode::Stretch << 0;
    QTest::newRow("enlarged") << QSize(11, 7) << QSize(150, 150) << DisplayMode::Stretch << 0;
    QTest::newRow("large, cropped") << large << QSize(150, 150) << DisplayMode::TopLeft << 0;
    // The one large row that is also scaled, and the only one allowed to differ by a level.
    QTest::newRow("large, shrunk") << large << QSize(150, 150) << DisplayMode::Stretch << 1;
}

// Gradients crossed by stripes three pixels wide: interlaced, the same picture shows the same.
void PictureDecoderTest::interlacedShowsAsPlain() {
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(DisplayMode, mode);
    QFETCH(int, tolerance);

    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Red grows to the right and green downwards, so a misplaced row or column changes a
            // colour. Blue is 0 for columns 0 to 2, 255 for 3 to 5, and so on, a step that does
            // not line up with the interlacing tile of 8.
            row[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x / 3) % 2 * 255);
        }
    }
    // Both files hold the same pixels and get the same box and mode; the interlacing is what
    // differs between them.
    const DecodedPicture plain = PictureDecoder::decode(makeRgbPng(image, false), box, mode);
    const DecodedPicture interlaced = PictureDecoder::decode(makeRgbPng(image, true), box, mode);
    QCOMPARE(plain.status, Status::Ok);
    QCOMPARE(interlaced.status, Status::Ok);
    QCOMPARE(interlaced.image.size(), plain.image.size());
    int worst = 0;
    for (int y = 0; y < plain.image.height(); ++y) {
        for (int x = 0; x < plain.image.width(); ++x) {
            const QRgb a = plain.image.pixel(x, y);
            const QRgb b = interlaced.image.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                              qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
        }
    }
    QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
}

void PictureDecoderTest::refusesWhatIsNotAPicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");

    // No bytes at all has a status of its own, apart from bytes that are not a picture.
    QTest::newRow("nothing") << QByteArray() << Status::Empty;
    QTest::newRow("text") << fixtureBytes("notes.txt") << Status::NotAPicture;
    // Held whole while decoding, 20 megapixels would not fit the memory for decoding.
    QTest::newRow("progressive jpeg too large to hold")
        << makeProgressiveJpegHeader(QSize(9000, 6000)) << Status::TooLargeProgressive;
    // 20 megapixels are refused here, while decodesCameraSizedPictures accepts a PNG of 100, so
    // this limit belongs to the format and not to pictures in general.
    QTest::newRow("webp too large to hold")
        << webpHeader(QSize(5000, 4000)) << Status::TooLargeForFormat;
    // Qt reads these, but they are not among the picture kinds offered.
    QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" "
                                       "height=\"8\"><rect width=\"8\" height=\"8\"/></svg>")
                         << Status::NotAPicture;
    // The length is given because the pixel bytes contain zeros, at which a C string would end: 11
    // bytes of header and 6 for two pixels.
    QTest::newRow("ppm") << QByteArray("P6\n2 1\n255\n\xff\0\0\0\0\xff", 17) << Status::NotAPicture;
}

void PictureDecoderTest::refusesWhatIsNotAPicture() {
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);

    const DecodedPicture picture = PictureDecoder::decode(bytes, QSize(50, 50), DisplayMode::Fit);
    QCOMPARE(picture.status, status);
    QVERIFY(!picture.ok());
    QVERIFY(picture.image.isNull());
}

void PictureDecoderTest::refusesPictureBombsQuickly_data() {
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("100000 x 100000") << fixtureBytes("bomb.png");
    // Just 140000 pixels in all, so it is the length of the side that gets this refused.
    QTest::newRow("side over 65535") << makePngHeader(QSize(70000, 2));
    // 150015000 pixels, with both sides well below 65535: here the product is what counts.
    QTest::newRow("just over the pixel limit") << makePngHeader(QSize(15000, 10001));
}

void PictureDecoderTest::refusesPictureBombsQuickly() {
    QFETCH(QByteArray, bytes);

    // One second for the three modes together, which leaves no time to unpack such a picture: the
    // refusal has to come from the declared size. TopLeft is included although it would show no
    // more than 100 x 100 pixels.
    QElapsedTimer timer;
    timer.start();
    for (const DisplayMode mode : {DisplayMode::TopLeft, DisplayMode::Stretch, DisplayMode::Fit}) {
        const DecodedPicture picture = PictureDecoder::decode(bytes, QSize(100, 100), mode);
        QCOMPARE(picture.status, Status::TooLarge);
        QVERIFY(picture.image.isNull());
    }
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed()) + " ms"));
}

void PictureDecoderTest::refusesDamagedPictures_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray png = makeLargePng(QSize(300, 200));
    QTest::newRow("png cut in its data") << fixtureBytes("truncated.png");
    // The closing IEND chunk takes 12 bytes, and the 4 before it are the checksum of the previous
    // chunk; both are cut off.
    QTest::newRow("png cut before its end marker") << png.left(png.size() - 12 - 4);
    QByteArray badChecksum = fixtureBytes("grid.png");
    // Counted from the end, 12 bytes are the IEND chunk, so this is the last checksum byte of the
    // chunk before it. Flipping one bit is certain to make it wrong.
    badChecksum[badChecksum.size() - 13] = char(badChecksum[badChecksum.size() - 13] ^ 1);
    QTest::newRow("png data checksum") << badChecksum;
    // A header that names the format but cannot be read is a damaged one.
    QTest::newRow("png signature only") << badChecksum.left(8);
    // A side of 0 counts as damage; Empty is kept for input without bytes.
    QTest::newRow("png without pixels") << makePngHeader(QSize(0, 10));
    QTest::newRow("jpeg cut in its header") << fixtureBytes("truncated_header.jpg");
    // libjpeg fills what is missing or unreadable with grey.
    QTest::newRow("jpeg cut in its scan") << fixtureBytes("truncated_scan.jpg");
    // libjpeg only warns about such data and carries on, so a decoder that looked at hard errors
    // alone would return Ok with grey patches.
    QTest::newRow("jpeg with corrupt data") << fixtureBytes("corrupt_scan.jpg");
}

void PictureDecoderTest::refusesDamagedPictures() {
    QFETCH(QByteArray, bytes);
    // TopLeft needs no more than the first 100 rows, yet damage further down must still be found,
    // as in the 300 x 200 PNG cut at its end.
    for (const DisplayMode mode : {DisplayMode::TopLeft, DisplayMode::Stretch, DisplayMode::Fit}) {
        const DecodedPicture picture = PictureDecoder::decode(bytes, QSize(100, 100), mode);
        QCOMPARE(picture.status, Status::Damaged);
        QVERIFY(picture.image.isNull());
    }
}

// Random damage to every fixture: each outcome is a clean refusal or a picture that fits.
void PictureDecoderTest::survivesDamagedFiles() {
    // The fixed seed repeats the same damage on each run. All files draw from this one sequence,
    // so a fixture added to the folder changes the damage done to those listed after it.
    QRandomGenerator random(20240601);
    const QSize box(40, 30);
    const QStringList files = QDir(fixturePath({})).entryList(QDir::Files);
    // A missing or wrong folder gives an empty list, with which the loop below would pass without
    // testing anything.
    QVERIFY(files.size() > 10);
    const QuietDecoders quiet;
    for (const QString& file : files) {
        const QByteArray original = fixtureBytes(file);
        for (int round = 0; round < 20; ++round) {
            // Each round starts from the intact file, so damage does not add up.
            QByteArray bytes = original;
            // One to four bytes are overwritten. A hit may repeat a place or write the value
            // already there, so a round can leave the file intact, which the checks below allow.
            // The file must have at least one byte to hit.
            for (int hits = 1 + random.bounded(4); hits > 0; --hits) {
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            }
            // Five of the 20 rounds also cut the file, to anything from no bytes to one less than
            // its length.
            if (round % 4 == 0) {
                bytes.truncate(random.bounded(int(bytes.size())));
            }
            // Relies on the modes being numbered 0 to 2.
            const auto mode = DisplayMode(random.bounded(3));
            const DecodedPicture picture = PictureDecoder::decode(bytes, box, mode);
            // Status and image must agree: a success has pixels and a refusal has none. A null
            // image measures 0 x 0, so it also passes the size check that follows.
            QCOMPARE(picture.ok(), !picture.image.isNull());
            QVERIFY2(picture.image.width() <= box.width() && picture.image.height() <= box.height(),
                     qPrintable(file));
        }
    }
}

void PictureDecoderTest::decodesCameraSizedPictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<DisplayMode>("mode");
    QTest::addColumn<QList<Probe>>("probes");

    const QSize camera(8000, 6000); // 48 megapixels
    // Held whole at four bytes a pixel, this would take 400 million bytes.
    const QSize huge(10000, 10000); // 100 megapixels
    const QByteArray cameraJpeg = makeLargeJpeg(camera);
    const QByteArray hugePng = makeLargePng(huge);
    // 8000 x 6000 has the shape of the box, so Fit fills it at a twentieth of the size and the
    // colours meet at x = 200.
    QTest::newRow("jpeg fit") << cameraJpeg << camera << QSize(400, 300) << DisplayMode::Fit
                              << QList<Probe>{{{100, 150}, kRed}, {{300, 150}, kBlue}};
    // Unscaled, red reaches as far as x = 4000, so even the last corner of the crop is red.
    QTest::newRow("jpeg top-left")
        << cameraJpeg << camera << QSize(400, 300) << DisplayMode::TopLeft
        << QList<Probe>{{{200, 150}, kRed}, {{399, 299}, kRed}};
    QTest::newRow("png fit") << hugePng << huge << QSize(300, 300) << DisplayMode::Fit
                             << QList<Probe>{{{75, 150}, kRed}, {{225, 150}, kBlue}};
    QTest::newRow("png top-left") << hugePng << huge << QSize(300, 300) << DisplayMode::TopLeft
                                  << QList<Probe>{{{150, 150}, kRed}, {{299, 299}, kRed}};
    // 144 million pixels, within the limit on pixels. At one bit each they pack into 18 million
    // bytes.
    QTest::newRow("one-bit png from a small file")
        << makeLargeOneBitPng(QSize(12000, 12000)) << QSize(12000, 12000) << QSize(150, 150)
        << DisplayMode::Stretch << QList<Probe>{{{10, 75}, Qt::black}, {{140, 75}, Qt::white}};
}

void PictureDecoderTest::decodesCameraSizedPictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(DisplayMode, mode);
    QFETCH(QList<Probe>, probes);

    // The limit holds for the whole process: left raised, it would apply to all later uses of
    // QImageReader.
    const int limitBefore = QImageReader::allocationLimit();
    const DecodedPicture picture = PictureDecoder::decode(bytes, box, mode);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.sourceSize, size);
    // This holds because each row fills its box: the Fit rows have the shape of their pictures,
    // and the cropped pictures are larger than theirs.
    QCOMPARE(picture.image.size(), box);
    const QString mismatches = probeMismatches(picture.image, probes, 16);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
    QCOMPARE(QImageReader::allocationLimit(), limitBefore); // raised for the read only
}

QTEST_MAIN(PictureDecoderTest)
#include "PictureDecoderTest.moc"
