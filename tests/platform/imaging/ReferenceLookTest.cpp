#include "platform/imaging/PictureDecoder.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>
#include <QtEndian>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

namespace {

// Larger than every picture here: each is shown at its own size.
const QSize kBox(600, 600);

// A gradient, and the same with red and green the other way round.
QImage gradient(bool swapped) {
    QImage image(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int r = x * 6;
            const int g = y * 10;
            image.setPixel(x, y, swapped ? qRgb(g, r, 90) : qRgb(r, g, 90));
        }
    }
    return image;
}

// sRGB with the primaries of red and green exchanged: shows the swapped gradient as the
// plain one.
QColorSpace swappingSpace() {
    return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.30, 0.60), QPointF(0.64, 0.33),
                       QPointF(0.15, 0.06), QColorSpace::TransferFunction::SRgb);
}

void put(QByteArray& out, quint32 value, int bytes) {
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, bytes);
}

// A bottom-up 24-bit BMP with a V5 header and the profile embedded after the pixels.
QByteArray v5Bmp(const QImage& image, const QByteArray& profile) {
    const quint32 stride = quint32((image.width() * 3 + 3) / 4 * 4);
    const quint32 pixels = stride * quint32(image.height());
    const quint32 pixelsAt = 14 + 124;
    QByteArray out("BM", 2);
    put(out, pixelsAt + pixels + quint32(profile.size()), 4);
    put(out, 0, 4);
    put(out, pixelsAt, 4);
    QByteArray header;
    for (const quint32 v : {124u, quint32(image.width()), quint32(image.height())}) {
        put(header, v, 4);
    }
    put(header, 1, 2);
    put(header, 24, 2);
    for (const quint32 v : {0u, pixels, 2835u, 2835u, 0u, 0u}) {
        put(header, v, 4);
    }
    header += QByteArray(16, '\0');      // masks
    put(header, 0x4d424544, 4);          // 'MBED'
    header += QByteArray(36 + 12, '\0'); // endpoints, gamma
    put(header, 4, 4);                   // intent
    put(header, 124 + pixels, 4);        // the profile, from the header's start
    put(header, quint32(profile.size()), 4);
    put(header, 0, 4);
    out += header;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row += char(qBlue(p));
            row += char(qGreen(p));
            row += char(qRed(p));
        }
        out += row.leftJustified(qsizetype(stride), '\0');
    }
    return out + profile;
}

QByteArray written(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? buffer.data() : QByteArray();
}

QImage withSpace(QImage image, const QColorSpace& space) {
    image.setColorSpace(space);
    return image;
}

// What the format's own library gives, without the program: Qt's plugins hand over libpng's
// and libwebp's pixels as stored.
QImage asStored(const QString& fixture) {
    QImageReader reader(fixturePath(fixture));
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage turned(const QImage& image, int degrees) {
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

class ReferenceLookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looksAsItsReference_data();
    void looksAsItsReference();
};

void ReferenceLookTest::looksAsItsReference_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("reference");

    // djpeg's pixels of a 4 x 4 JPEG.
    QImage djpeg(4, 4, QImage::Format_ARGB32_Premultiplied);
    const QRgb a = qRgb(60, 0, 123), b = qRgb(86, 12, 149), c = qRgb(211, 17, 8),
               d = qRgb(255, 94, 85), e = qRgb(187, 0, 0), f = qRgb(59, 0, 122);
    const QRgb pixels[4][4] = {{a, b, c, d}, {b, f, e, c}, {c, e, f, b}, {d, c, b, a}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            djpeg.setPixel(x, y, pixels[y][x]);
        }
    }
    QTest::newRow("JPEG of 4 x 4 pixels") << fixtureBytes("pillow/app13.jpg") << djpeg;
    // EXIF orientation 6: turned right.
    QTest::newRow("WebP with EXIF orientation")
        << fixtureBytes("pillow/hopper_orientation_6.webp")
        << turned(asStored("pillow/hopper_orientation_6.webp"), 90);
    // ImageMagick's EXIF text, orientation 3: turned half way.
    QTest::newRow("PNG with ImageMagick's EXIF orientation")
        << fixtureBytes("pillow/exif_imagemagick_orientation.png")
        << turned(asStored("pillow/exif_imagemagick_orientation.png"), 180);
    // The same icon with its transparency in an alpha channel.
    QTest::newRow("24-bit ICO with an AND mask")
        << fixtureBytes("image-rs/bmp-24bpp-mask.ico") << asStored("image-rs/bmp-32bpp-alpha.ico");
    const QImage plain = gradient(false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("BMP with an embedded profile")
        << v5Bmp(gradient(true), swappingSpace().iccProfile()) << plain;
    QTest::newRow("TIFF with an embedded profile")
        << written(withSpace(gradient(true), swappingSpace()), "tiff") << plain;
}

// Each as the format's reference decoder draws it, within 2 levels.
void ReferenceLookTest::looksAsItsReference() {
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, reference);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!reference.isNull());

    const DecodedPicture picture = PictureDecoder::decode(bytes, kBox, DisplayMode::Fit);
    QCOMPARE(picture.status, Status::Ok);
    QCOMPARE(picture.image.size(), reference.size());
    const int difference = largestDifference(picture.image, reference);
    QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
}

QTEST_MAIN(ReferenceLookTest)
#include "ReferenceLookTest.moc"
