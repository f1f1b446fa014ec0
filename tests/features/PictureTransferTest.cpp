/*
 * Sends drags, drops and key presses to a running window and checks which picture box changes,
 * what message or hint appears and what the clipboard holds. In the table-driven tests a row names
 * an Offer, offer() turns it into MIME data, and the test delivers it and compares the pictures
 * with those noted beforehand, often through Fixture::expect(). A test that needs a window builds
 * its own Fixture, so messages, files and pictures do not carry over from row to row. Web
 * addresses are answered by a loopback server, and a stalled read is imitated by hooks that must
 * be removed before the test returns.
 */
#include "GestureScene.h"
#include "features/DownloadHandler.h"
#include "features/HeldPicture.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"
#include "features/SaveHandler.h"
#include "support/HeldHook.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalDriver.h"
#include "support/SaveWait.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <thread>

using namespace pelomir;
using test::GestureScene;

namespace {

// What a drag or the clipboard carries. The green kinds hold the same 20 by 20 picture in
// different forms, so a successful import shows by its colour whichever form was used.
enum class Offer {
    GreenFile,
    GreenPngData,
    GreenJpegData,
    GreenImageObject,
    TextFile,
    BrokenData,
    Text,
    RemoteUrl,
    FtpUrl,
    Folder,
    FolderAndGreenFile,
    GreenFileAndItsPath, // as file managers copy a file
    TextFileAndItsPath
};
// Taken changes one box and shows no message. Refused changes no box and shows no message either,
// though the hint line or the number box may react. The other two change no box and show one
// import failure, worded for a file or for data.
enum class Outcome { Taken, Refused, FileNotShown, DataNotShown };

// The caller gets a new object to own: the drop tests keep it in a unique_ptr, the paste tests
// hand it to the clipboard and do not delete it. greenFile may be empty for kinds that use no
// file, as with Offer::Text.
QMimeData* offer(Offer kind, const QString& greenFile) {
    auto* data = new QMimeData;
    const QImage green = test::filled({20, 20}, Qt::green);
    switch (kind) {
    case Offer::GreenFile:
        // A browser lists the page address too; the local file comes first.
        data->setUrls({QUrl("https://example.com/page"), QUrl::fromLocalFile(greenFile)});
        break;
    case Offer::GreenPngData:
        data->setData("image/png", test::encoded(green));
        // With text beside the picture, the focus decides what a paste means: the picture boxes
        // take the picture, while the number box takes "10001". A drop takes the picture even on
        // the number box.
        data->setText("10001");
        break;
    case Offer::GreenJpegData: {
        // JPEG loses detail, so the highest quality keeps the flat green well within what
        // isGreen() allows.
        data->setData("image/jpeg", test::encoded(green, "JPEG", 100));
        break;
    }
    case Offer::GreenImageObject:
        data->setImageData(green);
        break;
    case Offer::TextFile:
        data->setUrls({QUrl::fromLocalFile(test::fixturePath("notes.txt"))});
        break;
    case Offer::BrokenData:
        // The length of 16 is the 8 signature bytes of a PNG, the 7 characters of " broken" and
        // the closing zero of the literal. The start passes for a PNG, so the data is reported as
        // damaged and not as something other than a picture.
        data->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n broken", 16));
        break;
    case Offer::Text:
        data->setText("12345");
        break;
    case Offer::RemoteUrl:
        data->setUrls({QUrl("https://example.com/cat.png")});
        break;
    case Offer::Folder:
        // QFileInfo::path() gives the folder that holds the green file, so the address names a
        // folder that exists.
        data->setUrls({QUrl::fromLocalFile(QFileInfo(greenFile).path())});
        break;
    case Offer::FolderAndGreenFile:
        // The folder comes first, so the picture is found only if the folder is passed over and
        // does not end the search.
        data->setUrls(
            {QUrl::fromLocalFile(QFileInfo(greenFile).path()), QUrl::fromLocalFile(greenFile)});
        break;
    case Offer::FtpUrl:
        data->setUrls({QUrl("ftp://example.com/cat.png")});
        break;
    case Offer::GreenFileAndItsPath:
        data->setUrls({QUrl::fromLocalFile(greenFile)});
        data->setText(greenFile);
        break;
    case Offer::TextFileAndItsPath:
        data->setUrls({QUrl::fromLocalFile(test::fixturePath("notes.txt"))});
        data->setText(test::fixturePath("notes.txt"));
        break;
    }
    return data;
}

// Leaves room for the small shifts of lossy encoding. Pure green (0, 255, 0) passes; the red (255,
// 0, 0) that the avatar box shows at the start does not.
bool isGreen(QColor c) {
    return c.green() > 200 && c.red() < 40 && c.blue() < 40;
}

// The window with its prompts scripted.
struct Fixture : GestureScene {
    QString greenFile;
    bool ready = false;

    explicit Fixture(bool desktopPrompts = false) {
        greenFile = QDir(dir.path()).filePath("green.png");
        // The green file is written only if the window started, and `ready` is false if either
        // step failed. A constructor cannot end the test, so each test checks `ready` before it
        // goes on.
        ready = start(!desktopPrompts) && test::filled({20, 20}, Qt::green).save(greenFile);
    }
    // Meant for the two outcomes that show a message. FileNotShown assumes that the offered file
    // was notes.txt, as it is in both text file offers; anything else gets the text for damaged
    // data.
    static QString messageFor(Outcome outcome) {
        if (outcome == Outcome::FileNotShown) {
            return messages::fileNotShown(test::fixturePath("notes.txt"),
                                          DecodedPicture::Status::NotAPicture);
        }
        // the data begins as a PNG does
        return messages::dataNotShown(DecodedPicture::Status::Damaged);
    }
    // Checks that only `changed` (a box name, or empty) has a new picture and shows green,
    // and that the message matches the outcome.
    void expect(Outcome outcome, const QString& changed, const PictureRef& avatarBefore,
                const PictureRef& iconBefore) const {
        // The count must match exactly, so a message shown twice fails too. It covers everything
        // since the Fixture was made, so this has to run before a test provokes further messages.
        const bool shows = outcome == Outcome::FileNotShown || outcome == Outcome::DataNotShown;
        QCOMPARE(prompts.messages().size(), size_t(shows ? 1 : 0));
        if (shows) {
            QCOMPARE(prompts.lastMessage().title, messages::ImportFailedTitle);
            QCOMPARE(prompts.lastMessage().text, messageFor(outcome));
        }
        // Each line works both ways: the box named in `changed` must differ, and the other must be
        // as it was. An empty name equals neither box, so then both must be unchanged. The colours
        // on the screen are checked apart from the document, which catches a picture that is
        // stored but not drawn.
        QCOMPARE(picture(Layer::Avatar) != avatarBefore, changed == names::AvatarBox);
        QCOMPARE(picture(Layer::Icon) != iconBefore, changed == names::IconBox);
        QCOMPARE(isGreen(test::shownColour(avatar)), changed == names::AvatarBox);
        QCOMPARE(isGreen(test::shownColour(icon)), changed == names::IconBox);
    }
};

} // namespace

class PictureTransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drops_data() {
        // The receiver and the spot are given separately, because the window itself can get a drop
        // that lies over a box. It must then find the box from the position alone.
        QTest::addColumn<QString>("target"); // a control, or empty for the window itself
        QTest::addColumn<QPoint>("at");      // window coordinates
        QTest::addColumn<Offer>("kind");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("box"); // the box that takes the picture
        const QString avatarBox = names::AvatarBox;
        const QString iconBox = names::IconBox;
        const QPoint onAvatar = GestureScene::kAvatarSpot;
        const QPoint onIcon(110, 160);
        QTest::newRow("file onto the avatar")
            << avatarBox << onAvatar << Offer::GreenFile << Outcome::Taken << avatarBox;
        QTest::newRow("file onto the icon")
            << iconBox << onIcon << Offer::GreenFile << Outcome::Taken << iconBox;
        QTest::newRow("png data onto the icon")
            << iconBox << onIcon << Offer::GreenPngData << Outcome::Taken << iconBox;
        QTest::newRow("jpeg data onto the avatar")
            << avatarBox << onAvatar << Offer::GreenJpegData << Outcome::Taken << avatarBox;
        QTest::newRow("picture object onto the icon")
            << iconBox << onIcon << Offer::GreenImageObject << Outcome::Taken << iconBox;
        // The window itself gets the drop wherever no control takes drops.
        QTest::newRow("window, over the icon")
            << QString() << onIcon << Offer::GreenPngData << Outcome::Taken << iconBox;
        // Away from both boxes the avatar box is the one that takes the picture. The rows for the
        // button and the number box expect the same.
        QTest::newRow("window, over the background")
            << QString() << QPoint(200, 20) << Offer::GreenFile << Outcome::Taken << avatarBox;
        QTest::newRow("a button") << QString(names::SaveButton) << QPoint(200, 180)
                                  << Offer::GreenFile << Outcome::Taken << avatarBox;
        QTest::newRow("the number box") << QString(names::NumberBox) << QPoint(260, 56)
                                        << Offer::GreenPngData << Outcome::Taken << avatarBox;
        QTest::newRow("text file")
            << iconBox << onIcon << Offer::TextFile << Outcome::FileNotShown << QString();
        QTest::newRow("broken picture data")
            << avatarBox << onAvatar << Offer::BrokenData << Outcome::DataNotShown << QString();
        QTest::newRow("text") << avatarBox << onAvatar << Offer::Text << Outcome::Refused
                              << QString();
        QTest::newRow("address of a picture, not on the web")
            << QString() << onAvatar << Offer::FtpUrl << Outcome::Refused << QString();
    }
    void drops() {
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        QFETCH(Offer, kind);
        QFETCH(Outcome, outcome);
        QFETCH(QString, box);
        Fixture f;
        QVERIFY(f.ready);
        QWidget* receiver = target.isEmpty() ? f.window() : f.widget(target);
        const std::unique_ptr<QMimeData> data(offer(kind, f.greenFile));
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        const PictureRef iconBefore = f.picture(Layer::Icon);
        // The answer to the drop says only whether the offer was accepted. A text file or broken
        // data is accepted here and fails later, with a message; plain text and an ftp address are
        // turned down at once. mapFrom() turns the window's coordinates into the receiver's own.
        QCOMPARE(test::dropOn(receiver, receiver->mapFrom(f.window(), at), *data),
                 outcome != Outcome::Refused);
        QTest::qWait(50); // the drop is taken once the event loop runs
        test::waitForImport(f.editor().importer());
        f.expect(outcome, box, avatarBefore, iconBefore);
        // Stays empty even when the PNG data dropped on the number box also carries the text
        // "10001".
        QCOMPARE(f.number->text(), QString());
    }

    // A folder, or an address not on the web, is refused as soon as it is dragged over the
    // window, and the hint line says why.
    void folderIsRefusedWhileDragged() {
        Fixture f;
        QVERIFY(f.ready);
        for (const Offer kind : {Offer::Folder, Offer::FtpUrl}) {
            const std::unique_ptr<QMimeData> data(offer(kind, f.greenFile));
            QWidget* receiver = test::dropReceiverAt(f.window(), GestureScene::kAvatarSpot);
            QVERIFY(!test::dragOver(
                receiver, receiver->mapFrom(f.window(), GestureScene::kAvatarSpot), *data));
            QVERIFY(!f.avatar->isDropTarget() && !f.icon->isDropTarget());
            QCOMPARE(f.hint->text(),
                     kind == Offer::Folder ? messages::DroppedFolder : messages::AddressNotWeb);
            // Ends this drag before the next offer begins. The hint is read before this, while the
            // drag is still over the window.
            test::dragAway(receiver);
        }
        QVERIFY(f.prompts.messages().empty());
    }

    // Of several files dropped or pasted, the first picture by its content is used, whatever
    // its name, and the hint line says so.
    void severalFilesGiveTheFirstPicture() {
        // Each way gets a fresh window, so the paste cannot pass on the picture that the drop left
        // behind.
        for (const bool dropped : {true, false}) {
            Fixture f;
            QVERIFY(f.ready);
            // The names mislead on purpose of the check: notes.png holds text and holiday.dat
            // holds a PNG. Choosing by file name would pick the wrong one.
            const QString disguised = QDir(f.dir.path()).filePath("notes.png"); // text inside
            QFile::copy(test::fixturePath("notes.txt"), disguised);
            const QString picture = QDir(f.dir.path()).filePath("holiday.dat");
            QFile::copy(f.greenFile, picture);
            QVERIFY(QDir(f.dir.path()).mkdir("album"));
            auto* data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(disguised),
                           QUrl::fromLocalFile(QDir(f.dir.path()).filePath("album")),
                           QUrl::fromLocalFile(picture), QUrl::fromLocalFile(f.greenFile)});
            const PictureRef before = f.picture(Layer::Avatar);
            if (dropped) {
                // The data is freed at the end of this branch, before the import is waited for.
                // The short wait below lets the window take the drop while the data still exists.
                // Pasted data belongs to the clipboard instead.
                const std::unique_ptr<QMimeData> owned(data);
                QWidget* receiver = test::dropReceiverAt(f.window(), GestureScene::kAvatarSpot);
                QVERIFY(test::dropOn(
                    receiver, receiver->mapFrom(f.window(), GestureScene::kAvatarSpot), *data));
                QTest::qWait(20);
            } else {
                f.setClipboard(data);
                f.focusPictures();
                f.key(Qt::Key_V, Qt::ControlModifier);
            }
            test::waitForImport(f.editor().importer());
            QVERIFY(f.prompts.messages().empty());
            QVERIFY(f.picture(Layer::Avatar) != before);
            QVERIFY(isGreen(test::shownColour(f.avatar)));
            // Four addresses are offered, but the count is 3: notes.png, holiday.dat and
            // green.png. The album folder is not counted as a file.
            QCOMPARE(f.hint->text(), messages::severalFiles(dropped, 3, "holiday.dat"));
        }
    }

    // A browser's picture that comes only as its web address is fetched as an avatar is, onto
    // the box it was dropped on; a failure says why, as for an avatar, and changes nothing.
    void webAddressIsDownloaded() {
        const QByteArray png = test::encoded(test::filled({20, 20}, Qt::green));
        // Three kinds of answer: a picture, a web page sent with status 200, and a 404 for any
        // other path. The page shows that a successful status alone does not make the reply a
        // picture.
        LoopbackHttpServer server([png](const LoopbackHttpServer::Request& r) {
            if (r.target == "/cat.png") {
                return LoopbackHttpServer::Reply::http(200, png, "Content-Type: image/png\r\n");
            }
            if (r.target == "/page") {
                return LoopbackHttpServer::Reply::http(
                    200, "<!DOCTYPE html><html><body>sign in</body></html>",
                    "Content-Type: text/html\r\n");
            }
            return LoopbackHttpServer::Reply::http(404, "no");
        });
        Fixture f;
        QVERIFY(f.ready);
        QMimeData data;
        data.setUrls({QUrl(QString::fromLatin1(server.url("/cat.png")))});
        const QPoint onIcon(110, 160);
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        const PictureRef iconBefore = f.picture(Layer::Icon);
        // An address is fetched by the download handler, so the test waits for its signal and not
        // for the importer. The spy is connected before the drop and serves the failing addresses
        // further down as well.
        QSignalSpy done(&f.main->download(), &DownloadHandler::finished);
        QWidget* receiver = test::dropReceiverAt(f.window(), onIcon);
        QVERIFY(test::dragOver(receiver, receiver->mapFrom(f.window(), onIcon), data));
        QVERIFY(f.icon->isDropTarget());
        QVERIFY(test::dropOn(receiver, receiver->mapFrom(f.window(), onIcon), data));
        QVERIFY(done.wait(10000));
        f.expect(Outcome::Taken, names::IconBox, avatarBefore, iconBefore);
        // The fetched picture makes a single undo step, with none added for the download itself.
        QCOMPARE(f.editor().history().undoCount(), 1);
        // The order matters to the message count: /page comes first and leaves 1 message,
        // /missing.png then leaves 2. Both are dropped on the avatar box, while the icon box keeps
        // the green picture from the first download.
        for (const QByteArray path : {"/page", "/missing.png"}) {
            QMimeData failing;
            failing.setUrls({QUrl(QString::fromLatin1(server.url(path)))});
            const PictureRef icon = f.picture(Layer::Icon);
            receiver = test::dropReceiverAt(f.window(), GestureScene::kAvatarSpot);
            QVERIFY(test::dropOn(receiver, receiver->mapFrom(f.window(), GestureScene::kAvatarSpot),
                                 failing));
            QVERIFY(done.wait(10000));
            QCOMPARE(f.prompts.messages().size(), size_t(path == "/page" ? 1 : 2));
            QCOMPARE(f.prompts.lastMessage().title, messages::DownloadFailedTitle);
            HttpResult missing; // what an avatar's 404 says
            missing.outcome = HttpOutcome::ErrorStatus;
            missing.status = 404;
            QCOMPARE(f.prompts.lastMessage().text, path == "/page"
                                                       ? messages::AddressIsWebPage
                                                       : messages::downloadFailed(missing));
            QCOMPARE(f.picture(Layer::Avatar), avatarBefore);
            QCOMPARE(f.picture(Layer::Icon), icon);
        }
    }

    // While a picture is dragged over the window, the box that would take it is marked.
    void draggedPictureMarksItsBox_data() {
        QTest::addColumn<QString>("target"); // a control, or empty for the window itself
        QTest::addColumn<QPoint>("at");      // window coordinates
        QTest::addColumn<Offer>("kind");
        QTest::addColumn<QString>("marked"); // empty: none
        const QPoint onIcon(110, 160);
        QTest::newRow("file over the avatar")
            << QString(names::AvatarBox) << GestureScene::kAvatarSpot << Offer::GreenFile
            << QString(names::AvatarBox);
        QTest::newRow("data over the icon")
            << QString(names::IconBox) << onIcon << Offer::GreenPngData << QString(names::IconBox);
        QTest::newRow("over the background")
            << QString() << QPoint(200, 20) << Offer::GreenFile << QString(names::AvatarBox);
        QTest::newRow("over the number box") << QString(names::NumberBox) << QPoint(260, 56)
                                             << Offer::GreenFile << QString(names::AvatarBox);
        QTest::newRow("text") << QString(names::AvatarBox) << GestureScene::kAvatarSpot
                              << Offer::Text << QString();
        QTest::newRow("a folder") << QString(names::AvatarBox) << GestureScene::kAvatarSpot
                                  << Offer::Folder << QString();
        QTest::newRow("a folder and a picture")
            << QString(names::IconBox) << onIcon << Offer::FolderAndGreenFile
            << QString(names::IconBox);
        QTest::newRow("an ftp address")
            << QString() << GestureScene::kAvatarSpot << Offer::FtpUrl << QString();
    }
    void draggedPictureMarksItsBox() {
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        QFETCH(Offer, kind);
        QFETCH(QString, marked);
        Fixture f;
        QVERIFY(f.ready);
        QWidget* receiver = target.isEmpty() ? f.window() : f.widget(target);
        const std::unique_ptr<QMimeData> data(offer(kind, f.greenFile));
        // Looks at the avatar box first, so if both boxes were marked it would name only the
        // avatar. The separate check that they are not both marked covers that case.
        const auto markedBox = [&]() -> QString {
            return f.avatar->isDropTarget() ? names::AvatarBox
                   : f.icon->isDropTarget() ? names::IconBox
                                            : QString();
        };
        // The drag is accepted exactly when some box is marked, so an empty `marked` also means a
        // refusal.
        QCOMPARE(test::dragOver(receiver, receiver->mapFrom(f.window(), at), *data),
                 !marked.isEmpty());
        QCOMPARE(markedBox(), marked);
        QVERIFY(!f.avatar->isDropTarget() || !f.icon->isDropTarget());
        // The mark has to go both when the drag leaves and after a drop, so the drop is tried once
        // the leaving has been checked.
        test::dragAway(receiver);
        QCOMPARE(markedBox(), QString());
        if (!marked.isEmpty()) {
            QVERIFY(test::dropOn(receiver, receiver->mapFrom(f.window(), at), *data));
            QCOMPARE(markedBox(), QString());
        }
    }

    // Whatever the source allows, a drop never lets it delete the user's file: a drag that
    // offers only a move is refused wherever it ends, and the pictures stay as they were.
    // (Qt turns an accepted copy into the offered move.)
    void moveOnlyDragIsRefused_data() {
        QTest::addColumn<QString>("target"); // a control, or empty for the window itself
        QTest::addColumn<QPoint>("at");      // window coordinates
        QTest::addColumn<Offer>("kind");
        QTest::newRow("file onto the avatar")
            << QString(names::AvatarBox) << GestureScene::kAvatarSpot << Offer::GreenFile;
        QTest::newRow("file onto the icon")
            << QString(names::IconBox) << QPoint(110, 160) << Offer::GreenFile;
        QTest::newRow("file onto the window") << QString() << QPoint(200, 20) << Offer::GreenFile;
        QTest::newRow("file and its path onto the number box")
            << QString(names::NumberBox) << QPoint(260, 56) << Offer::GreenFileAndItsPath;
    }
    void moveOnlyDragIsRefused() {
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        QFETCH(Offer, kind);
        Fixture f;
        QVERIFY(f.ready);
        QWidget* receiver = target.isEmpty() ? f.window() : f.widget(target);
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        const PictureRef iconBefore = f.picture(Layer::Icon);
        // The whole window is compared afterwards, so a box left marked or a changed hint line
        // would show up as well as a changed picture.
        const QImage screenBefore = f.window()->grab().toImage();
        const std::unique_ptr<QMimeData> data(offer(kind, f.greenFile));
        // The returned action is what the source of the drag acts on. After MoveAction it may
        // delete its file; IgnoreAction tells it that nothing was taken.
        QCOMPARE(
            test::dropActionOn(receiver, receiver->mapFrom(f.window(), at), *data, Qt::MoveAction),
            Qt::IgnoreAction);
        QTest::qWait(50); // a drop would be taken once the event loop runs
        test::waitForImport(f.editor().importer());
        QVERIFY(f.prompts.messages().empty());
        QCOMPARE(f.picture(Layer::Avatar), avatarBefore);
        QCOMPARE(f.picture(Layer::Icon), iconBefore);
        QCOMPARE(f.window()->grab().toImage(), screenBefore);
        QCOMPARE(f.number->text(), QString());
        QVERIFY(QFile::exists(f.greenFile));
    }

    // Through the desktop's own message box, as the user sees it.
    void refusedDropShowsARealMessageBox() {
        // Here the prompts are not scripted, so the failure comes up in a real message box.
        Fixture f(true);
        QVERIFY(f.ready);
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        const std::unique_ptr<QMimeData> data(offer(Offer::BrokenData, f.greenFile));
        test::SeenMessage seen;
        // Set up before the drop, because a modal box holds its caller until someone answers it.
        // It also notes the title and the text, which are compared once the box has gone.
        test::acceptNextMessage(&seen);
        QVERIFY(test::dropOn(f.avatar, {20, 20}, *data));
        QTRY_VERIFY(seen.shown);
        test::waitForImport(f.editor().importer());
        QCOMPARE(seen.title, messages::ImportFailedTitle);
        QCOMPARE(seen.text, Fixture::messageFor(Outcome::DataNotShown));
        QCOMPARE(f.picture(Layer::Avatar), avatarBefore);
        QVERIFY(test::shownColour(f.avatar) == QColor(Qt::red));
    }

    // Text dropped on the number box goes in as typed text, although the same offer is refused by
    // a picture box in drops().
    void numberBoxStillTakesDroppedText() {
        Fixture f;
        QVERIFY(f.ready);
        const std::unique_ptr<QMimeData> data(offer(Offer::Text, {}));
        test::dropOn(f.number, {20, 10}, *data);
        QCOMPARE(f.number->text(), QString("12345"));
        QVERIFY(!isGreen(test::shownColour(f.avatar)));
    }

    void pastes_data() {
        QTest::addColumn<Offer>("kind");
        QTest::addColumn<bool>("pointerOverIcon");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("box");
        const QString avatarBox = names::AvatarBox;
        const QString iconBox = names::IconBox;
        QTest::newRow("file") << Offer::GreenFile << false << Outcome::Taken << avatarBox;
        QTest::newRow("file, pointer over the icon")
            << Offer::GreenFile << true << Outcome::Taken << iconBox;
        QTest::newRow("picture object, pointer over the icon")
            << Offer::GreenImageObject << true << Outcome::Taken << iconBox;
        // This offer also holds the text "10001". With the focus on the picture boxes the picture
        // wins; pasteWhileTheNumberBoxHasTheKeys() has the opposite result for the same offer.
        QTest::newRow("png data") << Offer::GreenPngData << false << Outcome::Taken << avatarBox;
        QTest::newRow("text file")
            << Offer::TextFile << false << Outcome::FileNotShown << QString();
        QTest::newRow("broken picture data, pointer over the icon")
            << Offer::BrokenData << true << Outcome::DataNotShown << QString();
        QTest::newRow("text") << Offer::Text << true << Outcome::Refused << QString();
    }
    void pastes() {
        QFETCH(Offer, kind);
        QFETCH(bool, pointerOverIcon);
        QFETCH(Outcome, outcome);
        QFETCH(QString, box);
        Fixture f;
        QVERIFY(f.ready);
        // The number box has the focus after the start and treats a paste by its own rules, so the
        // focus is moved to the pictures first.
        f.focusPictures();
        // The pointer chooses the box for a paste: (110, 160) lies over the icon, and from (60,
        // 80) the paste goes to the avatar box.
        f.pointer().moveTo(pointerOverIcon ? QPoint(110, 160) : QPoint(60, 80));
        f.setClipboard(offer(kind, f.greenFile));
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        const PictureRef iconBefore = f.picture(Layer::Icon);
        f.key(Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(20);
        f.expect(outcome, box, avatarBefore, iconBefore);
        // No message box appears for a clipboard without a picture; the hint line is the only
        // place that says so.
        if (outcome == Outcome::Refused) {
            QCOMPARE(f.hint->text(), messages::ClipboardHasNoPicture);
        }
    }

    // Pasted picture data up to the byte limit is taken; a byte more is refused as too large,
    // though what lies within the limit is a whole picture.
    void pastedDataUpToTheLimit_data() {
        QTest::addColumn<int>("over"); // bytes past the limit
        QTest::newRow("exactly the limit") << 0;
        QTest::newRow("a byte over") << 1;
        QTest::newRow("far over") << 5000;
    }
    void pastedDataUpToTheLimit() {
        QFETCH(int, over);
        Fixture f;
        QVERIFY(f.ready);
        const QByteArray png = test::encoded(test::filled({20, 20}, Qt::green));
        // The limit lies 100 bytes past the end of the picture. For a PNG of 90 bytes it is 190,
        // and the padded data has 190, 191 or 5190 bytes in the three rows. The picture itself
        // lies within the limit each time, so only the total size can cause the refusal.
        const qint64 limit = png.size() + 100;
        ImportHandler& importer = f.main->editor().importer();
        importer.setByteLimit(limit);
        auto* data = new QMimeData;
        // Bytes after the picture's end marker, which no reader looks at.
        data->setData("image/png", png + QByteArray(int(limit - png.size()) + over, '\0'));
        f.focusPictures();
        f.pointer().moveTo(QPoint(60, 80));
        f.setClipboard(data);
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        const PictureRef iconBefore = f.picture(Layer::Icon);
        f.key(Qt::Key_V, Qt::ControlModifier); // waits for the import
        if (over == 0) {
            f.expect(Outcome::Taken, names::AvatarBox, avatarBefore, iconBefore);
            return;
        }
        QCOMPARE(f.prompts.messages().size(), size_t(1));
        QCOMPARE(f.prompts.lastMessage().title, messages::ImportFailedTitle);
        QCOMPARE(f.prompts.lastMessage().text,
                 messages::dataNotShown(DecodedPicture::Status::TooLarge));
        QCOMPARE(f.picture(Layer::Avatar), avatarBefore);
        QCOMPARE(f.picture(Layer::Icon), iconBefore);
    }

    // What a drop or the clipboard offers past the limit is marked as cut off, whatever
    // the bytes read hold.
    void dataPastTheLimitIsMarkedCutOff() {
        const QByteArray png = test::encoded(test::filled({20, 20}, Qt::green));
        QMimeData data;
        data.setData("image/png", png);
        // A limit equal to the size still counts as whole; one byte less, as in the second call,
        // sets cutOff. fromMime() is called directly, so no window is needed.
        const PictureSource whole = PictureSource::fromMime(&data, png.size());
        QCOMPARE(whole.kind, PictureSource::Kind::Data);
        QCOMPARE(whole.bytes, png);
        QVERIFY(!whole.cutOff);
        const PictureSource over = PictureSource::fromMime(&data, png.size() - 1);
        QCOMPARE(over.kind, PictureSource::Kind::Data);
        QVERIFY(over.cutOff);
    }

    // Right after start the number box has the keys. Ctrl+V there takes a copied
    // picture or picture file into the avatar box when the clipboard holds no other
    // text; any other text is the number box's to paste.
    void pasteWhileTheNumberBoxHasTheKeys_data() {
        QTest::addColumn<Offer>("kind");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("typed"); // what the number box then holds
        QTest::addColumn<QString>("hint");  // empty: the hint line as it was
        const QString same;
        QTest::newRow("picture data") << Offer::GreenJpegData << Outcome::Taken << same << same;
        QTest::newRow("picture object")
            << Offer::GreenImageObject << Outcome::Taken << same << same;
        QTest::newRow("picture file") << Offer::GreenFile << Outcome::Taken << same << same;
        QTest::newRow("picture file with its path as text")
            << Offer::GreenFileAndItsPath << Outcome::Taken << same << same;
        QTest::newRow("broken picture data")
            << Offer::BrokenData << Outcome::DataNotShown << same << same;
        QTest::newRow("text") << Offer::Text << Outcome::Refused << QString("12345") << same;
        QTest::newRow("picture data with text")
            << Offer::GreenPngData << Outcome::Refused << QString("10001") << same;
        // The number box takes these as text, and refuses them as no number.
        QTest::newRow("text file with its path as text")
            << Offer::TextFileAndItsPath << Outcome::Refused << same << messages::NumberDigitsOnly;
        QTest::newRow("address of a picture elsewhere")
            << Offer::RemoteUrl << Outcome::Refused << same << messages::NumberDigitsOnly;
    }
    void pasteWhileTheNumberBoxHasTheKeys() {
        QFETCH(Offer, kind);
        QFETCH(Outcome, outcome);
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        Fixture f;
        QVERIFY(f.ready);
        // The whole test rests on this starting state: with the focus elsewhere, the paste would
        // follow the rules checked in pastes().
        QVERIFY(f.number->hasFocus());
        f.setClipboard(offer(kind, f.greenFile));
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        const PictureRef iconBefore = f.picture(Layer::Icon);
        f.key(Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(20);
        // Refused here means only that no picture box took the paste. The number box may still
        // have taken the text, which `typed` and `hint` then describe.
        f.expect(outcome, outcome == Outcome::Taken ? QString(names::AvatarBox) : QString(),
                 avatarBefore, iconBefore);
        QCOMPARE(f.number->text(), typed);
        QCOMPARE(f.hint->text(), hint.isEmpty() ? f.ownHint : hint);
        if (outcome == Outcome::Taken) { // one step to take back, as any paste
            // Moves the focus so that Ctrl+Z reaches the pictures and not the number box.
            f.focusPictures();
            f.key(Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(!isGreen(test::shownColour(f.avatar)));
            QCOMPARE(f.picture(Layer::Avatar), avatarBefore);
        }
    }

    // A pasted file list with its text, as file managers offer it, whose file's read does not
    // end (a stalled mount): the window goes on while it is held, and Esc ends the import with
    // the pictures and the number as they were.
    void pastedFileWhoseReadStalls_data() {
        QTest::addColumn<int>("files");
        QTest::newRow("one file") << 1;
        QTest::newRow("a list of two") << 2;
    }
    void pastedFileWhoseReadStalls() {
        QFETCH(int, files);
        Fixture f;
        QVERIFY(f.ready);
        QVERIFY(f.number->hasFocus());
        const QString second = QDir(f.dir.path()).filePath("second.png");
        QVERIFY(QFile::copy(f.greenFile, second));
        auto* data = offer(Offer::GreenFileAndItsPath, f.greenFile);
        if (files == 2) {
            // Replaces the list of files but leaves the text, which still names only the first
            // file.
            data->setUrls({QUrl::fromLocalFile(f.greenFile), QUrl::fromLocalFile(second)});
        }
        f.setClipboard(data);
        const PictureRef before = f.picture(Layer::Avatar);
        // Counted by the window's timer and read inside the hooks, which may run on a worker
        // thread, hence atomic.
        std::atomic<int> ticks{0};
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(5);
        test::HeldHook read(std::chrono::seconds(5));
        std::atomic<bool> windowHeld{false};
        // Every read of the file is held; the window's timer goes on meanwhile, or it is held too.
        const auto stall = [&] {
            // Waits up to 3 seconds for three more ticks of the 5 ms timer. On a worker thread the
            // count goes from, say, 40 to 43 and the loop ends early. On the window's own thread
            // the timer cannot fire while this loop sleeps, so the count stays at 40 and
            // windowHeld is set.
            const int at = ticks;
            for (QDeadlineTimer end(3000); ticks < at + 3 && !end.hasExpired();) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Once true it stays true, so a later read that does not block the window cannot hide
            // an earlier one that did.
            windowHeld = windowHeld || ticks < at + 3;
            read.hold();
        };
        // The hooks get copies of `stall`, but it refers to local variables of this test. Both
        // hooks must therefore be gone, and no worker may still be inside one, before those
        // variables end.
        setHeadReadHookForTesting([stall](const QString&) { stall(); });
        setDecodeHookForTesting(stall);
        // QVERIFY and QCOMPARE return from the function when they fail, so the clean-up hangs on
        // this object. It is declared after everything the hooks refer to and is therefore
        // destroyed first.
        const auto unhook =
            read.releaseOnExit([] { return ImportHandler::workersRunning() > 0; }, 20000,
                               [] {
                                   setHeadReadHookForTesting({});
                                   setDecodeHookForTesting({});
                               });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        // Runs the event loop until a read is really being held, so the Esc below meets an import
        // under way and not one still to start.
        QTRY_VERIFY(read.holding());
        QVERIFY(!windowHeld);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The import counts as ended at once, while its read is still held: cancelling does not
        // wait for the worker.
        QVERIFY(!f.editor().importer().busy());
        QCOMPARE(f.hint->text(), messages::ImportCancelled);
        read.release();
        // Lets the held worker finish with the event loop running, so that a result it might still
        // send would arrive before the pictures are compared.
        for (QDeadlineTimer end(20000); ImportHandler::workersRunning() > 0 && !end.hasExpired();) {
            QTest::qWait(10);
        }
        QTest::qWait(20); // a late result, had it been sent, is delivered by now
        // Checked a second time, because further reads may have reached the hook after the
        // release.
        QVERIFY(!windowHeld);
        QCOMPARE(f.picture(Layer::Avatar), before);
        QVERIFY(f.number->text().isEmpty());
        QVERIFY(f.prompts.messages().empty());
    }

    // What Ctrl+C puts on the clipboard is what saving writes: the same JPEG
    // file, and the capture it was made from. The round guide that shows
    // while the icon moves is in neither.
    void copyHoldsWhatSaveWrites() {
        Fixture f;
        QVERIFY(f.ready);
        // The screen before the avatar box has the focus and shows its mark.
        const QImage plain = f.window()->grab(f.avatar->geometry()).toImage();
        f.focusPictures();
        f.placeIcon({97, 136}); // one press takes it back to where `plain` shows it
        f.key(Qt::Key_Left);
        QVERIFY(f.guide()->isVisible());
        QVERIFY(f.window()->grab(f.avatar->geometry()).toImage() != plain); // the guide shows

        f.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(f.hint->text(), messages::Copied);
        // Saves while the guide is still showing, just as the copy was made, so both have to leave
        // it out.
        QVERIFY(test::saveAndWait(f.main->save()));
        QCOMPARE(f.prompts.lastMessage().title, messages::SaveTitle);
        QVERIFY(f.guide()->isVisible()); // neither took the guide away

        // The folder also holds green.png from the Fixture, so only names ending in .jpg are
        // counted.
        const QStringList saved = QDir(f.dir.path()).entryList({"*.jpg"});
        QCOMPARE(saved.size(), 1);
        QFile file(QDir(f.dir.path()).filePath(saved.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        // Compares the files byte by byte. Equal pixels from a second encoding with other settings
        // would not be enough.
        QCOMPARE(clip->data("image/jpeg"), file.readAll());
        const QImage copied = qvariant_cast<QImage>(clip->imageData());
        // Images in different pixel formats do not compare as equal, so both are brought to the
        // same one first.
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
                 plain.convertToFormat(QImage::Format_RGB32));
    }

    void copyNoteGoesAgain() {
        Fixture f;
        QVERIFY(f.ready);
        f.focusPictures();
        f.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(f.hint->text(), messages::Copied);
        // The note is due to go by itself. The hint line must return to its own text within 5
        // seconds, and nothing may be pending after that.
        QVERIFY(f.editor().hint().pending());
        QTRY_COMPARE_WITH_TIMEOUT(f.hint->text(), f.ownHint, 5000);
        QVERIFY(!f.editor().hint().pending());
    }
};

QTEST_MAIN(PictureTransferTest)
#include "PictureTransferTest.moc"
