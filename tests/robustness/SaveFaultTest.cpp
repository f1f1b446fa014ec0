// Saving onto disks that fail for real: a full file system, a read-only one, and a folder that
// already has the name the picture would get. Whatever happens, no part of a picture is left
// behind and the message tells the truth. The mounts need root; elsewhere those tests skip.
#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "features/Messages.h"
#include "features/SaveHandler.h"
#include "support/ModalDriver.h"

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

const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kName = QStringLiteral("Kwent2024年3月5日14时7分9秒.jpg");

// A small tmpfs mounted for one test, detached again when it ends.
class ScopedMount {
public:
    explicit ScopedMount(const QString& at, const char* options = "size=64k")
        : m_at(QFile::encodeName(at)) {
        QDir().mkpath(at);
        m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, options) == 0;
        m_error = m_mounted ? 0 : errno;
    }
    ~ScopedMount() {
        if (m_mounted) {
            ::umount2(m_at.constData(), MNT_DETACH);
        }
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool mounted() const { return m_mounted; }
    QByteArray why() const { return QByteArray("cannot mount a tmpfs: ") + std::strerror(m_error); }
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
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Writes until the file system has no block left.
bool fill(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const QByteArray block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir pictures;
    std::unique_ptr<MainWindow> main = MainWindow::load(mainWindowDescription());

    Fixture() {
        main->runTime().setClock([] { return kMoment; });
        main->saveHandler().setFallbackDirectory(pictures.path());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }
    void runFrom(const QString& folder) {
        main->runTime().setRunDirectory(QDir::toNativeSeparators(folder));
    }
    test::SeenMessage save() {
        test::SeenMessage seen;
        test::acceptNextMessage(&seen);
        main->saveHandler().save();
        return seen;
    }
};

QString savedFile(const QString& folder) {
    return SaveHandler::savedFileName(QDir::toNativeSeparators(folder), kMoment);
}

} // namespace

class SaveFaultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullDiskLeavesNoFile();
    void readOnlyDisk_data();
    void readOnlyDisk();
    void nameTakenByAFolder();
};

void SaveFaultTest::fullDiskLeavesNoFile() {
    Fixture f;
    const QString disk = f.dir.filePath(QStringLiteral("disk"));
    ScopedMount mount(disk);
    if (!mount.mounted()) {
        QSKIP(mount.why().constData());
    }
    const QString filler = QDir(disk).filePath(QStringLiteral("filler"));
    QVERIFY(fill(filler));
    f.runFrom(disk);

    const test::SeenMessage failed = f.save();
    QCOMPARE(failed.title, messages::SaveFailedTitle);
    QCOMPARE(failed.text, messages::saveFailed(savedFile(disk), QStringLiteral("磁盘空间不足")));
    QCOMPARE(entries(disk), QStringList{QStringLiteral("filler")});
    QVERIFY(entries(f.pictures.path()).isEmpty());

    // Once there is room again, the same save writes the whole picture.
    QVERIFY(QFile::remove(filler));
    const test::SeenMessage saved = f.save();
    QCOMPARE(saved.title, messages::SaveTitle);
    QCOMPARE(entries(disk), QStringList{kName});
    QCOMPARE(QImage(savedFile(disk)).size(), QSize(150, 150));
}

void SaveFaultTest::readOnlyDisk_data() {
    QTest::addColumn<bool>("picturesWritable");
    QTest::newRow("pictures folder takes the save") << true;
    QTest::newRow("nowhere to save") << false;
}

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
    QVERIFY(QDir().mkpath(app) && QDir().mkpath(lockedPictures));
    QVERIFY(mount.makeReadOnly());
    f.runFrom(app);
    if (!picturesWritable) {
        f.main->saveHandler().setFallbackDirectory(lockedPictures);
    }

    const test::SeenMessage seen = f.save();
    QVERIFY(entries(app).isEmpty() && entries(lockedPictures).isEmpty());
    if (picturesWritable) {
        QCOMPARE(seen.title, messages::SaveTitle);
        QCOMPARE(seen.text, messages::savedTo(QDir::toNativeSeparators(f.pictures.path())));
        QCOMPARE(entries(f.pictures.path()), QStringList{kName});
        return;
    }
    QCOMPARE(seen.title, messages::SaveFailedTitle);
    QCOMPARE(seen.text,
             messages::saveFailed(savedFile(app), QStringLiteral("无法创建文件（磁盘是只读的）")));
}

void SaveFaultTest::nameTakenByAFolder() {
    Fixture f;
    f.runFrom(f.dir.path());
    QVERIFY(QDir(f.dir.path()).mkdir(kName));
    const test::SeenMessage seen = f.save();
    QCOMPARE(seen.title, messages::SaveFailedTitle);
    QCOMPARE(seen.text,
             messages::saveFailed(savedFile(f.dir.path()), QStringLiteral("目标是一个文件夹")));
    QCOMPARE(entries(f.dir.path()), QStringList{kName});
    QVERIFY(QFileInfo(f.dir.filePath(kName)).isDir());
    QVERIFY(entries(f.dir.filePath(kName)).isEmpty());
    QVERIFY(entries(f.pictures.path()).isEmpty());
}

QTEST_MAIN(SaveFaultTest)
#include "SaveFaultTest.moc"
