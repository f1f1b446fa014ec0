/*
 * Runs SafeFileWriter against a temporary folder and checks that a write either puts the complete
 * bytes at the target or fails with an exact reason text and leaves the folder as it was. The
 * usual path is to set up files with putFile, call write, then look at the disk again through
 * contentOf, entriesOf and modeOf. Failures come from unusable paths, from a write hook that
 * reports a chosen errno, and from a real file size limit. Some tests change process-wide state
 * such as the umask or that limit, and must put it back because all tests share one process.
 */
#include "platform/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelomir;

namespace {

// The pattern runs 7, 38, 69 and so on, and repeats after 256 bytes with each byte value once, as
// 31 is odd. Bytes lost, doubled or swapped within a period therefore show up in a comparison.
QByteArray sampleBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 31 + 7) & 0xff);
    }
    return bytes;
}

// A file that can't be opened gives the same result as an empty one, so a test that expects empty
// content needs entriesOf to prove the file exists.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check here returns from this helper only, and the calling test runs on with the failure
// recorded. The bytes reach the disk when `file` is closed on return.
void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Everything in the folder, hidden files included, to spot leftovers.
QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type. The zeroed struct
// makes a failed stat come out as mode 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Fails like a full disk: takes `accepted` bytes, then reports errno `err`.
SafeFileWriter::WriteHook failingSink(qint64 accepted, int err) {
    // The count is shared, so copies of the lambda go on counting down the same bytes.
    auto left = std::make_shared<qint64>(accepted);
    return [left, err](const char*, qint64 size) -> qint64 {
        // With 5000 accepted and 10000 offered, the first call returns 5000 and the next one
        // fails. An `err` of 0 returns 0 instead of -1: no progress, but no error either.
        if (*left == 0) {
            errno = err;
            return err == 0 ? 0 : -1;
        }
        const qint64 n = std::min(size, *left);
        *left -= n;
        return n;
    };
}

} // namespace

class SafeFileWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // another row's files.
    void init();

    void writesCompleteFile_data();
    void writesCompleteFile();
    void setsUsualPermissions();
    void replacesFileBehindLink();
    void continuesShortWrites();

    void rejectsUnusablePath_data();
    void rejectsUnusablePath();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void realWriteErrorLeavesNothing();

    void directoryWritable_data();
    void directoryWritable();
    void readOnlyDirectoryIsNotWritable();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void SafeFileWriterTest::init() {
    // Assigning the new folder destroys the previous QTemporaryDir, which removes its folder from
    // the disk.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SafeFileWriterTest::writesCompleteFile_data() {
    QTest::addColumn<QByteArray>("existing"); // null: no file yet
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("new file") << QByteArray() << sampleBytes(1000);
    // An empty but not null array: the write has nothing to store, yet the file must still appear.
    QTest::newRow("empty data") << QByteArray() << QByteArray("");
    QTest::newRow("several megabytes") << QByteArray() << sampleBytes(5 * 1024 * 1024);
    // Old bytes after the fifth would remain if the new data were merely written over the start of
    // the file.
    QTest::newRow("replaces longer file") << sampleBytes(50000) << QByteArray("short");
    QTest::newRow("replaces shorter file") << QByteArray("old") << sampleBytes(70000);
}

void SafeFileWriterTest::writesCompleteFile() {
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, data);
    const QString target = path(QStringLiteral("头像.jpg"));
    // Tests for null, not for empty, since null is the mark for no earlier file.
    if (!existing.isNull()) {
        putFile(target, existing);
    }

    const WriteOutcome outcome = SafeFileWriter().write(target, data);
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    QVERIFY(outcome.reason.isEmpty());
    QCOMPARE(contentOf(target), data);
    // Exactly one entry proves both that the target exists and that no helper file was left beside
    // it.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("头像.jpg")});
}

void SafeFileWriterTest::setsUsualPermissions() {
    // The umask can only be read by setting it, so the second call puts the old value back at
    // once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QString fresh = path(QStringLiteral("fresh.jpg"));
    QVERIFY(SafeFileWriter().write(fresh, "x").ok);
    // With a umask of 022 this expects 0644.
    QCOMPARE(modeOf(fresh), mode_t(0666 & ~mask));

    const QString kept = path(QStringLiteral("kept.jpg"));
    putFile(kept, "old");
    // 0640 differs from what a new file gets under a umask of 022, so a replacement that took the
    // default mode would be noticed.
    QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0640) == 0);
    QVERIFY(SafeFileWriter().write(kept, "new").ok);
    QCOMPARE(modeOf(kept), mode_t(0640));
}

void SafeFileWriterTest::replacesFileBehindLink() {
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
    const QString real = path(QStringLiteral("real/avatar.jpg"));
    const QString link = path(QStringLiteral("link.jpg"));
    putFile(real, "old");
    QVERIFY(QFile::link(real, link));

    // Writing through the link must change the file it points to; replacing the link itself would
    // leave "old" in the real file.
    QVERIFY(SafeFileWriter().write(link, "new").ok);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contentOf(real), QByteArray("new"));
    QCOMPARE(entriesOf(path(QStringLiteral("real"))), QStringList{QStringLiteral("avatar.jpg")});
}

void SafeFileWriterTest::continuesShortWrites() {
    QByteArray received;
    SafeFileWriter writer;
    writer.setWriteHookForTesting([&received](const char* data, qint64 size) {
        // At most 999 bytes are taken per call, so 10000 bytes need at least eleven calls, the
        // last for 10 bytes if each offers all that is left. Each must resume where the previous
        // one stopped.
        const qint64 n = std::min<qint64>(size, 999);
        received.append(data, n);
        return n;
    });
    const QByteArray data = sampleBytes(10000);
    QVERIFY(writer.write(path(QStringLiteral("a.jpg")), data).ok);
    QCOMPARE(received, data);
}

void SafeFileWriterTest::rejectsUnusablePath_data() {
    QTest::addColumn<QString>("name"); // relative to the test folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << "missing/a.jpg"
                                    << "无法创建文件（文件夹不存在）";
    QTest::newRow("folder is a file") << "file.txt/a.jpg"
                                      << "无法创建文件（路径中有一项不是文件夹）";
    QTest::newRow("target is a folder") << "folder"
                                        << "目标是一个文件夹";
    // 300 characters exceed the 255-byte name limit of the usual Linux file systems.
    QTest::newRow("name too long")
        << QString(300, QLatin1Char('n')) << "无法保存为目标文件（文件名太长）";
}

void SafeFileWriterTest::rejectsUnusablePath() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    // The folder has content so that a writer which removed or replaced it would be caught below.
    putFile(path(QStringLiteral("folder/inside.txt")), "inside");
    putFile(path(QStringLiteral("file.txt")), "file");
    const QStringList before = entriesOf(m_dir->path());

    const WriteOutcome outcome = SafeFileWriter().write(path(name), sampleBytes(100));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(entriesOf(m_dir->path()), before);
    QCOMPARE(entriesOf(path(QStringLiteral("folder"))), QStringList{QStringLiteral("inside.txt")});
    QCOMPARE(contentOf(path(QStringLiteral("file.txt"))), QByteArray("file"));
}

void SafeFileWriterTest::failedWriteLeavesNothing_data() {
    QTest::addColumn<qint64>("accepted");
    QTest::addColumn<int>("err");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason");

    const QString full = QStringLiteral("磁盘空间不足");
    QTest::newRow("disk full at once") << qint64(0) << ENOSPC << false << full;
    QTest::newRow("disk full half way") << qint64(5000) << ENOSPC << false << full;
    QTest::newRow("disk full, replacing") << qint64(5000) << ENOSPC << true << full;
    QTest::newRow("quota exceeded") << qint64(5000) << EDQUOT << true << full;
    QTest::newRow("device error") << qint64(5000) << EIO << true
                                  << QStringLiteral("写入失败（磁盘读写出错）");
    // With errno 0 there is no cause to name, so the expected reason has no part in brackets.
    QTest::newRow("no progress, no errno")
        << qint64(5000) << 0 << true << QStringLiteral("写入失败");
}

void SafeFileWriterTest::failedWriteLeavesNothing() {
    QFETCH(qint64, accepted);
    QFETCH(int, err);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    const QString target = path(QStringLiteral("avatar.jpg"));
    if (existing) {
        putFile(target, "previous picture");
    }
    const QStringList before = entriesOf(m_dir->path());

    SafeFileWriter writer;
    writer.setWriteHookForTesting(failingSink(accepted, err));
    const WriteOutcome outcome = writer.write(target, sampleBytes(10000));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(entriesOf(m_dir->path()), before);
    // Without an earlier file the target must not exist at all, not even cut short.
    QCOMPARE(QFileInfo::exists(target), existing);
    if (existing) {
        QCOMPARE(contentOf(target), QByteArray("previous picture"));
    }
}

// A real kernel failure part way through: the file size limit makes the
// first write short and the next one fail with EFBIG.
void SafeFileWriterTest::realWriteErrorLeavesNothing() {
    const QString target = path(QStringLiteral("avatar.jpg"));
    putFile(target, "previous picture");

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, which lets an ordinary user raise it
    // again afterwards.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the write call return EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The limit and handler are restored before any result is checked, because a failing QVERIFY
    // returns at once and would leave later tests limited to 4096 bytes per file.
    const WriteOutcome outcome = SafeFileWriter().write(target, sampleBytes(64 * 1024));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, QStringLiteral("写入失败（文件太大）"));
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("avatar.jpg")});
    QCOMPARE(contentOf(target), QByteArray("previous picture"));
}

void SafeFileWriterTest::directoryWritable_data() {
    QTest::addColumn<QString>("name"); // relative to the test folder; empty: no path at all
    QTest::addColumn<bool>("writable");

    QTest::newRow("writable folder") << "." << true;
    QTest::newRow("no path") << "" << false;
    QTest::newRow("missing folder") << "missing" << false;
    QTest::newRow("a file") << "file.txt" << false;
}

void SafeFileWriterTest::directoryWritable() {
    QFETCH(QString, name);
    QFETCH(bool, writable);
    putFile(path(QStringLiteral("file.txt")), "file");

    // An empty name becomes a null path here instead of going through path(), which would yield
    // the test folder itself.
    const QString dir = name.isEmpty() ? QString() : path(name);
    QCOMPARE(SafeFileWriter::isDirectoryWritable(dir), writable);
    // The check must not leave a trial file behind, nor create the missing folder.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("file.txt")});
}

void SafeFileWriterTest::readOnlyDirectoryIsNotWritable() {
    if (::geteuid() == 0) {
        QSKIP("root ignores permission bits");
    }
    const QString locked = path(QStringLiteral("locked"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
    // 0500 allows listing and entering the folder but not creating entries in it.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0500) == 0);

    QVERIFY(!SafeFileWriter::isDirectoryWritable(locked));
    // Write permission comes back right after this call, ahead of the remaining checks, so that an
    // early return there doesn't leave the folder locked.
    const WriteOutcome outcome = SafeFileWriter().write(locked + QStringLiteral("/a.jpg"), "x");
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, QStringLiteral("无法创建文件（没有写入权限）"));
    QVERIFY(entriesOf(locked).isEmpty());
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SafeFileWriterTest)
#include "SafeFileWriterTest.moc"
