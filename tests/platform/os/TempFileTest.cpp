#include "platform/os/TempFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace pelomir;

namespace {

void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Sets a file's (or a link's own) time of last change.
bool setTime(const QString& path, qint64 seconds) {
#ifdef Q_OS_WIN
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
           file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds),
                            QFileDevice::FileModificationTime);
#else
    const timespec then{time_t(seconds), 0};
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
#endif
}

// Another program's hold on a file, as a writer takes it: an flock() on its own open file;
// on Windows a handle that shares nothing.
class ForeignLock {
public:
#ifdef Q_OS_WIN
    explicit ForeignLock(const QString& path)
        : m_handle(::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, 0,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~ForeignLock() {
        if (held()) {
            ::CloseHandle(m_handle);
        }
    }
    bool held() const {
        return m_handle != INVALID_HANDLE_VALUE;
    }
#else
    explicit ForeignLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)),
          m_held(m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {}
    ~ForeignLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool held() const {
        return m_held;
    }
#endif
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
#ifdef Q_OS_WIN
    HANDLE m_handle;
#else
    int m_fd;
    bool m_held;
#endif
};

enum class Kind { File, Link, Folder, Foreign };

struct Planted {
    const char* name;
    Kind kind;
    int ageSeconds; // before the cutoff when positive
    bool removed;
};

} // namespace

class TempFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAreOurs();
    void removesOnlyOurStaleFiles();
    void heldFilesStayWhateverTheirTime_data();
    void heldFilesStayWhateverTheirTime();
};

void TempFileTest::namesAreOurs() {
    const QString name = fs::TempFile::newName();
    QVERIFY2(fs::TempFile::isOurName(name), qPrintable(name));
    QVERIFY(name != fs::TempFile::newName());
}

// What a crash leaves is removed; a save in progress, other names, links
// and other users' files are not.
void TempFileTest::removesOnlyOurStaleFiles() {
    const Planted planted[] = {
        {".pelomir-0123456789abcdef.tmp", Kind::File, 1, true},
        {".pelomir-00000000000000ff.tmp", Kind::File, 3600 * 24, true},
        {".pelomir-fedcba9876543210.tmp", Kind::File, -1, false},
        {".pelomir-1111111111111111.tmp", Kind::Link, 60, false},
        {".pelomir-2222222222222222.tmp", Kind::Folder, 60, false},
        {".pelomir-3333333333333333.tmp", Kind::Foreign, 60, false},
        {".pelomir-notes.tmp", Kind::File, 60, false},
        {".pelomir-ABCDEF0123456789.tmp", Kind::File, 60, false}, // distinct where case is not
        {"pelomir-0123456789abcdef.tmp", Kind::File, 60, false},
        {".pelomir-0123456789abcdef.tmp.jpg", Kind::File, 60, false},
    };
    QTemporaryDir dir;
    const qint64 cutoff = std::time(nullptr) - 60;
    const QString linked = dir.filePath(QStringLiteral("kept.txt"));
    putFile(linked, "linked");
    QVERIFY(setTime(linked, cutoff - 60));
    const QString folder = dir.filePath(QStringLiteral("saves"));
    QVERIFY(QDir().mkdir(folder));
    for (const Planted& p : planted) {
        const QString at = QDir(folder).filePath(QString::fromLatin1(p.name));
#ifdef Q_OS_WIN
        if (p.kind == Kind::Link) {
            continue; // QFile::link makes a shortcut there, no link
        }
#endif
        if (p.kind == Kind::Link) {
            QVERIFY(QFile::link(linked, at));
        } else if (p.kind == Kind::Folder) {
            QVERIFY(QDir().mkdir(at));
#ifdef Q_OS_WIN
            continue; // a folder is never removed, whatever its age; QFile cannot date it there
#endif
        } else {
            putFile(at, "partial");
        }
        // Only root can give a file away; elsewhere that row stays fresh.
#ifdef Q_OS_WIN
        const bool gaveAway = false;
#else
        const bool gaveAway =
            p.kind == Kind::Foreign && ::chown(QFile::encodeName(at).constData(), 4242, 4242) == 0;
#endif
        const bool ownInstead = p.kind == Kind::Foreign && !gaveAway;
        QVERIFY(setTime(at, cutoff - (ownInstead ? -1 : p.ageSeconds)));
    }

    fs::TempFile::removeStale(folder, cutoff);
    for (const Planted& p : planted) {
#ifdef Q_OS_WIN
        if (p.kind == Kind::Link) {
            continue;
        }
#endif
        const QFileInfo info(QDir(folder).filePath(QString::fromLatin1(p.name)));
        QVERIFY2((info.exists() || info.isSymLink()) != p.removed, p.name);
    }
    QCOMPARE(QFile(linked).size(), qint64(6));
}

void TempFileTest::heldFilesStayWhateverTheirTime_data() {
    QTest::addColumn<QString>("holder"); // "writer", "other program" or "" for none
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<int>("clockAheadSeconds"); // of the clean-up's clock
    QTest::addColumn<bool>("removed");
    const int day = 24 * 3600;
    QTest::newRow("writer's, a slow flush") << "writer" << 70 << 0 << false;
    QTest::newRow("writer's, 5 s old, cleaner allows no age") << "writer" << 5 << 60 << false;
    QTest::newRow("writer's, cleaner's clock two days ahead") << "writer" << 5 << 2 * day << false;
    QTest::newRow("other program's, a day old") << "other program" << day << 0 << false;
    QTest::newRow("abandoned, a day old") << "" << day << 0 << true;
    QTest::newRow("abandoned, clock two days ahead") << "" << 5 << 2 * day << true;
}

// Only a file that no writer holds is abandoned; a held one, however old it looks to
// whichever clock, is a save in progress, and it still gets its name afterwards.
void TempFileTest::heldFilesStayWhateverTheirTime() {
    QFETCH(QString, holder);
    QFETCH(int, ageSeconds);
    QFETCH(int, clockAheadSeconds);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    // A save in progress, its bytes flushed, about to be named.
    fs::TempFile writer;
    QVERIFY(!writer.create(dir.path()).failed());
    qint64 written = 0;
    QVERIFY(!writer.write("partial", 7, written).failed());
    QVERIFY(!writer.flushAndClose().failed());
    // Or a file of ours that its writer left, to nobody or to another program's lock.
    const QString left = dir.filePath(fs::TempFile::newName());
    putFile(left, "partial");
    const QString subject = holder == "writer" ? writer.path() : left;
#ifdef Q_OS_WIN
    if (holder != "writer") // a held file shares nothing there: no one may open it
#endif
        QVERIFY(setTime(subject, std::time(nullptr) - ageSeconds));
    std::optional<ForeignLock> lock;
    if (holder == "other program") {
        lock.emplace(left);
        QVERIFY(lock->held());
    }

    fs::TempFile::removeStale(dir.path(), std::time(nullptr) + clockAheadSeconds - 60);
    QCOMPARE(QFileInfo::exists(subject), !removed);
    const QString target = dir.filePath(QStringLiteral("a.jpg"));
    QVERIFY(!writer.placeAs(target).failed());
    QCOMPARE(QFile(target).size(), qint64(7));
}

QTEST_GUILESS_MAIN(TempFileTest)
#include "TempFileTest.moc"
