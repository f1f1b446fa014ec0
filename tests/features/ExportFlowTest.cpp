#include "GestureScene.h"
#include "features/AvatarDocument.h"
#include "features/BackgroundWork.h"
#include "features/DownloadHandler.h"
#include "features/ExportHandler.h"
#include "features/Messages.h"
#include "support/EnvironmentGuard.h"
#include "support/ExportWait.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace pelomir;
using Reply = LoopbackHttpServer::Reply;

namespace {

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QByteArray png(QSize size, QColor colour) {
    return test::encoded(filled(size, colour));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The export of a document, with the avatar host behind a loopback proxy; a downloaded
// avatar's large picture comes from `large`, after `meanwhile` has run (another program at
// work between the save dialog and the writing).
struct Fixture {
    test::EnvironmentGuard env;
    QTemporaryDir dir;
    LoopbackHttpServer server;
    test::ScriptedPrompts prompts;
    AvatarDocument document{{150, 150}, {90, 90, 60, 60}};
    DownloadHandler download{prompts};
    ExportHandler exporter{document, prompts, download};
    QByteArray large = png({640, 640}, Qt::green);
    std::function<void()> meanwhile;

    Fixture() {
        env.proxyThrough(server.url({}));
        server.setHandler([this](const LoopbackHttpServer::Request&) {
            if (meanwhile) {
                meanwhile();
            }
            return Reply::http(200, large);
        });
        exporter.setPicturesFolder(dir.path());
        document.setPicture(Layer::Avatar, holdImage(filled({700, 700}, Qt::red)));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void setDownloadedAvatar() {
        document.setPicture(Layer::Avatar, holdPicture(png({100, 100}, Qt::blue), "10001").picture);
    }
    bool run() { return test::exportAndWait(exporter); }
    bool exportTo(const QStringList& names, ExportChoice choice = {}) {
        prompts.chooseExport(choice);
        for (const QString& name : names) {
            prompts.chooseSaveFile(path(name));
        }
        return run();
    }
};

} // namespace

class ExportFlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An ending that is not written says so and opens the save dialog again, in that folder
    // with the name made a PNG's; cancelling it then writes nothing.
    void unknownEndingAsksAgain_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("thenCancelled");
        QTest::newRow("tiff") << "a.tiff" << false;
        QTest::newRow("bmp") << "a.BMP" << false;
        QTest::newRow("bmp, then cancelled") << "a.bmp" << true;
    }
    void unknownEndingAsksAgain() {
        QFETCH(QString, typed);
        QFETCH(bool, thenCancelled);
        Fixture f;
        QStringList names{typed};
        if (!thenCancelled) {
            names << "a.png";
        }
        QCOMPARE(f.exportTo(names), !thenCancelled);
        const auto& asked = f.prompts.saveRequests();
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[1].directory, f.dir.path());
        QCOMPARE(asked[1].fileName, QStringLiteral("a.png"));
        const test::ScriptedPrompts::Message first = f.prompts.messages().front();
        QCOMPARE(first.text, messages::exportFormatUnknown(f.path(typed)));
        QCOMPARE(first.title, messages::ExportTitle);
        const QStringList expected = thenCancelled ? QStringList{} : QStringList{"a.png"};
        QCOMPARE(test::entriesOf(f.dir.path()), expected);
    }

    // Only the file the save dialog asked about is replaced, and only while it is that file;
    // a name that another program took in the meantime is left alone, the picture goes
    // under a new name, and the user hears so.
    void replacesOnlyWhatWasAsked_data() {
        QTest::addColumn<bool>("there");   // when the dialog closed
        QTest::addColumn<QString>("then"); // what another program does before the writing
        QTest::addColumn<QString>("written");
        QTest::newRow("asked, unchanged") << true << ""
                                          << "mine.png";
        QTest::newRow("asked, rewritten meanwhile") << true << "rewrite"
                                                    << "mine(2).png";
        QTest::newRow("asked, removed meanwhile") << true << "remove"
                                                  << "mine.png";
        QTest::newRow("new name, taken meanwhile") << false << "rewrite"
                                                   << "mine(2).png";
    }
    void replacesOnlyWhatWasAsked() {
        QFETCH(bool, there);
        QFETCH(QString, then);
        QFETCH(QString, written);
        Fixture f;
        const QString mine = f.path("mine.png");
        QVERIFY(!there || writeFile(mine, "an older picture"));
        f.setDownloadedAvatar(); // the large download is the meanwhile
        f.meanwhile = [&] {
            if (then == "rewrite") {
                QFile::remove(mine);
                writeFile(mine, "the other program's picture");
            } else if (then == "remove") {
                QFile::remove(mine);
            }
        };
        QVERIFY(f.exportTo({"mine.png"}));
        QCOMPARE(QImage(f.path(written)).size(), QSize(640, 640));
        const bool kept = written != "mine.png";
        if (kept) {
            QCOMPARE(test::contentOf(mine), QByteArray("the other program's picture"));
        }
        const QStringList expected =
            kept ? QStringList({"mine(2).png", "mine.png"}) : QStringList{"mine.png"};
        QCOMPARE(test::entriesOf(f.dir.path()), expected);
        const QString told = f.prompts.lastMessage().text;
        QCOMPARE(told.contains(messages::nameTakenMeanwhile("mine.png")), kept);
        QCOMPARE(f.prompts.lastMessage().title, messages::ExportedTitle);
    }

    // The large picture of a downloaded avatar is drawn under the same stickers as the screen.
    void largeAvatarKeepsTheStickers() {
        Fixture f;
        f.setDownloadedAvatar();
        Sticker sticker;
        sticker.picture = holdImage(filled({60, 60}, Qt::yellow));
        sticker.place = f.document.newStickerPlace({60, 60});
        sticker.id = 1;
        f.document.setStickers({sticker});
        QVERIFY(f.exportTo({"stickers.png"}));
        const QImage out(f.path("stickers.png"));
        QCOMPARE(out.size(), QSize(640, 640));
        QCOMPARE(out.pixelColor(320, 320), QColor(Qt::yellow)); // the sticker, centred
        QCOMPARE(out.pixelColor(20, 20), QColor(Qt::green));    // the large avatar around it
    }

    // Two exports to one new name, as from two copies of the program: both pictures stay.
    void twoExportsToOneNewName() {
        Fixture f;
        test::ScriptedPrompts otherPrompts;
        AvatarDocument otherDocument{{150, 150}, {90, 90, 60, 60}};
        otherDocument.setPicture(Layer::Avatar, holdImage(filled({700, 700}, Qt::red)));
        DownloadHandler otherDownload{otherPrompts};
        ExportHandler other{otherDocument, otherPrompts, otherDownload};
        f.setDownloadedAvatar();
        const QString name = f.path("same.png");
        f.meanwhile = [&] { // the other copy, asked after this one, writes first
            otherPrompts.chooseExport(ExportChoice{});
            otherPrompts.chooseSaveFile(name);
            QMetaObject::invokeMethod(&other, &ExportHandler::exportAvatar,
                                      Qt::BlockingQueuedConnection);
            // Its file is written on a worker: wait for it to be in place.
            const QDeadlineTimer until(20000);
            while (!QFileInfo::exists(name) && !until.hasExpired()) {
                QThread::msleep(5);
            }
        };
        QVERIFY(f.exportTo({"same.png"}));
        QTRY_VERIFY(!other.busy());
        QCOMPARE(test::entriesOf(f.dir.path()), QStringList({"same(2).png", "same.png"}));
        QCOMPARE(QImage(name).pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(QImage(f.path("same(2).png")).pixelColor(5, 5), QColor(Qt::green));
    }

#ifndef Q_OS_WIN
    // A replaced file keeps its permissions, a private one stays private.
    void replacedFileKeepsItsMode_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0755") << 0755;
    }
    void replacedFileKeepsItsMode() {
        QFETCH(int, mode);
        Fixture f;
        const QString mine = f.path("mine.png");
        QVERIFY(writeFile(mine, "old"));
        QVERIFY(::chmod(QFile::encodeName(mine).constData(), mode_t(mode)) == 0);
        QVERIFY(f.exportTo({"mine.png"}));
        QCOMPARE(QImage(mine).size(), QSize(640, 640));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(mine).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }
#endif

    // A large picture smaller than asked for is told before anything is written.
    void smallLargePictureIsTold_data() {
        QTest::addColumn<int>("pressed");
        QTest::newRow("exported anyway") << 0;
        QTest::newRow("cancelled") << 1;
    }
    void smallLargePictureIsTold() {
        QFETCH(int, pressed);
        Fixture f;
        f.large = png({100, 100}, Qt::green);
        f.setDownloadedAvatar();
        QVERIFY(f.exporter.optionsRequest().warning(ExportChoice{}).isEmpty());
        f.prompts.pressInChoice(pressed);
        QCOMPARE(f.exportTo({"a.png"}), pressed == 0);
        const test::ScriptedPrompts::Message offer = f.prompts.messages().front();
        QCOMPARE(offer.text, messages::largeAvatarSmall(
                                 {100, 100}, messages::avatarNotSharp({100, 100}, false, 640) +
                                                 "\n" + messages::sharpSuggestion(0, 100)));
        QCOMPARE(offer.buttons,
                 QStringList({messages::ExportAnywayButton, messages::CancelButton}));
        const QStringList expected = pressed == 0 ? QStringList{"a.png"} : QStringList{};
        QCOMPARE(test::entriesOf(f.dir.path()), expected);
    }

    // In the window, keys to where the focus is: Ctrl+Shift+S during a download says why
    // nothing happens; Esc during an export's own download says the export is cancelled.
    void keysDuringADownload() {
        LoopbackHttpServer server([](const auto&) { return Reply::neverAnswer(); });
        test::EnvironmentGuard env;
        env.proxyThrough(server.url({}));
        test::GestureScene scene;
        QVERIFY(scene.start(true));
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        };
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        scene.main->download().download(QStringLiteral("10001"));
        QVERIFY(scene.main->download().busy());
        press(Qt::Key_S, ctrlShift);
        QVERIFY(scene.editor().hint().showing(messages::ExportWaitsForDownload));
        QVERIFY(scene.prompts.exportRequests().empty());
        press(Qt::Key_Escape);
        QVERIFY(scene.editor().hint().showing(messages::DownloadCancelled));

        scene.document().setPicture(Layer::Avatar,
                                    holdPicture(png({100, 100}, Qt::blue), "10001").picture);
        scene.prompts.chooseExport(ExportChoice{});
        scene.prompts.chooseSaveFile(scene.dir.filePath("d.png"));
        press(Qt::Key_S, ctrlShift);
        QVERIFY(scene.main->exporter().busy());
        press(Qt::Key_S, ctrlShift);
        QVERIFY(scene.editor().hint().showing(messages::ExportFetchUnderWay));
        QCOMPARE(scene.prompts.exportRequests().size(), size_t(1));
        press(Qt::Key_Escape);
        QVERIFY(!scene.main->exporter().busy());
        QVERIFY(scene.editor().hint().showing(messages::ExportCancelled));
        QVERIFY(!QFile::exists(scene.dir.filePath("d.png")));
        // The cancelled transfers end on their workers; the suite's process must not end
        // under them, as the program never does.
        (void)QTest::qWaitFor([] { return backgroundWorkRunning() == 0; }, 10000);
    }
};

QTEST_MAIN(ExportFlowTest)
#include "ExportFlowTest.moc"
