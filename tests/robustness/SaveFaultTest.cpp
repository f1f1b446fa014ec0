// Saving onto disks that fail for real: a full file system, a read-only one, and a name that
// something already has. Whatever happens, nothing there is replaced, no part of a picture is
// left behind and the message tells the truth. The mounts need root; elsewhere those tests skip.
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/Messages.h"
#include "features/SaveHandler.h"
#include "platform/skin/SkinWindow.h"
#include "support/SaveWait.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace pelomir;

namespace {

// kName is the name the save gives a picture made at kMoment, so the two must change together.
// Month, day, minute and second carry no leading zero: 14:07:09 on 5 March gives 3月5日14时7分9秒.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kName = QStringLiteral("Kwent2024年3月5日14时7分9秒.jpg");

// A small tmpfs mounted for one test, detached again when it ends.
class ScopedMount {
public:
    // The mount point is created first because mount() needs an existing directory. The default
    // 64k holds at most sixteen blocks of 4096 bytes, so fill() reaches the end after a few
    // writes. A failed mount is only recorded, which lets the test skip with the reason.
    explicit ScopedMount(const QString& at, const char* options = "size=64k")
        : m_at(QFile::encodeName(at)) {
        QDir().mkpath(at);
        m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, options) == 0;
        // errno is read at once, before another call can change it.
        m_error = m_mounted ? 0 : errno;
    }
    ~ScopedMount() {
        // A mount that never happened is not undone. MNT_DETACH takes the file system out of the
        // tree even while a file on it is still open, where a plain unmount would fail as busy and
        // the temporary folder around it could not be removed.
        if (m_mounted) {
            ::umount2(m_at.constData(), MNT_DETACH);
        }
    }
    // A copy would unmount the same path a second time.
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool mounted() const { return m_mounted; }
    QByteArray why() const { return QByteArray("cannot mount a tmpfs: ") + std::strerror(m_error); }
    // Remounting changes the flags of the mount already there and keeps its contents, so whatever
    // a test needs on the disk has to be created before this call.
    bool makeReadOnly() {
        return ::mount("tmpfs", m_at.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
    int m_error = 0;
};

// Everything in a folder, hidden files included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Writes until the file system has no block left.
bool fill(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const QByteArray block(4096, 'f');
    // A short write still counts as progress; the loop ends at the first write that returns
    // nothing or fails. When the open failed it does not run at all, and errno is still the one
    // from open().
    while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // Only running out of space counts as full, not some other write error. The check comes before
    // close(), which may set errno itself.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

using Message = test::ScriptedPrompts::Message;

struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir pictures;
    test::ScriptedPrompts prompts; // made before the window and gone after it
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());

    Fixture() {
        main->setPrompts(&prompts);
        // A fixed clock makes each save aim at the same name, which the tests can then compare or
        // occupy beforehand.
        main->save().setClock([] { return kMoment; });
        // The fallback is a folder of the fixture's own, so a test can list exactly what a
        // diverted save put there.
        main->save().setFallbackDirectory(pictures.path());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }
    void runFrom(const QString& folder) {
        main->save().setRunDirectory(QDir::toNativeSeparators(folder));
    }
    // The one message the save shows; an empty one when it shows none or more.
    Message save() {
        const size_t before = prompts.messages().size();
        test::saveAndWait(main->save());
        return prompts.messages().size() == before + 1 ? prompts.lastMessage() : Message{};
    }
};

// The full path a save at kMoment aims for when the name is free, in native separators as the
// failure messages show it.
QString savedFile(const QString& folder) {
    return SaveHandler::savedFileName(QDir::toNativeSeparators(folder), kMoment);
}

QString shownFolder(const QString& folder) {
    return QDir::toNativeSeparators(folder);
}

} // namespace

// Each test runs once for every row of its _data function and builds a new Fixture each time, so
// no file or message carries over from one row to the next.
class SaveFaultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullDisk_data();
    void fullDisk();
    void readOnlyDisk_data();
    void readOnlyDisk();
    void nameTaken_data();
    void nameTaken();
};

void SaveFaultTest::fullDisk_data() {
    QTest::addColumn<bool>("picturesFull");
    QTest::newRow("pictures folder takes the save") << false;
    QTest::newRow("pictures folder full too") << true;
}

void SaveFaultTest::fullDisk() {
    QFETCH(bool, picturesFull);
    // The fixture is declared before the mounts and so destroyed after them: the disks are
    // detached before the temporary folder that holds their mount points is removed.
    Fixture f;
    const QString disk = f.dir.filePath(QStringLiteral("disk"));
    const QString otherDisk = f.dir.filePath(QStringLiteral("pictures"));
    ScopedMount mount(disk);
    ScopedMount otherMount(otherDisk);
    if (!mount.mounted() || !otherMount.mounted()) {
        QSKIP(mount.why().constData());
    }
    const QString filler = QDir(disk).filePath(QStringLiteral("filler"));
    QVERIFY(fill(filler));
    QVERIFY(fill(QDir(otherDisk).filePath(QStringLiteral("filler"))));
    // Both disks are full in either row; the row only decides whether the fallback is the second
    // disk or the fixture's roomy folder.
    const QString pictures = picturesFull ? otherDisk : f.pictures.path();
    f.main->save().setFallbackDirectory(pictures);
    f.runFrom(disk);

    const Message seen = f.save();
    // The list includes hidden files, so a temporary file left by the failed write would show up
    // here as well.
    QCOMPARE(entries(disk), QStringList{QStringLiteral("filler")});
    const QString full = QStringLiteral("磁盘空间不足");
    if (picturesFull) {
        QCOMPARE(seen.title, messages::SaveFailedTitle);
        QCOMPARE(seen.text,
                 messages::saveFailedTwice(savedFile(disk), full, savedFile(pictures), full));
        QCOMPARE(entries(pictures), QStringList{QStringLiteral("filler")});
    } else {
        QCOMPARE(seen.title, messages::SaveTitle);
        QCOMPARE(seen.text,
                 messages::savedInstead(shownFolder(pictures), kName, shownFolder(disk), full));
        QCOMPARE(entries(pictures), QStringList{kName});
    }

    // Once there is room again, the same save writes the whole picture there.
    QVERIFY(QFile::remove(filler));
    // The name is free on this disk even when the pictures folder already holds a picture called
    // kName, so the file gets no number.
    const Message saved = f.save();
    QCOMPARE(saved.title, messages::SaveTitle);
    QCOMPARE(entries(disk), QStringList{kName});
    QCOMPARE(QImage(savedFile(disk)).size(), QSize(150, 150));
}

void SaveFaultTest::readOnlyDisk_data() {
    QTest::addColumn<bool>("picturesWritable");
    QTest::newRow("pictures folder takes the save") << true;
    QTest::newRow("nowhere to save") << false;
}

// A read-only mount is used because permission bits alone do not stop root, which the mount needs
// anyway. The run folder and the locked pictures folder lie on the same disk, so one remount
// closes both.
void SaveFaultTest::readOnlyDisk() {
    QFETCH(bool, picturesWritable);
    Fixture f;
    const QString disk = f.dir.filePath(QStringLiteral("disk"));
    ScopedMount mount(disk);
    if (!mount.mounted()) {
        QSKIP(mount.why().constData());
    }
    const QString app = QDir(disk).filePath(QStringLiteral("app"));
    const QString lockedPictures = QDir(disk).filePath(QStringLiteral("pictures"));
    // Both folders must exist before the remount, after which nothing can be created on this disk.
    QVERIFY(QDir().mkpath(app) && QDir().mkpath(lockedPictures));
    QVERIFY(mount.makeReadOnly());
    f.runFrom(app);
    if (!picturesWritable) {
        f.main->save().setFallbackDirectory(lockedPictures);
    }

    const Message seen = f.save();
    QVERIFY(entries(app).isEmpty() && entries(lockedPictures).isEmpty());
    const QString readOnly = QStringLiteral("无法创建文件（磁盘是只读的）");
    if (picturesWritable) {
        QCOMPARE(seen.title, messages::SaveTitle);
        QCOMPARE(seen.text, messages::savedInstead(shownFolder(f.pictures.path()), kName,
                                                   shownFolder(app), readOnly));
        QCOMPARE(entries(f.pictures.path()), QStringList{kName});
        return;
    }
    QCOMPARE(seen.title, messages::SaveFailedTitle);
    QCOMPARE(seen.text, messages::saveFailedTwice(savedFile(app), readOnly,
                                                  savedFile(lockedPictures), readOnly));
}

void SaveFaultTest::nameTaken_data() {
    QTest::addColumn<QString>("occupant");
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a file of the user's") << "link";
    // QFile::exists() follows links and returns false for this one, so the row covers a name that
    // looks free and is not.
    QTest::newRow("dangling link") << "dangling link";
}

// Whatever has the coming name is kept as it is, and nothing is written
// through a link: the picture takes the next name, and the message says so.
void SaveFaultTest::nameTaken() {
    QFETCH(QString, occupant);
    Fixture f;
    f.runFrom(f.dir.path());
    const QString taken = f.dir.filePath(kName);
    const QString own = f.pictures.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the user's notes") > 0);
    }
    if (occupant == "folder") {
        QVERIFY(QDir().mkdir(taken));
    } else {
        // The first target lies in the pictures folder and has contents to lose. The second,
        // "gone", is never created, so if it appeared the save would have written through the
        // link.
        const QString to = occupant == "link" ? own : f.dir.filePath(QStringLiteral("gone"));
        QVERIFY(QFile::link(to, taken));
    }
    const QString next = QStringLiteral("Kwent2024年3月5日14时7分9秒(2).jpg");

    const Message seen = f.save();
    QCOMPARE(seen.title, messages::SaveTitle);
    QCOMPARE(seen.text, messages::savedTo(shownFolder(f.dir.path()), next));
    QStringList left = entries(f.dir.path());
    left.sort();
    // The numbered name sorts first because "(" comes before "." in code point order. Two entries
    // also mean that no "gone" was created.
    QCOMPARE(left, (QStringList{next, kName}));
    QCOMPARE(QImage(f.dir.filePath(next)).size(), QSize(150, 150));
    // The fallback was not used: a taken name is settled within the run folder.
    QCOMPARE(entries(f.pictures.path()), QStringList{QStringLiteral("notes.txt")});
    QFile file(own);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's notes"));
    // isSymLink() looks at the link itself, so it holds for the dangling one too; the folder must
    // not have received the picture inside it.
    QVERIFY(occupant == "folder" ? entries(taken).isEmpty() : QFileInfo(taken).isSymLink());
}

QTEST_MAIN(SaveFaultTest)
#include "SaveFaultTest.moc"
