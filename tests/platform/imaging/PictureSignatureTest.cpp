/*
 * Checks that a picture's format is told from its first bytes, and that the decoder's answer
 * agrees. Through PictureDecoder, a file cut after its signature must come back as Damaged, and
 * bytes without a whole signature as NotAPicture. PictureSignature is also asked directly, with
 * fixtures, hand-built heads and near misses, and finally both run over the same pictures. Where a
 * slot has a partner ending in _data, QtTest fills a table from it and runs the slot once for each
 * row.
 */
#include "platform/imaging/PictureSignature.h"

#include "platform/imaging/PictureDecoder.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QTest>

using namespace pelomir;

// Lets QtTest keep a PictureFormat in a table column and QFETCH take it out again. The macro
// specialises a Qt template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(PictureFormat)

namespace {

// An icon directory with one entry: type 1 for an icon, 2 for a cursor.
QByteArray iconHead(int type, int count, char entryReserved = 0) {
    // 6 bytes of directory and 16 of its one entry; the entry's data size and offset stay zero.
    QByteArray head(22, '\0');
    head[2] = char(type);
    head[4] = char(count);
    head[6] = 16;
    head[7] = 16;
    // The entry starts at 6, so this is its fourth byte, which has to be 0 in an icon.
    head[9] = entryReserved;
    return head;
}

// A HEIF file type box: its size, the major brand, version 0 and the compatible brands.
QByteArray fileType(quint32 size, const QByteArray& brands) {
    QByteArray head(4, '\0');
    // The size is big-endian and only its lowest byte is set, so it must stay below 256. It is
    // written as given, not computed, so that a row can make it disagree with the real length.
    head[3] = char(size);
    return head + "ftyp" + brands.left(4) + QByteArray(4, '\0') + brands.mid(4);
}

QByteArray bitmapHead(int infoSize) {
    QByteArray head("BM", 2);
    head.append(12, '\0');
    // Offset 14, just after the file header: the low byte of the little-endian size of the info
    // header. The next three zeros complete that field.
    head.append(char(infoSize));
    head.append(7, '\0');
    return head;
}

} // namespace

class PictureSignatureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A file whose first bytes name a format is a damaged picture when its header is cut.
    void cutHeaderIsDamaged_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<int>>("lengths");

        // Lengths start where the signature is already whole: 8 bytes for PNG, and 33 is just
        // after its IHDR chunk (8 + 25).
        QTest::newRow("png") << "grid.png" << QList<int>{8, 16, 33, 45};
        QTest::newRow("jpeg") << "quadrants.jpg" << QList<int>{3, 4, 20, 100, 300};
        QTest::newRow("gif") << "grid.gif" << QList<int>{6, 10, 13, 20};
        QTest::newRow("bmp") << "grid.bmp" << QList<int>{18, 30, 54};
        QTest::newRow("tiff") << "grid.tiff" << QList<int>{4, 8, 12, 30};
        // 22 is the directory with one entry; one byte less names no icon, as a row of
        // namesTheFormat shows.
        QTest::newRow("ico") << "icon.ico" << QList<int>{22, 30, 54, 70};
        QTest::newRow("webp") << "alpha.webp" << QList<int>{12, 16, 20, 30};
        QTest::newRow("heic") << "quadrants.heic" << QList<int>{32, 100, 300};
        QTest::newRow("avif") << "quadrants.avif" << QList<int>{32, 100, 300};
        QTest::newRow("jxl codestream") << "quadrants.jxl" << QList<int>{2, 12, 30};
        QTest::newRow("jxl container") << "rotated.jxl" << QList<int>{12, 40, 100};
    }
    void cutHeaderIsDamaged() {
        QFETCH(QString, fixture);
        QFETCH(QList<int>, lengths);
        const QByteArray whole = test::fixtureBytes(fixture);
        // The whole file must decode first, or a broken fixture would pass as damaged at every
        // length.
        QCOMPARE(PictureDecoder::decode(whole, QSize(40, 30), DisplayMode::Fit).status,
                 DecodedPicture::Status::Ok);
        // left() gives the whole file when the length is past its end, so a length too large for
        // its fixture fails here as Ok.
        for (const int length : lengths) {
            const DecodedPicture picture =
                PictureDecoder::decode(whole.left(length), QSize(40, 30), DisplayMode::Fit);
            QVERIFY2(
                picture.status == DecodedPicture::Status::Damaged,
                qPrintable(QStringLiteral("%1 bytes: %2").arg(length).arg(int(picture.status))));
        }
    }
    void otherFilesAreNoPictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << test::fixtureBytes("notes.txt");
        // The explicit length keeps the zeros inside; without it the array would end after 5
        // bytes.
        QTest::newRow("RIFF, not WebP") << QByteArray("RIFF\x24\0\0\0AVI LIST", 16);
        QTest::newRow("cut before a signature is whole") << QByteArray("\x89PNG", 4);
    }
    void otherFilesAreNoPictures() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(PictureDecoder::decode(bytes, QSize(40, 30), DisplayMode::Fit).status,
                 DecodedPicture::Status::NotAPicture);
    }
    void namesTheFormat_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<PictureFormat>("format");
        using F = PictureFormat;
        using test::fixtureBytes;
        QTest::newRow("bmp") << fixtureBytes("grid.bmp") << F::Bmp;
        QTest::newRow("bmp, core header") << bitmapHead(12) << F::Bmp;
        QTest::newRow("gif") << fixtureBytes("grid.gif") << F::Gif;
        QTest::newRow("jpeg") << fixtureBytes("quadrants.jpg") << F::Jpeg;
        QTest::newRow("png") << fixtureBytes("grid.png") << F::Png;
        QTest::newRow("ico") << fixtureBytes("icon.ico") << F::Ico;
        QTest::newRow("cur") << iconHead(2, 1) << F::Cur;
        QTest::newRow("tiff, little-endian") << fixtureBytes("grid.tiff") << F::Tiff;
        // The number 42 is '*', here high byte first; BigTIFF below has 43, '+'.
        QTest::newRow("tiff, big-endian") << QByteArray("MM\0*\0\0\0\x08", 8) << F::Tiff;
        QTest::newRow("bigtiff") << QByteArray("II+\0\x08\0\0\0", 8) << F::Tiff;
        QTest::newRow("webp") << fixtureBytes("alpha.webp") << F::WebP;
        QTest::newRow("heic") << fixtureBytes("quadrants.heic") << F::Heif;
        QTest::newRow("heif, sequence brand") << fileType(20, "msf1hevc") << F::Heif;
        QTest::newRow("avif") << fixtureBytes("quadrants.avif") << F::Avif;
        // The major brand leaves the codec open; avif is only the last of the compatible brands.
        // The size fits: 4 + 4 + 4 + 4 + 8 = 24.
        QTest::newRow("avif under a general brand") << fileType(24, "mif1miafavif") << F::Avif;
        QTest::newRow("avif sequence") << fileType(20, "avismsf1") << F::Avif;
        QTest::newRow("jxl codestream") << fixtureBytes("quadrants.jxl") << F::Jxl;
        QTest::newRow("jxl container") << fixtureBytes("rotated.jxl") << F::Jxl;
        // Near misses.
        QTest::newRow("mp4 video") << fileType(24, "isomiso2mp41") << F::None;
        // The bytes run to 24 but the box says 20, so avif at offset 20 lies outside it and must
        // not count.
        QTest::newRow("brand past the type box's end") << fileType(20, "isomisomavif") << F::None;
        QTest::newRow("type box cut short") << fileType(24, "mif1").left(12) << F::None;
        QTest::newRow("text") << fixtureBytes("notes.txt") << F::None;
        QTest::newRow("nothing") << QByteArray() << F::None;
        QTest::newRow("zeros") << QByteArray(64, '\0') << F::None;
        QTest::newRow("png signature cut short") << QByteArray("\x89PNG\r\n\x1a", 7) << F::None;
        QTest::newRow("jpeg start without a marker") << QByteArray("\xff\xd8", 2) << F::None;
        // At offset 14, where a bitmap has its header size, this text has "ub, ", which is no
        // known size.
        QTest::newRow("BM of a text")
            << QByteArray("BMW owners' club, minutes of 3 May") << F::None;
        QTest::newRow("bmp, unknown header size") << bitmapHead(41) << F::None;
        QTest::newRow("riff of a sound") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << F::None;
        QTest::newRow("icon without images") << iconHead(1, 0) << F::None;
        QTest::newRow("icon entry not reserved") << iconHead(1, 1, 7) << F::None;
        QTest::newRow("icon of an unknown type") << iconHead(3, 1) << F::None;
        QTest::newRow("icon header cut short") << iconHead(1, 1).left(21) << F::None;
    }
    void namesTheFormat() {
        QFETCH(QByteArray, head);
        QFETCH(PictureFormat, format);
        // Cut to kHeadBytes, so whole fixtures must be named from that much alone; shorter heads
        // pass unchanged.
        QCOMPARE(PictureSignature::of(head.left(PictureSignature::kHeadBytes)), format);
    }

    // Nothing that the boxes show is refused by its first bytes: neither a fixture nor
    // a picture that Qt writes in any of the formats.
    void everyPictureShownHasOne() {
        QList<std::pair<QString, QByteArray>> pictures;
        const QDir fixtures(QStringLiteral(PELOMIR_FIXTURES_DIR));
        // Lists the directory itself, not its subdirectories. Files that are no pictures may be
        // among them: the loop below skips what does not decode.
        for (const QString& name : fixtures.entryList(QDir::Files)) {
            pictures.append({name, test::fixtureBytes(name)});
        }
        for (const char* format : {"bmp", "jpeg", "png", "ico", "cur", "tiff", "webp"}) {
            pictures.append({QString::fromLatin1(format), test::makeStripes({8, 8}, format)});
        }
        int shown = 0;
        for (const auto& [name, bytes] : pictures) {
            if (!PictureDecoder::decode(bytes, {150, 150}, DisplayMode::Stretch).ok()) {
                continue;
            }
            ++shown;
            QVERIFY2(PictureSignature::of(bytes.left(PictureSignature::kHeadBytes)) !=
                         PictureFormat::None,
                     qPrintable(name));
        }
        // Without this the test would pass with nothing checked if every decode failed. At most
        // seven pictures come from the format list, so at least nine fixtures must be shown too.
        QVERIFY(shown > 15);
    }
};

// The class is defined in a .cpp, so the moc output has to be included after it, or its
// meta-object would be missing at link time.
QTEST_MAIN(PictureSignatureTest)
#include "PictureSignatureTest.moc"
