#include "platform/imaging/PictureDecoder.h"
#include "support/CostlyPictures.h"
#include "support/PeakMemory.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;
using namespace pelomir::test;
using Status = DecodedPicture::Status;

Q_DECLARE_METATYPE(pelomir::DecodedPicture::Status)

namespace {

// Memory a decode may take above what the process held before it.
constexpr qint64 kBudget = 150LL * 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasured = false; // the sanitizer keeps freed memory back
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasured = false;
#else
constexpr bool kMeasured = true;
#endif
#else
constexpr bool kMeasured = true;
#endif

} // namespace

class DecodeBudgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void staysWithinTheBudget_data();
    void staysWithinTheBudget();
};

void DecodeBudgetTest::staysWithinTheBudget_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("fileBytes"); // the rest of the file reads as zeros
    QTest::addColumn<Status>("status");
    QTest::addColumn<QColor>("colour"); // in the middle of what is shown

    const QSize huge(12000, 12000);
    const qint64 raw = qint64(huge.width()) * huge.height() * 3;
    const QColor black(Qt::black);
    const QColor grey(0x60, 0x60, 0x60);
    QTest::newRow("uncompressed TIFF, 144 MP in one strip")
        << makeUncompressedTiffHead(huge) << qint64(makeUncompressedTiffHead(huge).size()) + raw
        << Status::Ok << black;
    QTest::newRow("24-bit BMP, 144 MP")
        << makeBmpHead(huge, 24) << qint64(makeBmpHead(huge, 24).size()) + raw << Status::Ok
        << black;
    const QByteArray planar = makeDeflateTiff(QSize(5000, 4000), 0);
    QTest::newRow("deflated TIFF, 20 MP, planes apart in one strip each")
        << planar << qint64(planar.size()) << Status::Ok << grey;
    const QByteArray tiled = makeDeflateTiff(huge, 2048);
    QTest::newRow("deflated TIFF, 144 MP in tiles of 2048")
        << tiled << qint64(tiled.size()) << Status::Ok << grey;
    // Read whole by their readers: refused before they are held.
    const qint64 over = limits::kMaxHeldBytes + 1;
    QTest::newRow("RLE8 BMP over the held limit")
        << makeBmpHead(huge, 8, 1) << over + 1078 << Status::TooLargeToHold << QColor();
    QTest::newRow("GIF over the held limit") << QByteArray("GIF89a\x10\x00\x10\x00\x00\x00\x00", 13)
                                             << over << Status::TooLargeToHold << QColor();
}

// Pictures whose pixels would take hundreds of megabytes are read a band at a time; those a
// reader must hold whole are refused above its limit, before they are read.
void DecodeBudgetTest::staysWithinTheBudget() {
    QFETCH(QByteArray, head);
    QFETCH(qint64, fileBytes);
    QFETCH(Status, status);
    QFETCH(QColor, colour);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("picture")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(head), head.size());
    QVERIFY(file.resize(fileBytes)); // sparse: no time, no disk
    file.close();

    const PeakMemory peak;
    const DecodedPicture picture =
        PictureDecoder::decodeFile(file.fileName(), QSize(120, 120), DisplayMode::Stretch);
    const qint64 grown = peak.grown();
    QCOMPARE(picture.status, status);
    if (status == Status::Ok) {
        QCOMPARE(picture.image.size(), QSize(120, 120));
        QCOMPARE(picture.image.pixelColor(60, 60), colour);
    }
    if (kMeasured && grown >= 0) {
        QVERIFY2(grown < kBudget, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    }
}

QTEST_MAIN(DecodeBudgetTest)
#include "DecodeBudgetTest.moc"
