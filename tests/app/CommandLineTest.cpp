/*
 * Starts the built program as a separate process, without a display, and checks its exit status,
 * its output and the files it leaves. runPelomir() sets up the environment, feeds the input and
 * gathers the result; avatars asked for by number come from a local server reached through
 * http_proxy. The tests hold the program to three statuses: 0 when all went well, 1 when some of
 * the work failed, 2 when the arguments were wrong and nothing was written. Two tests also render
 * the expected picture themselves and compare the files byte for byte.
 */
#include "app/CommandDesign.h"
#include "features/DesignContent.h"
#include "features/DesignFile.h"
#include "features/ExportPicture.h"
#include "features/ImportHandler.h"
#include "support/AvatarServer.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

namespace {

struct Ran {
    // Stays -1 when the program did not start, ran out of time or crashed; no test expects that
    // value, so each such case fails.
    int status = -1;
    QString out;
    QString err;
};

// The text the program wrote, its lines ended by \n: Windows ends them with \r\n.
QString textOf(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
#ifdef Q_OS_WIN
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return text;
}

// The built program, headless as a script runs it: no display, no platform chosen; started in
// folder, when one is given.
Ran runPelomir(const QStringList& arguments, const QByteArray& input = {},
               const QByteArray& proxy = {}, const QString& lang = QStringLiteral("C.UTF-8"),
               const QString& folder = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL, LC_MESSAGES and LANGUAGE would win over the LANG set below, and no_proxy could send
    // requests past the test server. With no display named, a program that needed one would fail.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL",
                             "LC_MESSAGES", "LANGUAGE", "no_proxy", "NO_PROXY"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("LANG"), lang);
    // Set even when empty, so that a proxy from the surrounding environment never gets through.
    env.insert(QStringLiteral("http_proxy"), QString::fromLatin1(proxy));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PELOMIR_BINARY), arguments);
    if (!process.waitForStarted()) {
        return {};
    }
    process.write(input);
    // Ends the input; with --numbers - the program would otherwise wait for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        // The kill is waited for, so that the process is gone before its QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    // After a crash the exit code means nothing, so -1 is given instead.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            textOf(process.readAllStandardOutput()), textOf(process.readAllStandardError())};
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchWritesAllButTheFailing();
    void batchNeverReplaces();
    void badUsage_data();
    void badUsage();
    void exportIsTheRenderersPicture();
    void exportOfANumber();
    void designPlacesEverything();
    void helpInTheUsersLanguage();
};

// 20 numbers, 2 failing: 18 files, the 2 named with their causes, exit 1.
void CommandLineTest::batchWritesAllButTheFailing() {
    test::AvatarServer server(20);
    QTemporaryDir folder;
    QStringList numbers;
    for (int i = 0; i < 18; ++i) {
        numbers << QString::number(30001 + i);
    }
    // The failing ones go in the middle, at the sixth and thirteenth place, so that good numbers
    // after them show the run going on.
    numbers.insert(5, "40401");
    numbers.insert(12, "50001");
    // The lone dash reads the numbers from standard input; zh_CN is chosen because the messages
    // checked below are Chinese.
    const Ran ran =
        runPelomir({"batch", "--numbers", "-", "--sticker", "crown", "-o", folder.filePath("out")},
                   numbers.join("\n").toUtf8(), server.proxy(), QStringLiteral("zh_CN.UTF-8"));
    QCOMPARE(ran.status, 1);
    QCOMPARE(test::entriesOf(folder.filePath("out")).size(), 18);
    QCOMPARE(QImage(folder.filePath("out/30018.png")).size(), QSize(640, 640));
    QVERIFY2(ran.err.contains(QString::fromUtf8("40401 失败：头像服务器返回了错误：HTTP 404")),
             qPrintable(ran.err));
    QVERIFY(ran.err.contains(QString::fromUtf8("50001 失败：头像服务器返回了错误：HTTP 500")));
    QVERIFY(ran.err.contains(QString::fromUtf8("写入了 18 张头像，2 个失败")));
    // Not a terminal: a plain line for each number.
    QVERIFY(ran.err.contains(QString::fromUtf8("30007 已写入 ") +
                             QDir::toNativeSeparators(folder.filePath("out/30007.png"))));
    // textOf() has already turned Windows line ends into \n, so a \r left here would come from a
    // line rewritten in place.
    QVERIFY(!ran.err.contains(QLatin1Char('\r')));
    // Without --jobs no more than four requests may be open together.
    QVERIFY(server.mostAtOnce() <= 4);
}

void CommandLineTest::batchNeverReplaces() {
    test::AvatarServer server;
    QTemporaryDir folder;
    QFile list(folder.filePath("numbers.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Commas, spaces and line ends all separate; 30001 stands twice but gives one file a run.
    list.write("30001, 30002 30001\nnope\n");
    list.close();
    const QStringList arguments{"batch", "--numbers", list.fileName(),       "--size",
                                "150",   "-o",        folder.filePath("out")};
    const Ran first = runPelomir(arguments, {}, server.proxy());
    QCOMPARE(first.status, 1); // an entry was no number
    QVERIFY(first.err.contains("nope"));
    const QByteArray before = test::contentOf(folder.filePath("out/30001.jpg"));
    QCOMPARE(QImage::fromData(before).size(), QSize(150, 150));
    const Ran second = runPelomir(arguments, {}, server.proxy());
    QCOMPARE(second.status, 1);
    QCOMPARE(test::contentOf(folder.filePath("out/30001.jpg")), before);
    // The second run puts its files beside the first's under a (2): two numbers, two runs, four
    // files.
    QCOMPARE(test::entriesOf(folder.filePath("out")),
             (QStringList{"30001(2).jpg", "30001.jpg", "30002(2).jpg", "30002.jpg"}));
}

void CommandLineTest::badUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    // Text that standard error must contain: the option or value at fault.
    QTest::addColumn<QString>("said");
    // A real picture, so that a row fails for its arguments and not for an unreadable avatar.
    const QString picture = test::fixturePath("grid.png");
    QTest::newRow("no avatar") << QStringList{"export", "-o", "x.png"} << "--avatar";
    QTest::newRow("both avatars") << QStringList{"export", "--number", "10001", "--avatar",
                                                 picture,  "-o",       "x.png"}
                                  << "--number";
    QTest::newRow("no output") << QStringList{"export", "--avatar", picture} << "-o";
    // Other tests export at 150, 640 and 1024; 300 lies between and is refused, not rounded.
    QTest::newRow("odd size") << QStringList{"export", "--avatar", picture, "--size",
                                             "300",    "-o",       "x.png"}
                              << "300";
    QTest::newRow("no value") << QStringList{"export", "--avatar", picture, "-o"} << "-o";
    QTest::newRow("unknown option")
        << QStringList{"batch", "--numbers", "-", "--frob", "-o", "d"} << "--frob";
    QTest::newRow("too many jobs")
        << QStringList{"batch", "--numbers", "-", "--jobs", "9", "-o", "d"} << "9";
    QTest::newRow("export takes no list")
        << QStringList{"export", "--numbers", "-", "-o", "x.png"} << "--numbers";
    QTest::newRow("unknown ending")
        << QStringList{"export", "--avatar", picture, "-o", "x.bmp"} << "x.bmp";
}

void CommandLineTest::badUsage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir folder;
    // The rows name relative outputs such as x.png, which would land in this folder; it must stay
    // empty.
    const Ran ran = runPelomir(arguments, {}, {}, QStringLiteral("C.UTF-8"), folder.path());
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
    QVERIFY(test::entriesOf(folder.path()).isEmpty());
}

// The file is the one renderer's export of the document the options describe, byte for byte.
void CommandLineTest::exportIsTheRenderersPicture() {
    QTemporaryDir folder;
    const QString picture = test::fixturePath("grid.png");
    // A sticker can be named by its Chinese name or by its id, so both are used.
    const Ran ran = runPelomir({"export", "--avatar", picture, "--sticker",
                                QString::fromUtf8("新春边框"), "--sticker", "crown", "--text", "Hi",
                                "--size", "1024", "--round", "-o", folder.filePath("me.png")});
    QCOMPARE(ran.status, 0);
    const QByteArray written = test::contentOf(folder.filePath("me.png"));
    const QImage image = QImage::fromData(written);
    QCOMPARE(image.size(), QSize(1024, 1024));
    // Near the corner, outside the circle that --round keeps.
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);

    const std::unique_ptr<AvatarDocument> document = CommandDesign::empty();
    QString problem;
    const PictureRef avatar = readPictureFile(picture, &problem).picture;
    QVERIFY(avatar);
    document->setPicture(Layer::Avatar, avatar);
    // The framing has to be the one the program picks for a new avatar; with another the bytes
    // would differ.
    document->setFraming(Framing::arrivalFor(avatar->image().size()));
    QVERIFY(CommandDesign::addLayers(*document, {QString::fromUtf8("新春边框"), "crown"}, {"Hi"},
                                     &problem));
    // The text is held as a sticker too: two stickers and one text make three.
    QCOMPARE(document->stickers().size(), size_t(3));
    QVERIFY(written == encodeExport(exportImage(*document, 1024, true), ExportFormat::Png));
}

// A design saved in the window, exported from the command line: the same picture as the
// window's export of it; given another avatar, that one under the design's framing and layers.
void CommandLineTest::designPlacesEverything() {
    QTemporaryDir folder;
    const std::unique_ptr<AvatarDocument> document = CommandDesign::empty();
    QString problem;
    const PictureRef avatar = readPictureFile(test::fixturePath("grid.png"), &problem).picture;
    QVERIFY(avatar);
    document->setPicture(Layer::Avatar, avatar);
    // Set by hand and not taken from arrivalFor(), so that a framing lost in the design file would
    // change the picture.
    document->setFraming({true, 2.0, {0.4, 0.6}});
    QVERIFY(CommandDesign::addLayers(*document, {"crown"}, {"Hi"}, &problem));
    const QString design = folder.filePath("group.pelomir");
    QVERIFY(test::writeFile(design,
                            DesignFile::write(DesignContent::of(*document), document->boxSize())));

    const Ran alone = runPelomir({"export", "--design", design, "-o", folder.filePath("a.png")});
    QCOMPARE(alone.status, 0);
    QVERIFY(test::contentOf(folder.filePath("a.png")) ==
            encodeExport(exportImage(*document, 640, false), ExportFormat::Png));

    const QString other = test::fixturePath("alpha.png");
    const Ran given = runPelomir(
        {"export", "--avatar", other, "--design", design, "-o", folder.filePath("b.png")});
    QCOMPARE(given.status, 0);
    document->setPicture(Layer::Avatar, readPictureFile(other, &problem).picture);
    // Set again after the new picture, so that the expected picture has the design's framing
    // whatever setPicture() does to it.
    document->setFraming({true, 2.0, {0.4, 0.6}});
    QVERIFY(test::contentOf(folder.filePath("b.png")) ==
            encodeExport(exportImage(*document, 640, false), ExportFormat::Png));

    // Begins with the two letters of a zip file but holds none. The arguments are right, so the
    // status is 1 and not 2.
    QVERIFY(test::writeFile(folder.filePath("bad.pelomir"), "PK not a zip"));
    const Ran bad = runPelomir(
        {"export", "--design", folder.filePath("bad.pelomir"), "-o", folder.filePath("c.png")});
    QCOMPARE(bad.status, 1);
    QVERIFY(!QFileInfo::exists(folder.filePath("c.png")));
}

void CommandLineTest::exportOfANumber() {
    test::AvatarServer server;
    QTemporaryDir folder;
    // Full-width digits are taken as plain ones: the colour checked below is the one served for
    // 30001.
    const Ran large = runPelomir(
        {"export", "--number", QString::fromUtf8("３０００１"), "-o", folder.filePath("a.jpg")}, {},
        server.proxy());
    QCOMPARE(large.status, 0);
    const QImage image(folder.filePath("a.jpg"));
    QCOMPARE(image.size(), QSize(640, 640));
    const QColor served = test::AvatarServer::colourOf("30001");
    // JPEG is lossy, so the red may be off by up to 5.
    QVERIFY(qAbs(image.pixelColor(320, 320).red() - served.red()) < 6);
    const Ran small = runPelomir({"export", "--number", "64001", "-o", folder.filePath("b.png")},
                                 {}, server.proxy());
    QCOMPARE(small.status, 0);
    // A small avatar is still exported with status 0; standard error only tells its size.
    QVERIFY2(small.err.contains("100 x 100"), qPrintable(small.err));
    const Ran missing = runPelomir({"export", "--number", "40401", "-o", folder.filePath("c.png")},
                                   {}, server.proxy());
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains("HTTP 404"));
    QVERIFY(!QFile::exists(folder.filePath("c.png")));
}

void CommandLineTest::helpInTheUsersLanguage() {
#ifdef Q_OS_WIN
    // Windows takes the language from the user's settings, whatever LANG says.
    const bool inChinese = QLocale::system().language() == QLocale::Chinese;
#else
    // runPelomir() sets LANG to C.UTF-8 when not told otherwise, which gives English.
    const bool inChinese = false;
#endif
    const Ran english = runPelomir({"--help"});
    QCOMPARE(english.status, 0);
    QVERIFY(english.out.startsWith(inChinese ? QString::fromUtf8("用法：") : "Usage:"));
    QVERIFY(english.out.contains(inChinese ? QString::fromUtf8("pelomir batch --numbers 文件|-")
                                           : "pelomir batch --numbers FILE|-"));
#ifndef Q_OS_WIN
    const Ran chinese = runPelomir({"--help"}, {}, {}, QStringLiteral("zh_CN.UTF-8"));
    QVERIFY(chinese.out.startsWith(QString::fromUtf8("用法：")));
#endif
    const Ran stickers = runPelomir({"--list-stickers"});
    QCOMPARE(stickers.status, 0);
    // Name, tab, id: one line for each sticker, 16 in all. The name is Chinese even where the help
    // is English.
    QVERIFY(stickers.out.contains(QString::fromUtf8("新春边框\tfestive-frame\n")));
    QCOMPARE(stickers.out.count(QLatin1Char('\n')), 16);
}

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
