#include "platform/os/ProgramLog.h"

#include "platform/os/LogCategories.h"
#include "platform/os/LogFile.h"
#include "platform/os/StateFolder.h"
#include "support/EnvironmentGuard.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

namespace {

Q_LOGGING_CATEGORY(qtLike, "qt.example", QtWarningMsg)

QStringList linesOf(const QString& path) {
    return QString::fromUtf8(test::contentOf(path)).split(u'\n', Qt::SkipEmptyParts);
}

#ifdef Q_OS_WIN
// Where Windows keeps a program's own files for the user: %LOCALAPPDATA%\Pelomir.
QString windowsStateFolder() {
    return QDir::toNativeSeparators(qEnvironmentVariable("LOCALAPPDATA") + "/Pelomir");
}
#endif

QStringList g_passedOn; // what reached the handler installed before the log

void passedOn(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_passedOn.append(text);
}

} // namespace

// The log file stays within its limit over two files, and the log keeps what it is for:
// the program's warnings, never a password, Qt's own messages left to the handler before it.
class ProgramLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { removeLog(); }

    // 30 lines of 100 bytes into files of 1000: each file holds the newest lines that fit,
    // "pelomir.log.1" the ones before them, and the oldest are gone.
    void fileRotatesAtItsLimit() {
        QTemporaryDir dir;
        LogFile log(dir.filePath("logs/pelomir.log"), 1000);
        for (int i = 0; i < 30; ++i) {
            QVERIFY(log.append(QByteArray::number(i).rightJustified(99, '.')));
        }
        const QStringList now = linesOf(log.path());
        const QStringList before = linesOf(log.previousPath());
        QCOMPARE(now.size(), 10);
        QCOMPARE(before.size(), 10);
        QVERIFY(now.constLast().endsWith(".29"));
        QVERIFY(now.constFirst().endsWith(".20"));
        QVERIFY(before.constFirst().endsWith(".10"));
        QVERIFY(QFileInfo(log.path()).size() <= 1000);
        QCOMPARE(test::entriesOf(dir.filePath("logs")),
                 (QStringList{"pelomir.log", "pelomir.log.1"}));
    }

    // A folder that cannot be made loses the line and nothing else.
    void unwritableFolderLosesTheLine() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("state"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogFile log(dir.filePath("state/pelomir/pelomir.log"));
        QVERIFY(!log.append("lost"));
        installLog({dir.filePath("state/pelomir"), false});
        qCWarning(logSave) << "still going";
        QCOMPARE(recentLogLines(5).size(), 1);
        QVERIFY(recentLogLines(5).constFirst().endsWith("pelomir.save: still going"));
    }

    void secretsAreCutOut_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        QTest::newRow("proxy address") << "proxy http://anna:s3cret@10.0.0.1:3128 refused"
                                       << "proxy http://10.0.0.1:3128 refused";
        QTest::newRow("an @ in the password") << "http_proxy=http://anna:p@ss@proxy/x"
                                              << "http_proxy=http://proxy/x";
        QTest::newRow("an = in the password") << "https://anna:a=b@proxy:443"
                                              << "https://proxy:443";
        QTest::newRow("no scheme") << "all_proxy=anna:s3cret@proxy:1080"
                                   << "all_proxy=proxy:1080";
        QTest::newRow("header") << "sent Proxy-Authorization: Basic YW5uYTpzM2NyZXQ="
                                << "sent Proxy-Authorization: …";
        QTest::newRow("a path with an @ stays") << "/home/anna/pic@2x.png not a picture"
                                                << "/home/anna/pic@2x.png not a picture";
        QTest::newRow("plain address stays") << "GET http://q.qlogo.cn/headimg_dl?spec=100"
                                             << "GET http://q.qlogo.cn/headimg_dl?spec=100";
    }
    void secretsAreCutOut() {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        QCOMPARE(withoutSecrets(line), logged);
    }

    // Warnings and errors of the program's categories reach the file, on one line each and
    // without secrets; its debug lines do not, verbose or not; verbose, the console gets
    // them all, and Qt's own messages go on as before.
    void warningsGoToTheFile() {
        QTemporaryDir dir;
        g_passedOn.clear();
        const QtMessageHandler before = qInstallMessageHandler(passedOn);
        installLog({dir.path(), false});
        qCWarning(logHttp) << "GET failed through http://anna:s3cret@proxy:3128";
        qCCritical(logImaging) << "two\nlines";
        qCDebug(logHttp) << "chatter";
        qCWarning(qtLike) << "from Qt";
        // A file of our own: tmpfile() writes to the drive's root on Windows.
        std::FILE* console =
            std::fopen(QFile::encodeName(dir.filePath("console.txt")).constData(), "w+b");
        QVERIFY(console);
        installLog({dir.path(), true, console}); // verbose: debug lines go to the console alone
        qCDebug(logHttp) << "verbose chatter";
        qCWarning(logSave) << "written to anna:s3cret@proxy";
        qCWarning(qtLike) << "from Qt, verbose";
        removeLog();
        qInstallMessageHandler(before);
        std::rewind(console);
        char buffer[4096] = {};
        const QString printed = QString::fromLocal8Bit(
            buffer, qsizetype(std::fread(buffer, 1, sizeof buffer - 1, console)));
        std::fclose(console);
        const QStringList consoleLines = printed.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(consoleLines.size(), 2);
        QVERIFY2(consoleLines[0].endsWith(" debug pelomir.http: verbose chatter"),
                 qPrintable(printed));
        QVERIFY2(consoleLines[1].endsWith(" warning pelomir.save: written to proxy"),
                 qPrintable(printed));
        qInstallMessageHandler(before);
        const QStringList lines = linesOf(QDir(dir.path()).filePath("pelomir.log"));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains(" warning pelomir.http: GET failed through http://proxy:3128"),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(" error pelomir.imaging: two / lines"), qPrintable(lines[1]));
        QVERIFY(!test::contentOf(QDir(dir.path()).filePath("pelomir.log")).contains("s3cret"));
        QVERIFY2(lines[2].endsWith(" warning pelomir.save: written to proxy"),
                 qPrintable(lines[2]));
        QCOMPARE(g_passedOn, (QStringList{"from Qt", "from Qt, verbose"}));
    }

    // XDG_STATE_HOME as the XDG folders go: a relative one counts as unset.
    void stateFolderFollowsXdg_data() {
        QTest::addColumn<QByteArray>("xdg"); // empty: unset
        QTest::addColumn<QString>("folder");
        const QString fallback = QDir::homePath() + "/.local/state/pelomir";
        QTest::newRow("set") << QByteArray("/var/tmp/st/") << QString("/var/tmp/st/pelomir");
        QTest::newRow("relative") << QByteArray("st") << fallback;
        QTest::newRow("unset") << QByteArray() << fallback;
    }
    void stateFolderFollowsXdg() {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, folder);
        test::EnvironmentGuard env;
        xdg.isEmpty() ? env.unset("XDG_STATE_HOME") : env.set("XDG_STATE_HOME", xdg);
#ifdef Q_OS_WIN
        folder = windowsStateFolder(); // whatever XDG_STATE_HOME says
#endif
        QCOMPARE(stateFolder(), folder);
    }

    // --verbose is the log's: taken out of the arguments, the rest kept in order; the file
    // goes to $XDG_STATE_HOME/pelomir (on Windows to %LOCALAPPDATA%\Pelomir, whatever
    // XDG_STATE_HOME says).
    void verboseIsTakenFromTheArguments() {
        QTemporaryDir dir;
        test::EnvironmentGuard env;
        env.set("XDG_STATE_HOME", dir.path().toUtf8());
        char program[] = "pelomir", verbose[] = "--verbose", other[] = "--other";
        char* argv[] = {program, verbose, other, nullptr};
        int argc = 3;
        startProgramLog(argc, argv);
        QCOMPARE(argc, 2);
        QCOMPARE(QByteArray(argv[1]), QByteArray("--other"));
        QVERIFY(argv[2] == nullptr);
        QVERIFY(logHttp().isDebugEnabled());
#ifdef Q_OS_WIN
        const QString folder = windowsStateFolder();
#else
        const QString folder = dir.filePath("pelomir");
#endif
        QCOMPARE(logFilePath(), QDir::toNativeSeparators(folder + "/pelomir.log"));
        removeLog();
        QVERIFY(!logHttp().isDebugEnabled());
    }
};

QTEST_GUILESS_MAIN(ProgramLogTest)
#include "ProgramLogTest.moc"
