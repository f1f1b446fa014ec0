#include "platform/imaging/HeifReader.h"

#include "platform/imaging/PictureDecoder.h"
#include "support/PixelProbes.h"
#include "support/TestPictures.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QTest>
#include <QtEndian>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

Q_DECLARE_METATYPE(pelomir::DecodedPicture::Status)

namespace {

// Where a box of the given type starts in a HEIF file, searched by its name; -1 when absent.
qsizetype boxAt(const QByteArray& file, const char* type) {
    const qsizetype name = file.indexOf(type);
    return name < 4 ? -1 : name - 4;
}

// The file with its image spatial extents (ispe) set to size, padded with a free box so that
// the claim is not a bomb's.
QByteArray claiming(const QByteArray& file, QSize size, int padding) {
    QByteArray patched = file;
    const qsizetype ispe = boxAt(file, "ispe");
    qToBigEndian<quint32>(quint32(size.width()), patched.data() + ispe + 12);
    qToBigEndian<quint32>(quint32(size.height()), patched.data() + ispe + 16);
    QByteArray free(8, '\0');
    qToBigEndian<quint32>(quint32(8 + padding), free.data());
    free.replace(4, 4, "free");
    return patched + free + QByteArray(padding, '\0');
}

// The file with every byte of its coded picture data (mdat) from `from` on inverted.
QByteArray withBrokenData(const QByteArray& file, int from) {
    QByteArray broken = file;
    const qsizetype mdat = boxAt(file, "mdat");
    for (qsizetype i = mdat + 8 + from; i < broken.size(); ++i) {
        broken[i] = char(~broken[i]);
    }
    return broken;
}

// The flat colour the P3 fixture holds, as sRGB shows it.
QColor p3InSrgb() {
    const QColorTransform toSrgb =
        QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb);
    return QColor(toSrgb.map(qRgb(200, 100, 50)));
}

} // namespace

class HeifReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the reference decoder (heif-convert) draws, within the coding's loss.
    void decodesEachKind_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PixelProbes>("probes");

        QTest::newRow("heic") << "quadrants.heic" << QSize(64, 32) << quadrantCentres();
        QTest::newRow("avif") << "quadrants.avif" << QSize(64, 32) << quadrantCentres();
        // Stored turned a quarter left and mirrored: yellow, blue / green, red.
        QTest::newRow("avif, irot and imir") << "rotated.avif" << QSize(32, 64)
                                             << PixelProbes{{{8, 16}, Qt::yellow},
                                                            {{24, 16}, Qt::blue},
                                                            {{8, 48}, Qt::green},
                                                            {{24, 48}, Qt::red}};
        QTest::newRow("avif, grid of two tiles") << "grid.avif" << QSize(128, 64)
                                                 << PixelProbes{{{32, 16}, Qt::red},
                                                                {{96, 16}, Qt::blue},
                                                                {{32, 48}, Qt::green},
                                                                {{96, 48}, Qt::yellow}};
        // Opaque red on the left, clear on the right, half-transparent blue across.
        const PixelProbes alpha = {{{16, 16}, Qt::red},
                                   {{48, 16}, QColor(0, 0, 0, 0)},
                                   {{16, 32}, QColor(0, 0, 255, 128)},
                                   {{48, 48}, QColor(0, 0, 0, 0)}};
        QTest::newRow("heic, alpha") << "alpha.heic" << QSize(64, 64) << alpha;
        QTest::newRow("avif, alpha") << "alpha.avif" << QSize(64, 64) << alpha;
        const PixelProbes deep = {{{5, 5}, QColor(128, 64, 192)}, {{60, 60}, QColor(128, 64, 192)}};
        QTest::newRow("heic, 10 bits") << "deep10.heic" << QSize(64, 64) << deep;
        QTest::newRow("avif, 12 bits") << "deep12.avif" << QSize(64, 64) << deep;
        // Stored red under a profile that swaps red and green: green on screen.
        QTest::newRow("heic, ICC profile")
            << "icc.heic" << QSize(64, 64) << PixelProbes{{{32, 32}, Qt::green}};
        QTest::newRow("avif sequence, its first frame")
            << "sequence.avif" << QSize(32, 32) << PixelProbes{{{16, 16}, Qt::red}};
        QTest::newRow("avif, nclx Display P3")
            << "p3.avif" << QSize(64, 64) << PixelProbes{{{32, 32}, p3InSrgb()}};
    }
    void decodesEachKind() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(PixelProbes, probes);

        const DecodedPicture picture =
            PictureDecoder::decode(fixtureBytes(file), QSize(200, 200), DisplayMode::Fit);
        QCOMPARE(picture.status, Status::Ok);
        QCOMPARE(picture.sourceSize, size);
        QCOMPARE(picture.image.size(), size);
        QCOMPARE(picture.image.format(), QImage::Format_ARGB32_Premultiplied);
        const QString wrong = probeMismatches(picture.image, probes, 4);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Every pixel within 2 levels of what heif-convert draws (at 8 bits for the deep ones).
    void matchesTheReferenceDecoder_data() {
        QTest::addColumn<QString>("file");
        for (const char* file : {"quadrants.heic", "alpha.heic", "deep10.heic", "rotated.avif",
                                 "grid.avif", "alpha.avif", "deep12.avif"}) {
            QTest::newRow(file) << file;
        }
    }
    void matchesTheReferenceDecoder() {
        QFETCH(QString, file);
        const QImage reference = QImage(fixturePath(QString(file).replace('.', '_') + ".png"))
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const DecodedPicture picture =
            PictureDecoder::decode(fixtureBytes(file), QSize(200, 200), DisplayMode::Fit);
        QCOMPARE(picture.status, Status::Ok);
        const int difference = largestDifference(picture.image, reference);
        QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
    }

    // Shrunk into the box after the turn: the box's proportions are the upright picture's.
    void shrinksTheUprightPicture() {
        const DecodedPicture picture =
            PictureDecoder::decode(fixtureBytes("rotated.avif"), QSize(16, 16), DisplayMode::Fit);
        QCOMPARE(picture.status, Status::Ok);
        QCOMPARE(picture.image.size(), QSize(8, 16));
        const QString wrong =
            probeMismatches(picture.image, {{{2, 4}, Qt::yellow}, {{6, 12}, Qt::red}}, 8);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void refusesDamagedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Status>("status");

        for (const char* name : {"quadrants.heic", "grid.avif", "alpha.avif"}) {
            const QByteArray file = fixtureBytes(name);
            const qsizetype mdat = boxAt(file, "mdat");
            QTest::addRow("%s cut in its boxes", name) << file.left(mdat / 2) << Status::Damaged;
            QTest::addRow("%s cut in its data", name)
                << file.left(file.size() - 40) << Status::Damaged;
            QTest::addRow("%s data garbled", name) << withBrokenData(file, 0) << Status::Damaged;
        }
        QTest::newRow("meta box too long") << [] {
            QByteArray file = fixtureBytes("quadrants.heic");
            qToBigEndian<quint32>(0x7fffffff, file.data() + boxAt(file, "meta"));
            return file;
        }() << Status::Damaged;
    }
    void refusesDamagedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(Status, status);

        const DecodedPicture picture = decodeHeif(bytes, QSize(60, 60), DisplayMode::Stretch);
        QCOMPARE(picture.status, status);
        QVERIFY(picture.image.isNull());
    }

    // libheif decodes the whole picture at once: above the pixels that fit in memory it is
    // refused before any decoding, for its size.
    void refusesWhatCannotBeHeldWhole_data() {
        QTest::addColumn<QSize>("claimed");
        QTest::addColumn<int>("padding");
        QTest::addColumn<Status>("status");

        QTest::newRow("51 MP") << QSize(8500, 6000) << 4000 << Status::TooLargeWhole;
        QTest::newRow("over the longest side") << QSize(70000, 20) << 0 << Status::TooLarge;
        QTest::newRow("51 MP in 400 bytes") << QSize(8500, 6000) << 0 << Status::NotAPicture;
    }
    void refusesWhatCannotBeHeldWhole() {
        QFETCH(QSize, claimed);
        QFETCH(int, padding);
        QFETCH(Status, status);

        const QByteArray file = claiming(fixtureBytes("quadrants.avif"), claimed, padding);
        QCOMPARE(decodeHeif(file, QSize(60, 60), DisplayMode::Fit).status, status);
    }
};

QTEST_MAIN(HeifReaderTest)
#include "HeifReaderTest.moc"
