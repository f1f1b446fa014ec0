#include "platform/imaging/PictureDecoder.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>
#include <QtEndian>
#include <cmath>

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

// The same bitmap as an icon's one entry: twice as high for its mask (all clear: opaque),
// which comes before the profile.
QByteArray v5Icon(const QImage& image, const QByteArray& profile) {
    QByteArray bitmap = v5Bmp(image, profile).mid(14);
    const qsizetype pixels = bitmap.size() - 124 - profile.size();
    const qsizetype mask = (image.width() + 31) / 32 * 4 * image.height();
    bitmap.insert(124 + pixels, QByteArray(mask, '\0'));
    QByteArray field;
    put(field, quint32(image.height() * 2), 4);
    bitmap.replace(8, 4, field);
    field.clear();
    put(field, quint32(124 + pixels + mask), 4);
    bitmap.replace(112, 4, field);
    QByteArray icon("\0\0\1\0\1\0", 6);
    icon += char(image.width());
    icon += char(image.height());
    icon += QByteArray("\0\0\1\0\x18\0", 6);
    put(icon, quint32(bitmap.size()), 4);
    put(icon, 22, 4);
    return icon + bitmap;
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

void putBig(QByteArray& out, quint32 value, int bytes) {
    char b[4];
    qToBigEndian(value, b);
    out.append(b + 4 - bytes, bytes);
}

QByteArray iccProfile(const char* pcs, const QByteArray& a2b0) {
    QByteArray header(128, '\0');
    header.replace(8, 4, QByteArray("\x02\x10\0\0", 4));
    header.replace(12, 8, "mntrRGB ");
    header.replace(20, 4, pcs);
    header.replace(36, 4, "acsp");
    QByteArray table;
    putBig(table, 1, 4);
    table += "A2B0";
    putBig(table, 128 + 16, 4);
    putBig(table, quint32(a2b0.size()), 4);
    QByteArray profile = header + table + a2b0;
    QByteArray size;
    putBig(size, quint32(profile.size()), 4);
    return profile.replace(0, 4, size);
}

double linear(double level) {
    return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
}

// An RGB profile of one lookup table (lut16Type, towards XYZ) that swaps red and green: its
// input curves make the levels linear, so that its grid of 33 points, a linear map, holds
// the colours exactly. Some 215 KB: more than one APP2 marker holds.
QByteArray swappingLutProfile() {
    constexpr int kGrid = 33;
    constexpr int kEntries = 4096;
    // Linear sRGB to XYZ (D50), the connection space.
    constexpr double kToXyz[3][3] = {{0.4360747, 0.3850649, 0.1430804},
                                     {0.2225045, 0.7168786, 0.0606169},
                                     {0.0139322, 0.0971045, 0.7141733}};
    QByteArray tag("mft2\0\0\0\0\x03\x03", 10);
    tag += char(kGrid);
    tag += '\0';
    for (int i = 0; i < 9; ++i) {
        putBig(tag, i % 4 == 0 ? 0x10000 : 0, 4);
    }
    putBig(tag, kEntries, 2);
    putBig(tag, 2, 2);
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kEntries; ++i) {
            putBig(tag, quint32(std::lround(linear(i / double(kEntries - 1)) * 65535)), 2);
        }
    }
    for (int r = 0; r < kGrid; ++r) {
        for (int g = 0; g < kGrid; ++g) {
            for (int b = 0; b < kGrid; ++b) {
                const double rgb[3] = {g / double(kGrid - 1), r / double(kGrid - 1),
                                       b / double(kGrid - 1)};
                for (const auto& row : kToXyz) {
                    const double xyz = row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2];
                    putBig(tag, quint32(std::lround(xyz * 32768)), 2);
                }
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        putBig(tag, 0, 2);
        putBig(tag, 65535, 2);
    }
    return iccProfile("XYZ ", tag);
}

// An 8-bit table (lut8Type) towards Lab of two points a side: the lightness follows red,
// a and b are 0, so every colour comes out grey.
QByteArray lightnessFromRedProfile() {
    QByteArray tag("mft1\0\0\0\0\x03\x03\x02\0", 12);
    for (int i = 0; i < 9; ++i) {
        putBig(tag, i % 4 == 0 ? 0x10000 : 0, 4);
    }
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            tag += char(i);
        }
    }
    for (int corner = 0; corner < 8; ++corner) {
        tag += char(corner & 4 ? 255 : 0); // L 0 or 100, by red
        tag += char(128);
        tag += char(128);
    }
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            tag += char(i);
        }
    }
    return iccProfile("Lab ", tag);
}

// The grey of CIE lightness 100 * red / 255, in sRGB.
QImage lightnessOfRed(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const double l = qRed(row[x]) * 100.0 / 255;
            const double f = (l + 16) / 116;
            const double lum =
                f > 6.0 / 29 ? f * f * f : 3 * (6.0 / 29) * (6.0 / 29) * (f - 4.0 / 29);
            const double level =
                lum <= 0.0031308 ? 12.92 * lum : 1.055 * std::pow(lum, 1 / 2.4) - 0.055;
            const int v = int(std::lround(level * 255));
            row[x] = qRgb(v, v, v);
        }
    }
    return grey;
}

// The JPEG with the profile in APP2 markers after its start.
QByteArray withProfile(const QByteArray& jpeg, const QByteArray& profile) {
    constexpr qsizetype kPerMarker = 65519;
    const int count = int((profile.size() + kPerMarker - 1) / kPerMarker);
    QByteArray markers;
    for (int i = 0; i < count; ++i) {
        const QByteArray part = profile.mid(i * kPerMarker, kPerMarker);
        markers += "\xff\xe2";
        putBig(markers, quint32(2 + 14 + part.size()), 2);
        markers += QByteArray("ICC_PROFILE\0", 12);
        markers += char(i + 1);
        markers += char(count);
        markers += part;
    }
    return jpeg.left(2) + markers + jpeg.mid(2);
}

QImage swappedRedGreen(const QImage& image) {
    QImage swapped = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < swapped.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(swapped.scanLine(y));
        for (int x = 0; x < swapped.width(); ++x) {
            row[x] = qRgba(qGreen(row[x]), qRed(row[x]), qBlue(row[x]), qAlpha(row[x]));
        }
    }
    return swapped;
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
    // The reference: the same JPEG without the profile, red and green swapped back.
    const QByteArray jpeg = encoded(gradient(true), "JPEG", 95);
    QTest::newRow("JPEG with a large profile of lookup tables")
        << withProfile(jpeg, swappingLutProfile())
        << swappedRedGreen(PictureDecoder::decode(jpeg, kBox, DisplayMode::Fit).image);
    const QByteArray iccp =
        pngChunk("iCCP", QByteArray("lut\0\0", 5) + qCompress(swappingLutProfile(), 9).sliced(4));
    QTest::newRow("PNG with a profile of lookup tables")
        << withPngChunks(makeRgbPng(gradient(true), false), iccp) << plain;
    const QByteArray labIccp = pngChunk(
        "iCCP", QByteArray("lab\0\0", 5) + qCompress(lightnessFromRedProfile(), 9).sliced(4));
    QTest::newRow("PNG with an 8-bit profile towards Lab")
        << withPngChunks(makeRgbPng(gradient(false), false), labIccp)
        << lightnessOfRed(gradient(false));
    QTest::newRow("ICO entry with a V5 header")
        << fixtureBytes("image-rs/bmp_v5_with_icc.ico") << asStored("bmpsuite/rgb24.bmp");
    QTest::newRow("ICO with an embedded profile")
        << v5Icon(gradient(true), swappingSpace().iccProfile()) << plain;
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
