/*
 * Runs SafeFileWriter against real files in a temporary folder that init() makes afresh for each
 * test and each data row. Tests with a matching _data function get their rows from it and read
 * them back by column name with QFETCH. Most then list the whole folder after the write, so a
 * temporary file left behind shows up as surely as a wrong result. Trouble is brought in through
 * hooks: one on the writer replaces the taking of bytes, one forces the way the file gets its
 * name, and a static one on fs::TempFile reports each sync.
 */
#include "platform/os/SafeFileWriter.h"

#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <latch>
#include <memory>
#include <thread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace pelomir;

namespace {

// The step of 31 is odd, so the values (7, 38, 69, ...) go through all 256 bytes before they
// repeat. A piece that is lost, doubled or shifted therefore shows up, unless the shift is a
// multiple of 256. The largest size used here, 5 MiB, keeps i * 31 well within an int.
QByteArray sampleBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 31 + 7) & 0xff);
    }
    return bytes;
}

// Creates the file or cuts an existing one to nothing first. The bytes are complete on disk for
// other readers on return, because `file` closes as it goes out of scope.
void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

#ifndef Q_OS_WIN
mode_t modeOf(const QString& path) {
    // Zeroed first, so that a stat() that fails gives mode 0 and not leftover stack bytes.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}
#endif

// Fails like a full disk: takes `accepted` bytes, then reports errno `err`.
SafeFileWriter::WriteHook failingSink(qint64 accepted, int err) {
    // The remaining count is on the heap so that copies of the hook draw on the same allowance,
    // and so that the lambda can change it without being mutable.
    auto left = std::make_shared<qint64>(accepted);
    return [left, err](const char*, qint64 size) -> qint64 {
        if (*left == 0) {
            // Set even when err is 0, so that no errno from an earlier call can be taken for the
            // cause. In that case the sink returns 0, which means no progress, instead of -1.
            errno = err;
            return err == 0 ? 0 : -1;
        }
        // With 5000 left and 10000 offered it takes 5000, a short write, and the next call fails.
        const qint64 n = std::min(size, *left);
        *left -= n;
        return n;
    };
}

// Sets a file's (or a link's own) time of last change, seconds ago.
bool age(const QString& path, int seconds) {
#ifdef Q_OS_WIN
    QFile file(path);
    // ExistingOnly makes a wrong path fail here; ReadWrite alone would create an empty file and
    // date that.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                            QFileDevice::FileModificationTime);
#else
    const timespec then{::time(nullptr) - seconds, 0};
    // The first entry is the access time, the second the modification time.
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
#endif
}

void addPlacementColumn() {
    QTest::addColumn<fs::Placement>("placement");
}

// One row per way of naming the file: every way must keep what is there.
template <typename AddRow> void forEachPlacement(AddRow addRow) {
    const std::pair<const char*, fs::Placement> ways[] = {
        {"rename", fs::Placement::Rename},
        {"link", fs::Placement::Link},
        {"reserve", fs::Placement::Reserve},
    };
    for (const auto& [name, placement] : ways) {
        addRow(name, placement);
    }
}

} // namespace

// The macro specialises a Qt template, so it stands outside the program's namespaces and gives the
// type's name in full.
Q_DECLARE_METATYPE(pelomir::fs::Placement)

class SafeFileWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void writesCompleteFile_data();
    void writesCompleteFile();
    void setsUsualPermissions();
    void continuesShortWrites();
    void numberedName_data();
    void numberedName();

    void takenNameIsKept_data();
    void takenNameIsKept();
    void writeOverReplacesWhole_data();
    void writeOverReplacesWhole();
    void racingWritersKeepEveryFile_data();
    void racingWritersKeepEveryFile();
    void syncsBeforeTheName_data();
    void syncsBeforeTheName();
    void otherWritersFilesStay();
    void removedTemporaryFileIsNamed_data();
    void removedTemporaryFileIsNamed();

    void rejectsUnusablePath_data();
    void rejectsUnusablePath();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void realWriteErrorLeavesNothing();
    void lockedFolderTakesNothing();

private:
    // Null until the first init(). Qt Test calls a _data function before init(), so rows must not
    // use path(); they carry bare names, and the test itself puts them into the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

// Qt Test calls this before each test function and again before each of its rows. Assigning the
// new folder destroys the old QTemporaryDir, which deletes its folder with all that the last row
// left.
void SafeFileWriterTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SafeFileWriterTest::writesCompleteFile_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("some bytes") << sampleBytes(1000);
    // No bytes is still a file: the folder listing at the end of the test demands that the name
    // exists.
    QTest::newRow("empty data") << QByteArray("");
    QTest::newRow("several megabytes") << sampleBytes(5 * 1024 * 1024);
}

void SafeFileWriterTest::writesCompleteFile() {
    QFETCH(QByteArray, data);
    const QString target = path(QStringLiteral("头像.jpg"));
    // What an earlier crash left goes with this write.
    const QString crashed = path(QStringLiteral(".pelomir-0123456789abcdef.tmp"));
    putFile(crashed, "partial");
    // Two minutes is old enough for the writer to take an unheld temporary file as abandoned;
    // otherWritersFilesStay() has the opposite case, one of 5 seconds that must stay.
    QVERIFY(age(crashed, 120));

    const WriteOutcome outcome = SafeFileWriter().write(target, data);
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    QVERIFY(outcome.reason.isEmpty());
    QCOMPARE(outcome.path, target);
    QCOMPARE(test::contentOf(target), data);
    // The one entry proves two things: the crashed file is gone, and so is the temporary file of
    // this write.
    QCOMPARE(test::entriesOf(m_dir->path()), QStringList{QStringLiteral("头像.jpg")});
}

void SafeFileWriterTest::setsUsualPermissions() {
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no permission bits");
#else
    // The mask can only be read by setting another one, so it is put back at once. It belongs to
    // the whole process.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QString fresh = path(QStringLiteral("fresh.jpg"));
    QVERIFY(SafeFileWriter().write(fresh, "x").ok);
    // The finished file must have the mode that any newly created file would get: with a mask of
    // 022, 0666 becomes 0644.
    QCOMPARE(modeOf(fresh), mode_t(0666 & ~mask));
#endif
}

void SafeFileWriterTest::continuesShortWrites() {
    QByteArray received;
    SafeFileWriter writer;
    writer.setWriteHookForTesting([&received](const char* data, qint64 size) {
        // Taking at most 999 bytes a call forces the writer to go on from where the last call
        // stopped. If it offers all the rest each time, 10000 bytes need ten calls of 999 and one
        // of 10.
        const qint64 n = std::min<qint64>(size, 999);
        received.append(data, n);
        return n;
    });
    const QByteArray data = sampleBytes(10000);
    QVERIFY(writer.write(path(QStringLiteral("a.jpg")), data).ok);
    QCOMPARE(received, data);
}

void SafeFileWriterTest::numberedName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first is the name itself") << "/a/Kwent.jpg" << 1 << "/a/Kwent.jpg";
    QTest::newRow("before the ending") << "/a/Kwent.jpg" << 2 << "/a/Kwent(2).jpg";
    QTest::newRow("only the last ending") << "/a/x.tar.gz" << 12 << "/a/x.tar(12).gz";
    // The dot in the folder's name is no ending; splitting at the last dot of the whole path would
    // give "/a(3).b/Kwent".
    QTest::newRow("no ending") << "/a.b/Kwent" << 3 << "/a.b/Kwent(3)";
    // A dot that begins the name does not start an ending, so the number goes after the whole
    // name.
    QTest::newRow("leading dot") << "/a/.hidden" << 2 << "/a/.hidden(2)";
    // A backslash separates folders on every platform, since this row runs everywhere. Otherwise
    // the dot in "t.x" would be taken for the start of the ending.
    QTest::newRow("backslashes") << "D:\\t.x\\Kwent" << 2 << "D:\\t.x\\Kwent(2)";
}

void SafeFileWriterTest::numberedName() {
    QFETCH(QString, path);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(SafeFileWriter::numberedName(path, number), expected);
}

void SafeFileWriterTest::takenNameIsKept_data() {
    addPlacementColumn();
    QTest::addColumn<QString>("occupant");
    QTest::addColumn<QString>("expected");
    // Each occupant is tried with each of the three ways, which makes 18 rows, or 9 where the
    // links are dropped. "file and (2)" also fills the second name, so the writer has to go on to
    // (3).
    QStringList occupants = {"file",          "folder",         "link to file",
                             "dangling link", "link to folder", "file and (2)"};
#ifdef Q_OS_WIN
    occupants.removeIf([](const QString& o) { return o.contains("link"); }); // no links there
#endif
    forEachPlacement([&](const char* way, fs::Placement placement) {
        for (const QString& occupant : occupants) {
            QTest::addRow("%s, %s", way, qPrintable(occupant))
                << placement << occupant
                << (occupant == "file and (2)" ? "avatar(3).jpg" : "avatar(2).jpg");
        }
    });
}

// Whatever has the name is neither replaced nor written through; the file
// takes the next free name.
void SafeFileWriterTest::takenNameIsKept() {
    QFETCH(fs::Placement, placement);
    QFETCH(QString, occupant);
    QFETCH(QString, expected);
    const QString target = path(QStringLiteral("avatar.jpg"));
    // The links point into this folder or at the file in it, so anything written through a link
    // would change what is checked here at the end.
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString own = QDir(elsewhere).filePath(QStringLiteral("own.txt"));
    putFile(own, "someone's own file");
    // Matches both "file" and "file and (2)"; the latter gets its second file further down.
    if (occupant.startsWith("file")) {
        putFile(target, "earlier picture");
    } else if (occupant == "folder") {
        QVERIFY(QDir().mkdir(target));
    } else {
        // The last choice, for "dangling link", names a file that is not created, so the link
        // leads nowhere.
        const QString to = occupant == "link to file"     ? own
                           : occupant == "link to folder" ? elsewhere
                                                          : path(QStringLiteral("gone.txt"));
        QVERIFY(QFile::link(to, target));
    }
    if (occupant == "file and (2)") {
        putFile(path(QStringLiteral("avatar(2).jpg")), "second picture");
    }
    const QStringList before = test::entriesOf(m_dir->path());

    SafeFileWriter writer;
    writer.setPlacementForTesting(placement);
    const WriteOutcome outcome = writer.write(target, "new picture");
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    QCOMPARE(outcome.path, path(expected));
    QCOMPARE(test::contentOf(outcome.path), QByteArray("new picture"));
    QStringList after = test::entriesOf(m_dir->path());
    // With the one new name taken out, the listing must equal the one from before. A leftover
    // temporary file or a missing occupant breaks that.
    after.removeOne(expected);
    QCOMPARE(after, before);
    QCOMPARE(test::contentOf(own), QByteArray("someone's own file"));
    QCOMPARE(test::entriesOf(elsewhere), QStringList{QStringLiteral("own.txt")});
    // Writing through the dangling link would have created this file.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("gone.txt"))));
    if (occupant.startsWith("file")) {
        QCOMPARE(test::contentOf(target), QByteArray("earlier picture"));
    } else if (occupant == "folder") {
        QVERIFY(test::entriesOf(target).isEmpty());
    } else {
        // isSymLink() looks at the entry itself, so this holds for a dangling link too.
        QVERIFY(QFileInfo(target).isSymLink());
    }
}

void SafeFileWriterTest::writeOverReplacesWhole_data() {
    QTest::addColumn<QString>("occupant");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("reason"); // empty: replaced
    QTest::newRow("nothing") << "" << false << "";
    QTest::newRow("file") << "file" << false << "";
#ifndef Q_OS_WIN // QFile::link makes a shortcut there, no link
    QTest::newRow("link to file") << "link to file" << false << "";
#endif
    // Messages are compared word for word, here and in the other tables, so a change to the
    // writer's wording has to be made in these rows as well.
    QTest::newRow("folder") << "folder" << false << "无法保存为目标文件（目标是一个文件夹）";
    QTest::newRow("disk full") << "file" << true << "磁盘空间不足";
}

// A name the user chose to replace: the file there is replaced whole, a link itself and not
// what it points to; a folder, or a write that fails, leaves everything as it was.
void SafeFileWriterTest::writeOverReplacesWhole() {
    QFETCH(QString, occupant);
    QFETCH(bool, failing);
    QFETCH(QString, reason);
    const QString target = path(QStringLiteral("头像.png"));
    const QString own = path(QStringLiteral("own.txt"));
    putFile(own, "someone's own file");
    if (occupant == "file") {
        putFile(target, "earlier picture");
    } else if (occupant == "folder") {
        QVERIFY(QDir().mkdir(target));
    } else if (occupant == "link to file") {
        QVERIFY(QFile::link(own, target));
    }
    const QStringList before = test::entriesOf(m_dir->path());
    SafeFileWriter writer;
    if (failing) {
        writer.setWriteHookForTesting(failingSink(100, ENOSPC));
    }
    const WriteOutcome outcome = writer.writeOver(target, sampleBytes(1000));
    // Compared before `ok`, so that an unexpected failure prints its reason.
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(outcome.ok, reason.isEmpty());
    QCOMPARE(test::contentOf(own), QByteArray("someone's own file"));
    if (outcome.ok) {
        QCOMPARE(outcome.path, target);
        QCOMPARE(test::contentOf(target), sampleBytes(1000));
        // The name now belongs to a plain file. Together with the unchanged own.txt this shows
        // that the link was replaced and not followed.
        QVERIFY(!QFileInfo(target).isSymLink());
        QStringList expected = before;
        // Only in this row did the target not exist before, so only here does the listing grow by
        // one name.
        if (occupant.isEmpty()) {
            expected = QStringList{QStringLiteral("own.txt"), QStringLiteral("头像.png")};
        }
        QCOMPARE(test::entriesOf(m_dir->path()), expected);
    } else {
        QCOMPARE(test::entriesOf(m_dir->path()), before);
        if (occupant == "file") {
            QCOMPARE(test::contentOf(target), QByteArray("earlier picture"));
        }
    }
}

void SafeFileWriterTest::racingWritersKeepEveryFile_data() {
    addPlacementColumn();
    forEachPlacement(
        [](const char* way, fs::Placement placement) { QTest::newRow(way) << placement; });
}

// Writers that start together on one name, as two copies of the program
// saving in the same second: every file is kept, each under its own name.
void SafeFileWriterTest::racingWritersKeepEveryFile() {
    QFETCH(fs::Placement, placement);
    constexpr int kWriters = 8;
    constexpr int kRounds = 4;
    const QString target = path(QStringLiteral("Kwent.jpg"));
    SafeFileWriter writer;
    writer.setPlacementForTesting(placement);
    // Given its full size before any thread starts, so that it never moves in memory. Each thread
    // writes only its own slots, n = w * 4 + r (writer 3 in round 2 has slot 14), and so needs no
    // lock.
    std::vector<WriteOutcome> outcomes(kWriters * kRounds);
    std::latch start(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // `w` is copied because the loop goes on changing it. The rest is shared by reference,
        // including the single writer, whose write() therefore runs in eight threads at once.
        writers.emplace_back([&, w] {
            start.arrive_and_wait();
            for (int r = 0; r < kRounds; ++r) {
                const int n = w * kRounds + r;
                outcomes[size_t(n)] = writer.write(target, QByteArray::number(n));
            }
        });
    }
    // All threads are joined before the first check: a failed check returns from the test, and
    // destroying a thread that is still joinable ends the program.
    for (std::thread& t : writers) {
        t.join();
    }
    QSet<QString> names;
    for (int n = 0; n < kWriters * kRounds; ++n) {
        const WriteOutcome& outcome = outcomes[size_t(n)];
        QVERIFY2(outcome.ok, qPrintable(outcome.reason));
        QCOMPARE(test::contentOf(outcome.path), QByteArray::number(n));
        names.insert(QFileInfo(outcome.path).fileName());
    }
    // 32 different names mean that no two writes were told the same one; the listing below then
    // shows that nothing else is in the folder.
    QCOMPARE(names.size(), kWriters * kRounds);
    const QStringList left = test::entriesOf(m_dir->path());
    QCOMPARE(QSet<QString>(left.begin(), left.end()), names);
}

void SafeFileWriterTest::syncsBeforeTheName_data() {
    QTest::addColumn<bool>("replacing");
    addPlacementColumn();
    forEachPlacement(
        [](const char* way, fs::Placement placement) { QTest::newRow(way) << false << placement; });
    // Every row must fill every column, so this one names a placement too.
    QTest::newRow("replacing a file") << true << fs::Placement::Rename;
}

// The bytes are on the disk before the file has its name, and the name is made durable
// once it has it: a power cut leaves the old state or the whole new file.
void SafeFileWriterTest::syncsBeforeTheName() {
    QFETCH(bool, replacing);
    QFETCH(fs::Placement, placement);
    const QString target = path(QStringLiteral("头像.jpg"));
    if (replacing) {
        putFile(target, "earlier picture");
    }
    const QByteArray data = sampleBytes(3000);
    QStringList seen;
    // The hook is static, so it applies to every TempFile in the process. It also holds references
    // to this test's locals, which is why it is cleared right after the write, before any check
    // can return early.
    fs::TempFile::setSyncHookForTesting([&](fs::TempFile::Synced what, const QString& at) {
        const QByteArray named = test::contentOf(target);
        if (what == fs::TempFile::Synced::File) {
#ifdef Q_OS_WIN // a held file shares nothing there: its size is all another may see
            const bool whole = QFileInfo(at).size() == data.size();
#else
            const bool whole = test::contentOf(at) == data;
#endif
            // Each flag prints as 1 or 0. The first says that the temporary file lies in the
            // target's own folder, which matters because a rename cannot cross file systems.
            seen << QStringLiteral("file %1, whole %2, named %3")
                        .arg(QFileInfo(at).dir() == QDir(m_dir->path()))
                        .arg(whole)
                        .arg(named == data);
        } else {
            seen << QStringLiteral("folder %1, named %2")
                        .arg(QDir(at) == QDir(m_dir->path()))
                        .arg(named == data);
        }
    });
    SafeFileWriter writer;
    writer.setPlacementForTesting(placement);
    const WriteOutcome outcome =
        replacing ? writer.writeOver(target, data) : writer.write(target, data);
    fs::TempFile::setSyncHookForTesting({});
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    // Exactly two syncs, in this order; a missing, extra or swapped one changes the list. The
    // outer parentheses keep the macro from splitting its arguments at the comma between the
    // braces.
    QCOMPARE(seen, (QStringList{"file 1, whole 1, named 0", "folder 1, named 1"}));
}

// Temporary files of saves still under way, in another copy of the program, stay: one
// that its writer holds, however old, and one of a writer that takes no hold, just written.
void SafeFileWriterTest::otherWritersFilesStay() {
    fs::TempFile held;
    QVERIFY(!held.create(m_dir->path()).failed());
    // The writing is over, but the hold must last until the file is placed or `held` is destroyed.
    QVERIFY(!held.flushAndClose().failed());
#ifndef Q_OS_WIN // there a held file shares nothing: no one may open it, to age or remove it
    // An hour is far past the age at which an unheld file is removed, so only the hold can keep
    // this one.
    QVERIFY(age(held.path(), 3600));
#endif
    const QString unheld = path(QStringLiteral(".pelomir-00000000000000aa.tmp"));
    putFile(unheld, "partial");
    QVERIFY(age(unheld, 5));

    // Any write cleans up its folder, so this unrelated one is what puts both files at risk.
    QVERIFY(SafeFileWriter().write(path(QStringLiteral("a.jpg")), "x").ok);
    QVERIFY(QFileInfo::exists(held.path()));
    QVERIFY(QFileInfo::exists(unheld));
    QVERIFY(!held.placeAs(path(QStringLiteral("b.jpg"))).failed());
}

void SafeFileWriterTest::removedTemporaryFileIsNamed_data() {
    QTest::addColumn<bool>("replacing");
    addPlacementColumn();
    forEachPlacement(
        [](const char* way, fs::Placement placement) { QTest::newRow(way) << false << placement; });
    QTest::newRow("replacing a file") << true << fs::Placement::Rename;
}

// Another program removes the temporary file while it is written: the message says that,
// not that the folder is missing, and nothing is left under the name. On Windows it cannot.
void SafeFileWriterTest::removedTemporaryFileIsNamed() {
    QFETCH(bool, replacing);
    QFETCH(fs::Placement, placement);
    const QString target = path(QStringLiteral("头像.jpg"));
    if (replacing) {
        putFile(target, "earlier picture");
    }
    SafeFileWriter writer;
    writer.setPlacementForTesting(placement);
    writer.setWriteHookForTesting([this](const char*, qint64 size) {
        for (const QString& name : test::entriesOf(m_dir->path())) {
            if (fs::TempFile::isOurName(name)) {
                QFile::remove(path(name));
            }
        }
        // Claims that all bytes were taken, so the writer goes on and meets the loss only in a
        // later step. That is why the expected message is about saving under the target name and
        // not about writing.
        return size;
    });
    const WriteOutcome outcome =
        replacing ? writer.writeOver(target, "new picture") : writer.write(target, "new picture");
#ifdef Q_OS_WIN // there no other program may remove a file its writer holds
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    QCOMPARE(test::entriesOf(m_dir->path()), QStringList{QStringLiteral("头像.jpg")});
    return;
#endif
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason,
             QStringLiteral("无法保存为目标文件（临时文件被别的程序删掉了，请再试一次）"));
    QCOMPARE(test::entriesOf(m_dir->path()),
             replacing ? QStringList{QStringLiteral("头像.jpg")} : QStringList{});
    if (replacing) {
        QCOMPARE(test::contentOf(target), QByteArray("earlier picture"));
    }
}

void SafeFileWriterTest::rejectsUnusablePath_data() {
    QTest::addColumn<QString>("name"); // relative to the test folder
    QTest::addColumn<QString>("reason");
    // In these rows it is true when the folder itself is at fault, so that another name in it
    // would fail as well, and false when a different name would do.
    QTest::addColumn<bool>("folderUnusable");

    QTest::newRow("missing folder") << "missing/a.jpg"
                                    << "无法创建文件（文件夹不存在）" << true;
    QTest::newRow("folder is a file") << "file.txt/a.jpg"
                                      << "无法创建文件（路径中有一项不是文件夹）" << true;
    // 300 characters are more than the 255 that common file systems allow. The temporary file has
    // a short name and can be created, so the failure comes only when the target name is given,
    // and the message starts differently from the two above.
    QTest::newRow("name too long")
        << QString(300, QLatin1Char('n')) << "无法保存为目标文件（文件名太长）" << false;
}

void SafeFileWriterTest::rejectsUnusablePath() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(bool, folderUnusable);
    putFile(path(QStringLiteral("file.txt")), "file");
    const QStringList before = test::entriesOf(m_dir->path());

    const WriteOutcome outcome = SafeFileWriter().write(path(name), sampleBytes(100));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(outcome.folderUnusable, folderUnusable);
    QCOMPARE(test::entriesOf(m_dir->path()), before);
    QCOMPARE(test::contentOf(path(QStringLiteral("file.txt"))), QByteArray("file"));
}

void SafeFileWriterTest::failedWriteLeavesNothing_data() {
    QTest::addColumn<qint64>("accepted");
    QTest::addColumn<int>("err");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("folderUnusable");

    const QString full = QStringLiteral("磁盘空间不足");
    QTest::newRow("disk full at once") << qint64(0) << ENOSPC << false << full << true;
    // The test writes 10000 bytes, so 5000 accepted is half of them.
    QTest::newRow("disk full half way") << qint64(5000) << ENOSPC << false << full << true;
    QTest::newRow("disk full, name taken") << qint64(5000) << ENOSPC << true << full << true;
#ifdef EDQUOT
    // A used-up quota is reported just like a full disk. Not every platform defines the code.
    QTest::newRow("quota exceeded") << qint64(5000) << EDQUOT << true << full << true;
#endif
    QTest::newRow("device error") << qint64(5000) << EIO << true
                                  << QStringLiteral("写入失败（磁盘读写出错）") << false;
    // A sink that takes nothing and names no error must end the write; trying again would never
    // finish. With no errno to explain, the message has no cause in brackets.
    QTest::newRow("no progress, no errno")
        << qint64(5000) << 0 << true << QStringLiteral("写入失败") << false;
}

void SafeFileWriterTest::failedWriteLeavesNothing() {
    QFETCH(qint64, accepted);
    QFETCH(int, err);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    QFETCH(bool, folderUnusable);
    const QString target = path(QStringLiteral("avatar.jpg"));
    if (existing) {
        putFile(target, "previous picture");
    }
    const QStringList before = test::entriesOf(m_dir->path());

    SafeFileWriter writer;
    writer.setWriteHookForTesting(failingSink(accepted, err));
    const WriteOutcome outcome = writer.write(target, sampleBytes(10000));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(outcome.folderUnusable, folderUnusable);
    QCOMPARE(test::entriesOf(m_dir->path()), before);
    if (existing) {
        QCOMPARE(test::contentOf(target), QByteArray("previous picture"));
    }
}

// A real kernel failure part way through: the file size limit makes the
// first write short and the next one fail with EFBIG.
void SafeFileWriterTest::realWriteErrorLeavesNothing() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no file size limit to set");
#else
    const QString target = path(QStringLiteral("avatar.jpg"));
    putFile(target, "previous picture");

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit small = saved;
    // Only the soft limit is lowered. An ordinary process could not raise the hard one again.
    small.rlim_cur = 4096;
    // By default this signal ends the process. Ignored, it lets write() return EFBIG instead, so
    // this has to come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The limit lets 4096 of the 65536 bytes through. It is lifted straight afterwards, ahead of
    // the checks, since it would also hold for every other file that the test program writes.
    const WriteOutcome outcome = SafeFileWriter().write(target, sampleBytes(64 * 1024));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Put back after the limit, so that the default action is not in force while files are still
    // limited.
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, QStringLiteral("写入失败（文件太大）"));
    QCOMPARE(test::entriesOf(m_dir->path()), QStringList{QStringLiteral("avatar.jpg")});
    QCOMPARE(test::contentOf(target), QByteArray("previous picture"));
#endif
}

void SafeFileWriterTest::lockedFolderTakesNothing() {
#ifdef Q_OS_WIN
    QSKIP("a folder's rights there are not its mode bits");
#else
    // For root the write would succeed, and the checks below would fail for no fault of the
    // writer.
    if (::geteuid() == 0) {
        QSKIP("root ignores permission bits");
    }
    const QString locked = path(QStringLiteral("locked"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
    // The owner may list and enter the folder but not create anything in it.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0500) == 0);

    // The rights come back right after this call and before the checks, because a failed check
    // leaves the test at once and QTemporaryDir could not delete a file from a folder without
    // write permission.
    const WriteOutcome outcome = SafeFileWriter().write(locked + QStringLiteral("/a.jpg"), "x");
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, QStringLiteral("无法创建文件（没有写入权限）"));
    QVERIFY(outcome.folderUnusable);
    QVERIFY(test::entriesOf(locked).isEmpty());
#endif
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(SafeFileWriterTest)
#include "SafeFileWriterTest.moc"
