/*
 * Checks encodeJpeg from two sides: the structure of the stream and the pixels it decodes to.
 * inspect reads the header through libjpeg and frameMarker walks the marker segments by hand;
 * together they show size, chroma sampling, quantiser step and frame type. compare measures the
 * channel error between a source image and the one Qt decodes. Null images and libjpeg errors have
 * to come back as an empty array.
 */
#include "platform/imaging/JpegEncoder.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

using namespace pelomir;

namespace {

// What the encoded stream says about itself, read back through libjpeg.
struct StreamFacts {
    bool readable = false;
    int width = 0;
    int height = 0;
    int components = 0;
    bool fullResolutionChroma = false;
    bool progressive = false;
    bool jfif = false;
    int lumaDcStep = 0; // first quantiser step of the luminance table
};

// mgr has to stay the first member: libjpeg hands back only a pointer to it, and jumpBack casts
// that pointer to the whole ReadTrap.
struct ReadTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's own error_exit, which ends the process. libjpeg relies on this handler not
// returning, so it jumps to the setjmp in readHeader, whose frame must still be active.
[[noreturn]] void jumpBack(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ReadTrap*>(cinfo->err)->jump, 1);
}

void collectFacts(jpeg_decompress_struct& cinfo, StreamFacts& facts) {
    facts.width = int(cinfo.image_width);
    facts.height = int(cinfo.image_height);
    facts.components = cinfo.num_components;
    facts.progressive = cinfo.progressive_mode != 0;
    facts.jfif = cinfo.saw_JFIF_marker != 0;
    facts.fullResolutionChroma = true;
    // Factors of 1 x 1 in every component mean that none is stored at a lower resolution. Halved
    // chroma usually shows as luma at 2 x 2.
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        facts.fullResolutionChroma =
            facts.fullResolutionChroma && comp.h_samp_factor == 1 && comp.v_samp_factor == 1;
    }
    if (cinfo.quant_tbl_ptrs[0] != nullptr) {
        facts.lumaDcStep = cinfo.quant_tbl_ptrs[0]->quantval[0];
    }
    facts.readable = true;
}

// The setjmp is here, while cinfo, trap and facts belong to inspect, so their contents are still
// defined after a jump. On an error facts.readable stays false, because collectFacts sets it only
// after a header has been read.
void readHeader(jpeg_decompress_struct& cinfo, ReadTrap& trap, const QByteArray& bytes,
                StreamFacts& facts) {
    // The error manager goes in first, since jpeg_create_decompress can already report errors
    // through it.
    cinfo.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = jumpBack;
    if (setjmp(trap.jump) != 0) {
        return;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from bytes without copying, so they must stay alive and unchanged
    // meanwhile.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        collectFacts(cinfo, facts);
    }
}

StreamFacts inspect(const QByteArray& bytes) {
    // Zeroed, so that jpeg_destroy_decompress also copes with a creation that failed.
    jpeg_decompress_struct cinfo{};
    ReadTrap trap{};
    StreamFacts facts;
    readHeader(cinfo, trap, bytes, facts);
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

// The frame marker tells baseline (0xC0) from extended or progressive frames.
int frameMarker(const QByteArray& bytes) {
    const auto at = [&](qsizetype i) { return int(uchar(bytes.at(i))); };
    qsizetype i = 2; // past SOI
    while (i + 4 <= bytes.size() && at(i) == 0xFF) {
        const int marker = at(i + 1);
        // 0xC4, 0xC8 and 0xCC lie in the frame range but mark Huffman tables, a reserved code and
        // arithmetic coding settings.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            return marker;
        }
        // The stored length counts its own two bytes but not the marker: a JFIF segment of length
        // 16 at offset 2 leads to offset 20.
        i += 2 + (at(i + 2) << 8 | at(i + 3));
    }
    return -1;
}

// One-pixel columns alternating red and blue: all of the detail is in the
// colour, exactly what halved chroma resolution smears into purple.
QImage colourStripes(int width = 150, int height = 150) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, (x % 2 == 0) ? QColor(220, 30, 30) : QColor(30, 30, 220));
        }
    }
    return image;
}

struct PixelError {
    int max = 0;
    double mean = 0;
};

// Loops over the size of expected, so actual must be at least as large; the tests compare sizes
// first. mean is taken over single channel values, and expected needs at least one pixel, or it
// would be 0 / 0.
PixelError compare(const QImage& expected, const QImage& actual) {
    const QImage a = expected.convertToFormat(QImage::Format_RGB888);
    const QImage b = actual.convertToFormat(QImage::Format_RGB888);
    PixelError error;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        // Stops at width * 3, which leaves out the bytes that pad a scan line.
        for (int i = 0; i < a.width() * 3; ++i) {
            const int d = std::abs(int(pa[i]) - int(pb[i]));
            error.max = std::max(error.max, d);
            sum += d;
        }
    }
    error.mean = double(sum) / (double(a.width()) * a.height() * 3);
    return error;
}

QByteArray encodeWithQt(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

} // namespace

class JpegEncoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesBaselineJfifWithFullChroma();
    void keepsFineColourDetail();
    void qualitySetsQuantisation_data();
    void qualitySetsQuantisation();
    void encodesAnyImageFormat_data();
    void encodesAnyImageFormat();
    void growsOutputForLargeImages();
    void failsWithoutBytes();
};

void JpegEncoderTest::writesBaselineJfifWithFullChroma() {
    const QByteArray bytes = encodeJpeg(colourStripes(150, 120));
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    QVERIFY(bytes.endsWith("\xFF\xD9"));
    QCOMPARE(frameMarker(bytes), 0xC0);

    const StreamFacts facts = inspect(bytes);
    QVERIFY(facts.readable);
    QCOMPARE(facts.width, 150);
    QCOMPARE(facts.height, 120);
    QCOMPARE(facts.components, 3);
    QVERIFY(facts.fullResolutionChroma);
    QVERIFY(!facts.progressive);
    QVERIFY(facts.jfif);
    QCOMPARE(facts.lumaDcStep, 2); // the default quality is 95
}

void JpegEncoderTest::keepsFineColourDetail() {
    const QImage original = colourStripes();
    const QImage ours = QImage::fromData(encodeJpeg(original, 95), "JPG");
    const QImage qts = QImage::fromData(encodeWithQt(original, 95), "JPG");
    QCOMPARE(ours.size(), original.size());
    QCOMPARE(qts.size(), original.size());

    const PixelError ourError = compare(original, ours);
    const PixelError qtError = compare(original, qts);
    QVERIFY2(ourError.max <= 12 && ourError.mean < 1.5,
             qPrintable(QString("max %1, mean %2").arg(ourError.max).arg(ourError.mean)));
    // Qt's writer halves the chroma resolution: red and blue blur together.
    QVERIFY2(qtError.mean > 10 * ourError.mean,
             qPrintable(QString("Qt mean %1, ours %2").arg(qtError.mean).arg(ourError.mean)));
}

void JpegEncoderTest::qualitySetsQuantisation_data() {
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("lumaDcStep");

    // Baseline caps steps at 255; the standard table starts at 16 for 50.
    QTest::newRow("below range") << -20 << 255;
    // libjpeg scales the table by 5000 / quality percent below 50 and by 200 - 2 * quality percent
    // from there on. Quality 95 gives 10 percent, so 16 becomes 1.6, rounded to 2; quality 1 gives
    // 5000 percent, 800 before the cap. At 100 the result is 0, raised to the smallest legal step,
    // 1.
    QTest::newRow("lowest") << 1 << 255;
    QTest::newRow("middle") << 50 << 16;
    QTest::newRow("high") << 95 << 2;
    QTest::newRow("highest") << 100 << 1;
    QTest::newRow("above range") << 250 << 1;
}

void JpegEncoderTest::qualitySetsQuantisation() {
    QFETCH(int, quality);
    QFETCH(int, lumaDcStep);

    const QByteArray bytes = encodeJpeg(colourStripes(32, 32), quality);
    // Steps above 255 would need 16-bit tables, which a baseline frame cannot carry, so the marker
    // is checked at each quality.
    QCOMPARE(frameMarker(bytes), 0xC0);
    QCOMPARE(inspect(bytes).lumaDcStep, lumaDcStep);
}

void JpegEncoderTest::encodesAnyImageFormat_data() {
    QTest::addColumn<QImage>("image");

    QImage argb(9, 7, QImage::Format_ARGB32);
    argb.fill(QColor(200, 40, 90, 128)); // alpha is dropped, the colour kept
    QImage gray(1, 1, QImage::Format_Grayscale8);
    gray.fill(QColor(128, 128, 128));
    QImage indexed(17, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(200, 40, 90)});
    indexed.fill(0);
    QImage rgb32(64, 48, QImage::Format_RGB32);
    rgb32.fill(QColor(200, 40, 90));

    QTest::newRow("translucent ARGB32, odd size") << argb;
    QTest::newRow("grayscale, single pixel") << gray;
    QTest::newRow("indexed") << indexed;
    QTest::newRow("RGB32") << rgb32;
}

void JpegEncoderTest::encodesAnyImageFormat() {
    QFETCH(QImage, image);

    const QByteArray bytes = encodeJpeg(image);
    const StreamFacts facts = inspect(bytes);
    QVERIFY(facts.readable);
    QCOMPARE(facts.components, 3);
    const QImage decoded = QImage::fromData(bytes, "JPG");
    QCOMPARE(decoded.size(), image.size());
    // Each image is one flat colour, so little more than rounding can be lost. compare drops the
    // alpha of the ARGB32 image as well.
    QVERIFY(compare(image, decoded).max <= 3);
}

void JpegEncoderTest::growsOutputForLargeImages() {
    // Noise hardly compresses, so the output outgrows the first buffer.
    QImage noise(512, 512, QImage::Format_RGB888);
    // A fixed seed gives the same noise on each run. The top byte is used because the low bits of
    // such a generator repeat after short periods.
    quint32 state = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        uchar* line = noise.scanLine(y);
        for (int i = 0; i < noise.width() * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            line[i] = uchar(state >> 24);
        }
    }
    const QByteArray bytes = encodeJpeg(noise, 100);
    QVERIFY2(bytes.size() > 256 * 1024, QByteArray::number(bytes.size()));
    const QImage decoded = QImage::fromData(bytes, "JPG");
    QCOMPARE(decoded.size(), noise.size());
    const PixelError error = compare(noise, decoded);
    QVERIFY2(error.max <= 8 && error.mean < 1.5,
             qPrintable(QString("max %1, mean %2").arg(error.max).arg(error.mean)));
}

void JpegEncoderTest::failsWithoutBytes() {
    QVERIFY(encodeJpeg(QImage()).isEmpty());
    // Qt turns an image with a zero side into a null one.
    QVERIFY(encodeJpeg(QImage(0, 10, QImage::Format_RGB888)).isEmpty());

    // Wider than a JPEG frame can describe: libjpeg reports an error, which
    // must come back as an empty result instead of ending the process.
    QImage tooWide(65501, 1, QImage::Format_RGB888);
    tooWide.fill(Qt::white);
    // Has to be set up before the call. It also makes the test fail if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("JPEG encoding failed: .*"));
    QVERIFY(encodeJpeg(tooWide).isEmpty());
}

QTEST_GUILESS_MAIN(JpegEncoderTest)
#include "JpegEncoderTest.moc"
