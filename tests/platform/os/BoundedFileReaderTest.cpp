/*
 * Checks both what a bounded read returns and how much it takes from the disk. Each row makes a
 * file, reads it with a limit and a callback that accepts or refuses the head, then compares the
 * outcome, the bytes and the head the callback saw. The process's count of bytes read is taken
 * just before and just after the read, so other file access must stay outside those two lines.
 */
#include "platform/os/BoundedFileReader.h"

#include "support/ReadCounter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;
using Outcome = BoundedFileReader::Outcome;

Q_DECLARE_METATYPE(Outcome)

namespace {

// 600 MiB lies above the 512 MiB limit of the huge rows, so the reported size alone is over it.
constexpr qint64 kHuge = 600LL * 1024 * 1024;

// Missing yields a path with nothing there; ProcPagemap names a kernel file outside the test
// folder and ignores the bytes.
enum class Make { Bytes, Sparse, Missing, ProcPagemap };

// A file of the bytes, or one of kHuge bytes that takes no room on the disk and
// starts with them.
QString make(const QTemporaryDir& dir, Make kind, const QByteArray& bytes) {
    if (kind == Make::ProcPagemap) {
        return QStringLiteral("/proc/self/pagemap"); // reported as 0 bytes; many gigabytes long
    }
    const QString path = dir.filePath(QStringLiteral("file"));
    if (kind == Make::Missing) {
        return path;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        if (kind == Make::Sparse) {
            // Growing the file leaves a hole that reads as zeros, which the check of the padded
            // head relies on.
            file.resize(kHuge);
        }
    }
    return path;
}

} // namespace

class BoundedFileReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsUpToTheLimit_data() {
        QTest::addColumn<Make>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("headIsGood");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qint64>("mayRead"); // bytes at most, beyond what the test reads
        const QByteArray some(3000, 'p');
        // The small files hold at most 3000 bytes, so 1 MiB leaves room for incidental reads yet
        // would expose reading a huge file through.
        const qint64 mb = 1024 * 1024;
        QTest::newRow("whole") << Make::Bytes << some << qint64(4000) << true << Outcome::Ok << mb;
        QTest::newRow("exactly the limit")
            << Make::Bytes << some << qint64(3000) << true << Outcome::Ok << mb;
        // The limit itself is still allowed, as the row above shows; 3000 bytes against 2999 is
        // the first size refused.
        QTest::newRow("one byte over")
            << Make::Bytes << some << qint64(2999) << true << Outcome::TooLarge << mb;
        QTest::newRow("shorter than the head")
            << Make::Bytes << QByteArray("abc") << qint64(4000) << true << Outcome::Ok << mb;
        // The callback would refuse here, yet the outcome is Empty and not Refused.
        QTest::newRow("empty") << Make::Bytes << QByteArray() << qint64(4000) << false
                               << Outcome::Empty << mb;
        QTest::newRow("missing") << Make::Missing << QByteArray() << qint64(4000) << true
                                 << Outcome::Unreadable << mb;
        QTest::newRow("head refused")
            << Make::Bytes << some << qint64(4000) << false << Outcome::Refused << mb;
        // Only the head is read of a huge file it refuses, and nothing more of one whose
        // reported size is over the limit.
        QTest::newRow("huge, head refused")
            << Make::Sparse << QByteArray("text") << 512 * mb << false << Outcome::Refused << mb;
        QTest::newRow("huge, reported over the limit")
            << Make::Sparse << QByteArray("head") << 512 * mb << true << Outcome::TooLarge << mb;
#ifdef Q_OS_LINUX
        // What is read counts, not what the file system reports.
        QTest::newRow("reported empty, endless")
            << Make::ProcPagemap << QByteArray() << 8 * mb << true << Outcome::TooLarge << 10 * mb;
        // Refusing the head ends the read, so 1 MiB is enough; the row above has to read past its
        // 8 MiB limit to notice it and may take 10.
        QTest::newRow("reported empty, endless, head refused")
            << Make::ProcPagemap << QByteArray() << 8 * mb << false << Outcome::Refused << mb;
#endif
    }
    void readsUpToTheLimit() {
        QFETCH(Make, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(bool, headIsGood);
        QFETCH(Outcome, outcome);
        QFETCH(qint64, mayRead);
        QTemporaryDir dir;
        const QString path = make(dir, kind, bytes);
        QByteArray seenHead;
        const qint64 readBefore = test::bytesReadSoFar();
        const BoundedFileReader::Result result =
            BoundedFileReader::read(path, limit, 16, [&](QByteArrayView head) {
                // The view does not own its bytes, so they are copied for the checks after the
                // read.
                seenHead = head.toByteArray();
                return headIsGood;
            });
        const qint64 read = test::bytesReadSoFar() - readBefore;
        QCOMPARE(result.outcome, outcome);
        // Bytes come back only with Ok; a file found too large yields none of what was read.
        QCOMPARE(result.bytes, outcome == Outcome::Ok ? bytes : QByteArray());
        if (kind == Make::Bytes) {
            // The head is 16 bytes at most, and a shorter file gives all it has: "abc" arrives as
            // three bytes.
            QCOMPARE(seenHead, outcome == Outcome::Empty ? QByteArray() : bytes.left(16));
        } else if (kind == Make::Sparse) {
            // Four bytes of text and twelve zeros from the hole. This holds for the TooLarge row
            // too, so the head is shown even when the reported size is over the limit.
            QCOMPARE(seenHead, bytes.leftJustified(16, '\0'));
        }
        // A negative count means there is no figure to compare, and the amount read goes
        // unchecked.
        if (readBefore >= 0) {
            QVERIFY2(read <= mayRead, qPrintable(QString::number(read)));
        }
    }
};

QTEST_MAIN(BoundedFileReaderTest)
#include "BoundedFileReaderTest.moc"
