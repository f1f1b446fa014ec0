// A long session in one process: round after round of download, import, drag and save through
// the real window. Every round must work, and memory must settle: the resident size may grow
// by less than kMaxGrowth (20 MB) from the end of the first tenth of the rounds to the last.
// Under AddressSanitizer the session is 200 rounds instead of 1000 and the quarantine is kept
// small: AddressSanitizer's own records grow by some 20 kB a round (without it: under 1 kB),
// and LeakSanitizer checks for leaks when the process ends.
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/DownloadHandler.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "features/SaveHandler.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/EnvironmentGuard.h"
#include "support/ImportWait.h"
#include "support/LoopbackHttpServer.h"
#include "support/PointerDriver.h"
#include "support/SaveWait.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PELOMIR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELOMIR_SANITIZED 1
#endif
#endif

using namespace pelomir;
using Reply = LoopbackHttpServer::Reply;

#ifdef PELOMIR_SANITIZED
// A small quarantine, so that freed memory is soon reused and the resident size means something.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=8:thread_local_quarantine_size_kb=64";
}
#endif

namespace {

#ifdef PELOMIR_SANITIZED
constexpr int kRounds = 200;
#else
constexpr int kRounds = 1000;
#endif
constexpr qint64 kMaxGrowth = 20LL * 1024 * 1024;
// A fresh server now and then, so that its finished connection threads are joined.
constexpr int kRoundsPerServer = 100;
const QPoint kDownloadButton(228, 140);
const QPoint kGrab(5, 4);       // where the icon is held, from its corner
const QPoint kAvatarBox(8, 48); // the avatar box's corner in the window

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

const QColor kAvatarColours[] = {Qt::red, Qt::darkGreen};

QByteArray avatarPicture(QColor colour) {
    return test::encoded(test::filled({100, 100}, colour));
}

// A folder in memory when there is one: a thousand saves each wait for the disk otherwise.
QString scratchTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString parent = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return parent + QStringLiteral("/pelomir-XXXXXX");
}

struct Session {
    test::EnvironmentGuard env;
    QTemporaryDir dir{scratchTemplate()};
    std::unique_ptr<LoopbackHttpServer> server;
    test::ScriptedPrompts prompts; // made before the window and gone after it
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());
    QList<QByteArray> avatars = {avatarPicture(kAvatarColours[0]),
                                 avatarPicture(kAvatarColours[1])};
    QStringList icons = {test::fixturePath("alpha.png"), test::fixturePath("grid.gif")};
    QStringList failures;

    Session() {
        main->setPrompts(&prompts);
        main->save().setRunDirectory(QDir::toNativeSeparators(dir.path()));
        main->save().setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
        main->controls().number->setText(QStringLiteral("10001"));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }

    void freshServer() {
        server = std::make_unique<LoopbackHttpServer>();
        env.proxyThrough(server->url({}));
    }
    void fail(int round, const QString& what) {
        failures << QStringLiteral("round %1: %2").arg(round).arg(what);
    }
    // The messages shown since the count was taken, as one text.
    QString messagesSince(size_t count) const {
        QStringList texts;
        for (size_t i = count; i < prompts.messages().size(); ++i) {
            texts << prompts.messages()[i].text;
        }
        return texts.join(QStringLiteral(" | "));
    }
    void round(int n);
    void download(int n);
    void drag(int n);
    void save(int n);
};

void Session::round(int n) {
    if (n % kRoundsPerServer == 0) {
        freshServer();
    }
    download(n);
    if (!test::importFile(main->editor().importer(), Layer::Icon, icons[n % 2])) {
        fail(n, QStringLiteral("import refused"));
    }
    drag(n);
    save(n);
}

void Session::download(int n) {
    const QByteArray body = avatars[n % 2];
    server->setHandler([body](const auto&) { return Reply::http(200, body); });
    const size_t shown = prompts.messages().size();
    QSignalSpy done(&main->download(), &DownloadHandler::finished);
    test::PointerDriver(main->window()).click(kDownloadButton);
    const PictureRef& avatar = main->document().picture(Layer::Avatar);
    if ((done.isEmpty() && !done.wait(5000)) || prompts.messages().size() != shown || !avatar ||
        avatar->image().pixelColor(50, 50) != kAvatarColours[n % 2]) {
        fail(n, QStringLiteral("download: ") + messagesSince(shown));
    }
}

// Moves the icon 30 pixels up and left on even rounds, and back on odd ones.
void Session::drag(int n) {
    SkinPicture* icon = main->controls().icon;
    const QPoint from = icon->pos();
    const QPoint by = n % 2 == 0 ? QPoint(-30, -30) : QPoint(30, 30);
    // The move starts with the first step after the press, and is measured from there.
    const QPoint start = from + kGrab + QPoint(1, 0);
    test::PointerDriver pointer(main->window());
    pointer.press(from + kGrab);
    pointer.moveTo(start);
    pointer.glideTo(start + by, 8);
    pointer.release();
    if (icon->pos() != from + by || main->document().iconPos() != from + by - kAvatarBox) {
        fail(n, QStringLiteral("icon not moved"));
    }
}

void Session::save(int n) {
    const size_t shown = prompts.messages().size();
    test::saveAndWait(main->save());
    QTest::qWait(0);
    if (prompts.messages().size() != shown + 1 ||
        prompts.lastMessage().title != messages::SaveTitle) {
        fail(n, QStringLiteral("save: ") + messagesSince(shown));
    }
}

} // namespace

class LongRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thousandRoundsInOneSession();
};

void LongRunTest::thousandRoundsInOneSession() {
    Session s;
    QElapsedTimer clock;
    clock.start();
    qint64 settled = 0;
    qsizetype windows = 0;
    int rounds = 0;
    for (; rounds < kRounds && s.failures.size() < 5; ++rounds) {
        s.round(rounds);
        if (rounds + 1 == kRounds / 10) {
            settled = residentBytes();
            windows = QApplication::topLevelWidgets().size();
        }
    }
    const qint64 growth = residentBytes() - settled;
    qInfo("%d rounds in %lld ms; resident size grew by %lld kB after round %d", rounds,
          clock.elapsed(), growth / 1024, kRounds / 10);
    QVERIFY2(s.failures.isEmpty(), qPrintable(s.failures.join(QStringLiteral("\n"))));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows); // no dialog or box left behind
    // Every save in the one clock second kept its own file, and no temporary one is left.
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(rounds));
    QVERIFY(
        QDir(s.dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY2(settled > 0 && growth < kMaxGrowth, qPrintable(QString::number(growth)));
}

QTEST_MAIN(LongRunTest)
#include "LongRunTest.moc"
