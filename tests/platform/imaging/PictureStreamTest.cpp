/*
 * Compares decoding a picture straight from a file with decoding the same bytes from memory, and
 * checks how much of the file is read on the way. The helper differences() runs both decodes for
 * one box and returns an empty string when they agree; whole files and cut ones both go through
 * it. The remaining tests cover the read limit, a file that grows between opening and reading, and
 * a file that another thread keeps rewriting during the decode. Their files are written to
 * temporary folders, which go away with each test.
 */
#include "platform/imaging/PictureStream.h"

#include "platform/imaging/PictureDecoder.h"
#include "support/ReadCounter.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace pelomir;
using Outcome = PictureStream::Outcome;
using Status = DecodedPicture::Status;

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Status)

namespace {

constexpr qint64 kMb = 1024 * 1024;

struct Box {
    QSize pixels;
    DisplayMode mode;
};

// The avatar box, the size imports will be decoded at, and a crop.
const Box kBoxes[] = {{{150, 150}, DisplayMode::Stretch},
                      {{2048, 2048}, DisplayMode::Fit},
                      {{37, 23}, DisplayMode::TopLeft}};

// Returns a null path when the file can't be opened or fully written. The QFile closes on return,
// so its buffered bytes are in the file before a caller opens the path again.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

// A JPEG with markers that libjpeg skips, far longer than a block of the stream, before its
// frame: skipping them seeks past what was read.
QByteArray withSkippedMarkers(const QByteArray& jpeg) {
    QByteArray marker("\xff\xed", 2); // APP13, which the reader does not keep
    marker.append(char(0xff)).append(char(0xfe)).append(QByteArray(65533, 'x'));
    // The two bytes that start a JPEG have to stay in front, so the markers go in right after
    // them. Six copies add about 384 KB.
    return jpeg.left(2) + marker.repeated(6) + jpeg.mid(2);
}

// Pixels, status and size of the file's decode against its bytes'.
QString differences(const QString& path, const QByteArray& bytes, const Box& box) {
    // Starts as a failure, so a decode that never set the outcome would be reported as not read.
    Outcome outcome = Outcome::Unreadable;
    const DecodedPicture fromFile =
        PictureDecoder::decodeFile(path, box.pixels, box.mode, &outcome);
    const DecodedPicture fromBytes = PictureDecoder::decode(bytes, box.pixels, box.mode);
    // This has to come before the comparisons. A file that was never read could otherwise agree
    // with bytes that don't decode either, both without an image. Refused and TooLarge go on to
    // the comparison of status.
    if (outcome == Outcome::Unreadable || outcome == Outcome::Empty) {
        return QStringLiteral("not read");
    }
    if (fromFile.status != fromBytes.status) {
        return QStringLiteral("status %1, not %2")
            .arg(int(fromFile.status))
            .arg(int(fromBytes.status));
    }
    // QImage compares size and pixels, and two null images are equal, so refused pictures pass
    // here when their other fields match.
    if (fromFile.sourceSize != fromBytes.sourceSize || fromFile.image != fromBytes.image ||
        fromFile.frameCount != fromBytes.frameCount) {
        return QStringLiteral("other pixels");
    }
    return {};
}

QStringList picturesIn(const QString& folder) {
    QStringList paths;
    const QDir dir(folder);
    // Lists the files of this folder only and doesn't go down into subfolders, which is why the
    // caller names pngsuite separately. Sorting by name keeps the order the same from run to run.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        paths << dir.filePath(name); // the notes too: no picture either way
    }
    return paths;
}

} // namespace

class PictureStreamTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every fixture and every PngSuite file, and large pictures that span many blocks.
    void fileGivesWhatItsBytesGive() {
        QTemporaryDir dir;
        QStringList paths = picturesIn(test::fixturePath({})) +
                            picturesIn(test::fixturePath(QStringLiteral("pngsuite")));
        paths << write(dir, "large.png", test::makeLargePng({3000, 2000}))
              << write(dir, "large.jpg", test::makeLargeJpeg({3000, 2000}))
              << write(dir, "stripes.tiff", test::makeStripes({1500, 1000}, "tiff"))
              << write(dir, "skipped.jpg",
                       withSkippedMarkers(test::fixtureBytes(QStringLiteral("quadrants.jpg"))));
        // An empty or misplaced fixture folder would leave the loop with little to check, and the
        // test would pass without this.
        QVERIFY(paths.size() > 150);
        for (const QString& path : paths) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            // Read through a plain QFile, so the bytes to compare with don't depend on the stream
            // under test.
            const QByteArray bytes = file.readAll();
            for (const Box& box : kBoxes) {
                const QString problem = differences(path, bytes, box);
                QVERIFY2(problem.isEmpty(), qPrintable(path + ": " + problem));
            }
        }
    }

    // Cut anywhere, a file is refused as its bytes are.
    void cutFilesGiveWhatTheirBytesGive_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("png") << test::makeLargePng({800, 600});
        QTest::newRow("interlaced png")
            << test::makeRgbPng(QImage(test::fixturePath("grid.png")).scaled(300, 200), true);
        QTest::newRow("jpeg") << test::makeLargeJpeg({800, 600});
        QTest::newRow("progressive jpeg") << test::fixtureBytes("progressive_stray_end.jpg");
        QTest::newRow("tiff") << test::makeStripes({600, 400}, "tiff");
        QTest::newRow("gif") << test::fixtureBytes("animated.gif");
    }
    void cutFilesGiveWhatTheirBytesGive() {
        QFETCH(QByteArray, bytes);
        // With more than 100 bytes even the smallest part, 0.02, leaves at least 2 (101 * 0.02 =
        // 2.02, cut to 2). An empty file would come back from differences() as not read.
        QVERIFY(bytes.size() > 100);
        QTemporaryDir dir;
        // From a cut near the start of the file to one that loses only its last hundredth.
        for (const double part : {0.02, 0.3, 0.7, 0.99}) {
            const QByteArray cut = bytes.left(qsizetype(double(bytes.size()) * part));
            const QString problem =
                differences(write(dir, "cut", cut), cut, {{150, 150}, DisplayMode::Stretch});
            QVERIFY2(problem.isEmpty(), qPrintable(QString::number(part) + ": " + problem));
        }
    }

    // What is read counts, not the size the file system reports; a file whose first block
    // names no picture is read no further.
    void readsWithinTheLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Status>("status");
        // The most bytes the decode may read from the file, whatever size the file has.
        QTest::addColumn<qint64>("mayRead");
        const qint64 limit = PictureDecoder::kMaxFileBytes;
        QTest::newRow("picture") << "png" << limit << Outcome::Ok << Status::Ok << kMb;
        // The picture is a good one; the limit of 500 bytes alone makes it too large.
        QTest::newRow("picture over the limit")
            << "png" << qint64(500) << Outcome::TooLarge << Status::TooLarge << kMb;
        // Begins with real PNG bytes, so the format is known and the size is what refuses it.
        // Reading may still not pass 1 MB of the 600.
        QTest::newRow("huge, reported over the limit")
            << "sparse png" << limit << Outcome::TooLarge << Status::TooLarge << kMb;
        // As long as the sparse PNG, but expected as Refused and not TooLarge: the content of the
        // first block decides before the size does.
        QTest::newRow("huge, no picture")
            << "sparse text" << limit << Outcome::Refused << Status::NotAPicture << kMb;
        QTest::newRow("empty") << "empty" << limit << Outcome::Empty << Status::Empty << kMb;
        QTest::newRow("missing") << "missing" << limit << Outcome::Unreadable << Status::Empty
                                 << kMb;
#ifdef Q_OS_LINUX
        // The proc file system reports a size of 0 for this file although it has content, so an
        // outcome of Empty would mean the reported size had been believed.
        QTest::newRow("reported empty, endless")
            << "pagemap" << limit << Outcome::Refused << Status::NotAPicture << kMb;
#endif
    }
    void readsWithinTheLimit() {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        QFETCH(Outcome, outcome);
        QFETCH(Status, status);
        QFETCH(qint64, mayRead);
        QTemporaryDir dir;
        const QByteArray png = test::makeLargePng({600, 400});
        // Kind "missing" has no branch below, so this path stays as it is and no file exists
        // there.
        QString path = dir.filePath("file");
        if (kind == "png") {
            path = write(dir, "file", png);
        } else if (kind.startsWith("sparse")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kind.endsWith("png") ? png.left(100) : QByteArray("just some words"));
            // The file is lengthened without writing, so where the file system supports holes 600
            // MB take hardly any disk space. The added part reads as zeros.
            QVERIFY(file.resize(600 * kMb));
        } else if (kind == "empty") {
            path = write(dir, "file", {});
        } else if (kind == "pagemap") {
            path = "/proc/self/pagemap";
        }
        // Taken after the test file was written and just before the decode, so the difference
        // covers little besides the decode's own reading.
        const qint64 readBefore = test::bytesReadSoFar();
        Outcome got = Outcome::Ok;
        const DecodedPicture picture =
            PictureDecoder::decodeFile(path, {150, 150}, DisplayMode::Stretch, &got, limit);
        const qint64 read = test::bytesReadSoFar() - readBefore;
        QCOMPARE(got, outcome);
        QCOMPARE(picture.status, status);
        // Only a status of Ok may come with an image.
        QCOMPARE(picture.image.isNull(), status != Status::Ok);
        // A negative count turns off the check of bytes read; outcome and status are compared in
        // any case.
        if (readBefore >= 0) {
            QVERIFY2(read <= mayRead, qPrintable(QString::number(read)));
        }
    }

    // A file that grows after it was opened is read up to the limit, not up to its size then.
    void growingFileIsBoundedByWhatIsRead() {
        QTemporaryDir dir;
        const QByteArray gif = test::fixtureBytes("grid.gif");
        // A little over 100 KB when the stream opens it, well under the limit of 256 KB. The 300
        // KB appended later take it past.
        const QString path = write(dir, "growing.gif", gif + QByteArray(100 * 1024, 'g'));
        PictureStream stream(path, 256 * 1024);
        QVERIFY(stream.ok());
        QCOMPARE(stream.format(), PictureFormat::Gif);
        // Appended through a second handle and closed before readRest(), so the new bytes are in
        // the file when the stream goes on reading.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(300 * 1024, 'g'));
        file.close();
        // No bytes are handed out once the limit is passed, not even those that fitted. The
        // outcome is asked for afterwards because the stream was still ok when opened.
        QVERIFY(stream.readRest().isNull());
        QCOMPARE(stream.outcome(), Outcome::TooLarge);
    }

    // Cut short, rewritten and grown again while being decoded: whatever the outcome, no
    // crash and no picture made up of what was never read (checked under the sanitizers).
    void fileChangingUnderTheReader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("png") << test::makeLargePng({1500, 1000});
        QTest::newRow("jpeg") << test::makeLargeJpeg({3000, 2000});
        QTest::newRow("tiff") << test::makeStripes({1200, 800}, "tiff");
    }
    void fileChangingUnderTheReader() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = write(dir, "changing", bytes);
        // Written by the test and read by the changing thread, so it has to be atomic.
        std::atomic<bool> done{false};
        std::thread changer([&] {
            for (int round = 0; !done; ++round) {
                QFile file(path);
                if (!file.open(QIODevice::ReadWrite)) {
                    continue;
                }
                // Over five rounds the length goes through 0, a quarter, a half, three quarters
                // and the whole.
                file.resize(bytes.size() * (round % 5) / 4);
                // A third of the way in can lie past the new end. After a cut to 0 the write below
                // grows the file again and leaves a gap of zeros before it.
                file.seek(bytes.size() / 3);
                // Odd rounds put the start of the picture here and even rounds a piece from its
                // middle, so the content is wrong as well as the length.
                file.write(bytes.mid(round % 2 ? 0 : bytes.size() / 2, 4096));
            }
        });
        for (int i = 0; i < 30; ++i) {
            const DecodedPicture picture =
                PictureDecoder::decodeFile(path, {150, 150}, DisplayMode::Stretch);
            // The outcome depends on timing, so the test asks only that an image is there exactly
            // when the decode calls itself ok.
            QCOMPARE(picture.image.isNull(), !picture.ok());
        }
        // Must be set before the join, since the thread's loop ends on nothing else.
        done = true;
        changer.join();
    }
};

QTEST_MAIN(PictureStreamTest)
#include "PictureStreamTest.moc"
