/*
 * Plants files, a link and a folder in a temporary directory, sweeps it once and checks which
 * entries survive; a smaller test checks that a new name is recognised and not repeated. One table
 * drives the sweep test twice: first to create each entry and set its age against a cutoff, then
 * to compare what is left with the row's expected outcome.
 */
#include "platform/os/TempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelomir;

namespace {

void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Sets a file's (or a link's own) time of last change.
bool setTime(const QString& path, qint64 seconds) {
    const timespec then{time_t(seconds), 0};
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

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
};

void TempFileTest::namesAreOurs() {
    const QString name = fs::TempFile::newName();
    QVERIFY2(fs::TempFile::isOurName(name), qPrintable(name));
    QVERIFY(name != fs::TempFile::newName());
}

// What a crash leaves is removed; a save in progress, other names, links
// and other users' files are not.
void TempFileTest::removesOnlyOurStaleFiles() {
    // Each kept row has a single reason to survive: the third is too new, the next three are of
    // the wrong kind, and the last four are old plain files whose names break the pattern.
    const Planted planted[] = {
        {".pelomir-0123456789abcdef.tmp", Kind::File, 1, true},
        {".pelomir-00000000000000ff.tmp", Kind::File, 3600 * 24, true},
        {".pelomir-fedcba9876543210.tmp", Kind::File, -1, false},
        {".pelomir-1111111111111111.tmp", Kind::Link, 60, false},
        {".pelomir-2222222222222222.tmp", Kind::Folder, 60, false},
        {".pelomir-3333333333333333.tmp", Kind::Foreign, 60, false},
        {".pelomir-notes.tmp", Kind::File, 60, false},
        {".pelomir-0123456789ABCDEF.tmp", Kind::File, 60, false},
        {"pelomir-0123456789abcdef.tmp", Kind::File, 60, false},
        {".pelomir-0123456789abcdef.tmp.jpg", Kind::File, 60, false},
    };
    QTemporaryDir dir;
    // Lying a minute back, the cutoff leaves room for a "fresh" time that is still in the past:
    // age -1 gives cutoff + 1, or 59 seconds ago.
    const qint64 cutoff = std::time(nullptr) - 60;
    const QString linked = dir.filePath(QStringLiteral("kept.txt"));
    putFile(linked, "linked");
    QVERIFY(setTime(linked, cutoff - 60));
    const QString folder = dir.filePath(QStringLiteral("saves"));
    QVERIFY(QDir().mkdir(folder));
    for (const Planted& p : planted) {
        const QString at = QDir(folder).filePath(QString::fromLatin1(p.name));
        if (p.kind == Kind::Link) {
            QVERIFY(QFile::link(linked, at));
        } else if (p.kind == Kind::Folder) {
            QVERIFY(QDir().mkdir(at));
        } else {
            putFile(at, "partial");
        }
        // Only root can give a file away; elsewhere that row stays fresh.
        const bool gaveAway =
            p.kind == Kind::Foreign && ::chown(QFile::encodeName(at).constData(), 4242, 4242) == 0;
        const bool ownInstead = p.kind == Kind::Foreign && !gaveAway;
        // The time is set last, since writing the file would reset it.
        QVERIFY(setTime(at, cutoff - (ownInstead ? -1 : p.ageSeconds)));
    }

    fs::TempFile::removeStale(folder, cutoff);
    for (const Planted& p : planted) {
        const QFileInfo info(QDir(folder).filePath(QString::fromLatin1(p.name)));
        // exists() follows links, so isSymLink() is needed to count a link whose target is gone as
        // still present.
        QVERIFY2((info.exists() || info.isSymLink()) != p.removed, p.name);
    }
    // The link's target must keep its six bytes, "linked"; a deleted file would give size 0.
    QCOMPARE(QFile(linked).size(), qint64(6));
}

QTEST_GUILESS_MAIN(TempFileTest)
#include "TempFileTest.moc"
