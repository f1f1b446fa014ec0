/*
 * Checks encodeBmp24 byte by byte against the 24-bit BMP layout: 54 bytes of headers, then the
 * rows, bottom one first, each pixel as blue, green, red. header runs once for each row that
 * header_data adds and reads the fields back through u32 and u16. The pixel test finds its bytes
 * by offset and then has Qt decode the same array, so the layout is confirmed by a second reader.
 */
#include "platform/imaging/BmpEncoder.h"

#include <QTest>

using namespace pelomir;

namespace {

// Little-endian: starts at the highest byte, at + 3, and works down. The quint8 cast keeps a byte
// of 0x80 or more from being sign-extended over the others.
quint32 u32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | quint8(b[at + i]);
    }
    return v;
}

quint16 u16(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

} // namespace

class BmpEncoderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void header_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stride");
        // stride is width * 3 rounded up to a multiple of 4: 150 pixels take 450 bytes, stored as
        // 452.
        QTest::newRow("avatar box") << 150 << 150 << 452;
        QTest::newRow("already aligned") << 4 << 2 << 12;
        QTest::newRow("one pixel") << 1 << 1 << 4;
        QTest::newRow("odd") << 3 << 5 << 12;
    }
    void header() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, stride);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QByteArray bmp = encodeBmp24(image);
        QCOMPARE(bmp.size(), 54 + stride * height);
        QCOMPARE(bmp.left(2), QByteArray("BM"));
        QCOMPARE(u32(bmp, 2), quint32(bmp.size()));
        QCOMPARE(u32(bmp, 6), 0u);
        QCOMPARE(u32(bmp, 10), 54u);
        QCOMPARE(u32(bmp, 14), 40u);
        QCOMPARE(u32(bmp, 18), quint32(width));
        QCOMPARE(u32(bmp, 22), quint32(height)); // positive: bottom-up
        QCOMPARE(u16(bmp, 26), quint16(1));
        QCOMPARE(u16(bmp, 28), quint16(24));
        QCOMPARE(u32(bmp, 30), 0u);
        QCOMPARE(u32(bmp, 34), quint32(stride * height));
        // The last 16 header bytes, resolution and palette counts, stay zero.
        for (int i = 38; i < 54; ++i) {
            QCOMPARE(bmp[i], '\0');
        }
    }

    void pixelsBottomUpInBlueGreenRed() {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(Qt::black);
        image.setPixelColor(0, 0, QColor(10, 20, 30));   // top-left
        image.setPixelColor(2, 1, QColor(200, 100, 50)); // bottom-right
        const QByteArray bmp = encodeBmp24(image);
        const int stride = 12;
        // First stored row is the bottom one.
        const int bottomRight = 54 + 0 * stride + 2 * 3;
        // Offset 54 + 6 = 60, the third pixel of the first stored row.
        QCOMPARE(quint8(bmp[bottomRight]), quint8(50));
        QCOMPARE(quint8(bmp[bottomRight + 1]), quint8(100));
        QCOMPARE(quint8(bmp[bottomRight + 2]), quint8(200));
        const int topLeft = 54 + 1 * stride;
        QCOMPARE(quint8(bmp[topLeft]), quint8(30));
        QCOMPARE(quint8(bmp[topLeft + 1]), quint8(20));
        QCOMPARE(quint8(bmp[topLeft + 2]), quint8(10));
        // Padding bytes are zero, and Qt reads the file back unchanged.
        QCOMPARE(bmp.mid(54 + 9, 3), QByteArray(3, '\0'));
        // Three pixels fill 9 of a row's 12 bytes, so the padding just checked is bytes 63 to 65.
        const QImage back = QImage::fromData(bmp, "BMP");
        QCOMPARE(back.pixelColor(0, 0), QColor(10, 20, 30));
        QCOMPARE(back.pixelColor(2, 1), QColor(200, 100, 50));
    }

    void nullImageGivesNoBytes() { QVERIFY(encodeBmp24(QImage()).isEmpty()); }
};

QTEST_GUILESS_MAIN(BmpEncoderTest)
#include "BmpEncoderTest.moc"
