/*
 * Holds the decoder against libpng over the PngSuite files. Names that don't start with x are
 * valid pictures: each is decoded at its own size and compared pixel by pixel with what libpng's
 * simplified reader draws. Names that start with x are broken and have to be refused without an
 * image. The data functions list the folder, so a file added there is tested without a change
 * here.
 */
#include "platform/imaging/PictureDecoder.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QHash>
#include <QTest>
#include <png.h>

using namespace pelomir;
using Status = DecodedPicture::Status;

namespace {

QString suitePath(const QString& name) {
    return test::fixturePath(QStringLiteral("pngsuite/") + name);
}

// The picture as libpng itself draws it (8-bit sRGB RGBA), premultiplied as the boxes show it.
QImage libpngDrawing(const QByteArray& bytes) {
    // libpng requires the structure to be zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size()))) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    // The row stride of 0 means rows packed without gaps, so one pointer can run through the whole
    // buffer below. No background is passed because the alpha is kept.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    QImage out(int(image.width), int(image.height), QImage::Format_ARGB32_Premultiplied);
    const png_byte* p = rgba.data();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x, p += 4) {
            // libpng hands out colours not multiplied by alpha. Half-transparent red (255, 0, 0,
            // 128) becomes (128, 0, 0, 128) here.
            row[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
        }
    }
    return out;
}

// libpng's simplified reader (1.6.39) puts the rows of interlaced 16-bit pictures in the
// wrong places; these are drawn from the suite's same picture stored without interlacing.
QString twinOf(const QString& file) {
    static const QHash<QString, QString> twins = {{"basi0g16.png", "basn0g16.png"},
                                                  {"basi2c16.png", "basn2c16.png"},
                                                  {"basi4a16.png", "basn4a16.png"},
                                                  {"basi6a16.png", "basn6a16.png"},
                                                  {"bgai4a16.png", "basn4a16.png"}};
    // A file that isn't in the table is its own twin.
    return twins.value(file, file);
}

// The loops follow the size of a, so b must be at least as large; the caller compares the sizes
// first.
int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // One shift for each 8-bit channel: blue, green, red, alpha.
            for (int shift : {0, 8, 16, 24}) {
                worst =
                    std::max(worst, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
        }
    }
    return worst;
}

} // namespace

class PngSuiteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsEachValidFileAsLibpngDraws_data();
    void showsEachValidFileAsLibpngDraws();
    void refusesEachBrokenFile_data();
    void refusesEachBrokenFile();
};

void PngSuiteTest::showsEachValidFileAsLibpngDraws_data() {
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(suitePath({})).entryList({QStringLiteral("[!x]*.png")});
    // A missing suite would give no rows, so the number of files is checked too.
    QVERIFY(files.size() > 150);
    for (const QString& file : files) {
        QTest::newRow(qPrintable(file)) << file;
    }
}

void PngSuiteTest::showsEachValidFileAsLibpngDraws() {
    QFETCH(QString, file);
    const QByteArray bytes = test::fixtureBytes(QStringLiteral("pngsuite/") + file);
    // Only the expected drawing comes from the twin. The decoder still gets the file itself,
    // interlaced or not.
    const QImage want =
        libpngDrawing(test::fixtureBytes(QStringLiteral("pngsuite/") + twinOf(file)));
    QVERIFY(!want.isNull());
    // A box of the picture's own size needs no scaling, so pixels can be compared one to one.
    const DecodedPicture got = PictureDecoder::decode(bytes, want.size(), DisplayMode::TopLeft);
    QCOMPARE(got.status, Status::Ok);
    QCOMPARE(got.sourceSize, want.size());
    QCOMPARE(got.image.size(), want.size());
    const int difference = largestDifference(got.image, want);
    // A channel may be off by up to 2 of 255 levels; 3 fail.
    QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
}

void PngSuiteTest::refusesEachBrokenFile_data() {
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(suitePath({})).entryList({QStringLiteral("x*.png")});
    QVERIFY(files.size() > 10);
    for (const QString& file : files) {
        QTest::newRow(qPrintable(file)) << file;
    }
}

void PngSuiteTest::refusesEachBrokenFile() {
    QFETCH(QString, file);
    const QByteArray bytes = test::fixtureBytes(QStringLiteral("pngsuite/") + file);
    const DecodedPicture got = PictureDecoder::decode(bytes, QSize(150, 150), DisplayMode::Stretch);
    // Either refusal will do, because the damage can sit in the signature or further in. The
    // number of the status is printed on failure.
    QVERIFY2(got.status == Status::Damaged || got.status == Status::NotAPicture,
             qPrintable(QString::number(int(got.status))));
    QVERIFY(got.image.isNull());
}

QTEST_GUILESS_MAIN(PngSuiteTest)
#include "PngSuiteTest.moc"
