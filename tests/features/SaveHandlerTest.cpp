/*
 * Drives a window's save action end to end and checks the JPEG written, its name, its folder and
 * the message shown afterwards. Apart from the plain file name test, the tests build a Fixture,
 * which loads the main window, points its save handler at temporary folders and freezes the clock
 * so that names can be predicted. A save finishes asynchronously: the tests wait for it, then read
 * the scripted prompts and list the folders. Failures are brought about by a blocked path, by
 * hooks that hold a flush or refuse a write, or by a changed environment. Setters and hooks have
 * to be in place before the save they are meant to affect.
 */
#include "features/SaveHandler.h"

#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/os/RunDirectory.h"
#include "platform/os/TempFile.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "platform/ui/MessageText.h"
#include "support/EventCounter.h"
#include "support/HeldHook.h"
#include "support/KeyDriver.h"
#include "support/ModalDriver.h"
#include "support/PixelProbes.h"
#include "support/PointerDriver.h"
#include "support/SaveWait.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <jpeglib.h>

using namespace pelomir;

namespace {

// Month, day, minute and second are single digits, so the expected name also proves that nothing
// is padded: 14:07:09 gives 14时7分9秒, not 14时07分09秒.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kName = QStringLiteral("Kwent2024年3月5日14时7分9秒.jpg");

// What the JPEG header says about colour. The defaults describe unreadable data, so a caller
// checks ok before the other two.
struct Sampling {
    int components = 0;
    bool fullChroma = false;
    bool ok = false;
};

// Reads the header with libjpeg and decodes no pixels, because a decoded QImage no longer tells
// how the chroma was stored.
Sampling jpegSampling(const QByteArray& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    // The error manager has to be set before jpeg_create_decompress, which already reports its own
    // errors through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    Sampling s;
    // The start marker is tested first because libjpeg's standard error handler ends the process
    // on data that is no JPEG; this way such bytes only leave ok false.
    if (bytes.startsWith("\xff\xd8") && jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        s.ok = true;
        s.components = info.num_components;
        s.fullChroma = true;
        for (int i = 0; i < info.num_components; ++i) {
            // Full chroma means factors of 1x1 for every component. With 4:2:0 the luma component
            // has 2x2 and the chroma ones 1x1, so the luma already turns this false. A grey image
            // with one 1x1 component would pass, which is why callers also check the component
            // count.
            s.fullChroma &=
                info.comp_info[i].h_samp_factor == 1 && info.comp_info[i].v_samp_factor == 1;
        }
    }
    jpeg_destroy_decompress(&info);
    return s;
}

// Hidden and system entries count too, so a leftover temporary file is noticed even under a dotted
// name.
bool emptyFolder(const QString& path) {
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot);
}

// The real window, its prompts scripted unless the desktop's are asked for.
struct Fixture {
    // Members are destroyed in reverse order, so main goes first, while the prompts it was given a
    // pointer to and both folders still exist. Keep main declared after them.
    QTemporaryDir dir;
    QTemporaryDir pictures;
    test::ScriptedPrompts prompts;
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());

    // Sets both folders and the clock before a test can save, so no picture lands in the real
    // Pictures folder and each name comes from kMoment.
    explicit Fixture(bool desktopPrompts = false) {
        handler().setRunDirectory(QDir::toNativeSeparators(dir.path()));
        handler().setClock([] { return kMoment; });
        handler().setFallbackDirectory(pictures.path());
        if (!desktopPrompts) {
            main->setPrompts(&prompts);
        }
        main->show();
        // Stays last: a failing QVERIFY returns from this constructor only and would skip whatever
        // followed it.
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }
    SaveHandler& handler() const { return main->save(); }
    // The avatar box's pixels as the window draws them, without focus marks and overlays.
    QImage onScreen() const {
        return main->window()->grabContent(main->controls().avatar->geometry()).toImage();
    }
    // Saves; the last message box it showed.
    test::ScriptedPrompts::Message save() {
        // The result is dropped on purpose, since tests of failing saves come through here as well
        // and tell the outcome by the message.
        test::saveAndWait(handler()); // its message, checked by the caller
        return prompts.lastMessage();
    }
    void moveIcon(int left, int top) { main->controls().icon->move(left, top); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Tests that need a window build their own Fixture, so files and settings
// do not carry over from one row to the next.
class SaveHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Trailing zero parts of the time are left out: 9:30:00 ends at 30分, 18:00:00 at 18时, and
    // midnight leaves the date alone. An empty directory still gets its separator, so the name
    // then lies at the root.
    void fileName_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        const QString s = QDir::separator();
        const QString tools = s + "opt" + s + "pelomir";
        QTest::newRow("all parts") << tools << kMoment << tools + s + kName;
        QTest::newRow("no seconds") << tools << QDateTime(QDate(2024, 11, 20), QTime(9, 30))
                                    << tools + s + "Kwent2024年11月20日9时30分.jpg";
        QTest::newRow("whole hour") << tools << QDateTime(QDate(2024, 11, 20), QTime(18, 0))
                                    << tools + s + "Kwent2024年11月20日18时.jpg";
        QTest::newRow("midnight") << tools << QDateTime(QDate(2025, 1, 1), QTime(0, 0))
                                  << tools + s + "Kwent2025年1月1日.jpg";
        QTest::newRow("root") << QString() << kMoment << s + kName;
    }
    void fileName() {
        QFETCH(QString, directory);
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        QCOMPARE(SaveHandler::savedFileName(directory, moment), expected);
    }

    // The icon is put at several places, and once the avatar layer is emptied, because the saved
    // picture has to match the composed box and not just the avatar.
    void savesASharpJpegOfWhatIsShown_data() {
        QTest::addColumn<QPoint>("iconAt");
        QTest::addColumn<bool>("emptyAvatar");
        QTest::newRow("icon at its start") << QPoint(96, 136) << false;
        QTest::newRow("icon half outside") << QPoint(128, 60) << false;
        QTest::newRow("icon elsewhere") << QPoint(300, 10) << false;
        QTest::newRow("empty avatar box") << QPoint(96, 136) << true;
    }
    void savesASharpJpegOfWhatIsShown() {
        QFETCH(QPoint, iconAt);
        QFETCH(bool, emptyAvatar);
        Fixture f;
        f.moveIcon(iconAt.x(), iconAt.y());
        if (emptyAvatar) {
            f.main->document().setPicture(Layer::Avatar, nullptr);
        }
        // Taken before the save, so it is the expected picture and owes nothing to what saving may
        // do to the window.
        const QImage shown = f.onScreen();
        const test::ScriptedPrompts::Message seen = f.save();

        // Exactly one message for one save; reading only the last one would hide an extra.
        QCOMPARE(f.prompts.messages().size(), size_t(1));
        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        QCOMPARE(withoutPathMarks(seen.text),
                 "已保存到：" + QDir::toNativeSeparators(f.dir.path()) + "下\n" + kName);
        QCOMPARE(seen.buttons.size(), 2);
        QVERIFY(seen.buttons.contains("打开文件夹") && seen.buttons.contains("确定"));
        QFile file(f.dir.filePath(kName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const Sampling sampling = jpegSampling(bytes);
        QVERIFY(sampling.ok);
        // Three components rule out a grey file, and full chroma rules out colour stored at
        // reduced resolution, which would blur coloured edges.
        QCOMPARE(sampling.components, 3);
        QVERIFY(sampling.fullChroma);
        const QImage saved = QImage::fromData(bytes, "JPEG");
        QCOMPARE(saved.size(), QSize(150, 150));
        // JPEG is lossy even with full chroma, so the pixels are compared within a tolerance of 40
        // instead of exactly.
        QVERIFY2(test::largestDifference(saved, shown) <= 40,
                 "saved pixels differ from the screen");
        // Nothing else is left in the folder: no temporary file.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // State is recorded before the save and compared exactly after it, both in the document and in
    // the grabbed pixels. The undo count stays 0 because a save is not an edit to be taken back.
    void savingChangesNothingInTheWindow() {
        Fixture f;
        const PictureRef avatar = f.main->document().picture(Layer::Avatar);
        const PictureRef icon = f.main->document().picture(Layer::Icon);
        const QRect iconPlace = f.main->controls().icon->geometry();
        const QImage shown = f.main->window()->grab().toImage();
        f.save();
        QCOMPARE(f.main->document().picture(Layer::Avatar), avatar);
        QCOMPARE(f.main->document().picture(Layer::Icon), icon);
        QCOMPARE(f.main->controls().icon->geometry(), iconPlace);
        QCOMPARE(f.main->window()->grab().toImage(), shown);
        QCOMPARE(f.main->editor().history().undoCount(), 0);
    }

    // Through the desktop's own message box, as the user sees it.
    void realMessageBoxTellsWhereItWent() {
        Fixture f(true);
        test::SeenMessage seen;
        // Arranged before the save starts, because the box opens while saveAndWait is still
        // waiting and something must already be there to press its button.
        test::acceptNextMessage(&seen, QStringLiteral("确定"));
        QVERIFY(test::saveAndWait(f.handler()));
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, messages::SaveTitle);
        QCOMPARE(seen.text, "已保存到：" + QDir::toNativeSeparators(f.dir.path()) + "下\n" + kName);
        // The order matters as well: openFolderButton picks these by index, 0 for the folder and 1
        // for 确定.
        QCOMPARE(seen.buttons, (QStringList{"打开文件夹", "确定"}));
        QVERIFY(QFile::exists(f.dir.filePath(kName)));
    }

    // A burst of saves in one clock second, as when the clock goes back an
    // hour or a user clicks fast: every picture is kept under its own name,
    // and every message names its own file.
    // A disk whose flush takes its time: the window goes on meanwhile, taking typing and
    // repainting, its save button saying so; the picture is the one of the click, and the
    // message comes when the file is in place.
    void slowDiskLeavesTheWindowGoing() {
        Fixture f;
        test::HeldHook flush(std::chrono::seconds(5));
        // Only the flush of the file itself is held; any other kind of sync passes. The hook
        // captures flush by reference, so it must be cleared before flush is destroyed.
        fs::TempFile::setSyncHookForTesting([&](fs::TempFile::Synced what, const QString&) {
            if (what == fs::TempFile::Synced::File) {
                flush.hold();
            }
        });
        // Declared after f and flush and so destroyed before them, which also covers a failed
        // check that returns early with the flush still held.
        const auto unhook = flush.releaseOnExit([&f] { return f.handler().busy(); }, 20000,
                                                [] { fs::TempFile::setSyncHookForTesting({}); });
        const QImage shown = f.onScreen();
        SkinButton* button = f.main->controls().save;
        const QString caption = button->text();
        test::PointerDriver(f.main->window()).click(button->geometry().center());
        // Runs the event loop until the save has reached the flush. From here to the release, the
        // save is known to be unfinished.
        QTRY_VERIFY(flush.holding());
        QVERIFY(f.prompts.messages().empty());
        QCOMPARE(button->text(), messages::SaveBusyCaption);

        // If the flush blocked the window's own thread, neither timer ticks nor paint events would
        // arrive. Waiting for at least 5 ticks and one paint shows the event loop is really
        // turning.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(5);
        test::EventCounter paints(QEvent::Paint);
        f.main->controls().icon->installEventFilter(&paints);
        f.moveIcon(10, 50); // after the click: not in the picture, but shown at once
        QTRY_VERIFY(ticks >= 5 && paints.count > 0);
        QVERIFY(test::focusForKeys(f.main->controls().number));
        test::typeKeys(QStringLiteral("12345"));
        QCOMPARE(f.main->controls().number->text(), QString("12345"));
        // A second save is refused with false while the first is pending, and the refusal itself
        // raises no message.
        QVERIFY(!f.handler().save()); // one at a time
        QVERIFY(f.handler().busy() && f.prompts.messages().empty());

        flush.release();
        QTRY_COMPARE(f.prompts.messages().size(), size_t(1));
        QCOMPARE(f.prompts.lastMessage().title, messages::SaveTitle);
        QCOMPARE(button->text(), caption);
        // The full listing must be the one name, so neither the refused save nor a temporary file
        // left anything behind.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{kName});
        // Compared with the grab made before the click, although the icon moved while the flush
        // was held: the pixels were fixed when the save began.
        QVERIFY(test::largestDifference(QImage(f.dir.filePath(kName)), shown) <= 40);
    }

    // The clock stands still, so all 30 saves want the same name. The first gets it plain and the
    // following 29 are numbered from (2) to (30), without overwriting an earlier file.
    void burstInOneSecondKeepsEveryPicture() {
        Fixture f;
        const QImage first = f.onScreen();
        // Everything after the first line break is the file name. A fallback note would follow in
        // the same section, so equality also proves that the run directory took the file.
        QCOMPARE(f.save().text.section('\n', 1), kName);
        f.moveIcon(10, 50);
        const QImage later = f.onScreen();
        QStringList names{kName};
        for (int n = 2; n <= 30; ++n) {
            const QString name = QStringLiteral("Kwent2024年3月5日14时7分9秒(%1).jpg").arg(n);
            const test::ScriptedPrompts::Message seen = f.save();
            QCOMPARE(seen.title, messages::SaveTitle);
            QCOMPARE(seen.text.section('\n', 1), name);
            names << name;
        }
        // Sorted because the order of creation differs from the order of names: (10) comes before
        // (2).
        names.sort();
        QStringList left = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, names);
        QVERIFY(test::largestDifference(QImage(f.dir.filePath(kName)), first) <= 40);
        // After sorting, the first name is the one with (10), since "(" sorts before "." and "1"
        // before "2". That file was saved after the icon moved, so it must show the later picture.
        QVERIFY(test::largestDifference(QImage(f.dir.filePath(names.first())), later) <= 40);
        // Proves that the move changes more than the tolerance; otherwise the two comparisons
        // above could not tell the pictures apart.
        QVERIFY(test::largestDifference(first, later) > 40);
    }

    // Two saves with one handler: first only the run directory fails and the message explains the
    // detour, then the fallback fails too and the save is reported as failed.
    void unwritableRunDirectoryFallsBackToPictures() {
        Fixture f;
        // A folder below a regular file cannot exist, for root too.
        QFile blocker(f.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.handler().setRunDirectory(QDir::toNativeSeparators(f.dir.filePath("blocker/app")));
        const test::ScriptedPrompts::Message seen = f.save();
        const QString why = "路径中有一项不是文件夹"; // on every system
        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        QCOMPARE(withoutPathMarks(seen.text),
                 "已保存到：" + QDir::toNativeSeparators(f.pictures.path()) + "下\n" + kName +
                     "\n\n没能存到程序所在的文件夹 " +
                     QDir::toNativeSeparators(f.dir.filePath("blocker/app")) +
                     "，已改存到“图片”文件夹。\n原因：无法创建文件（" + why + "）");
        QVERIFY(QFile::exists(f.pictures.filePath(kName)));

        // Neither writable: an error naming both files, and no file anywhere.
        f.handler().setFallbackDirectory(f.dir.filePath("blocker/pictures"));
        // The picture of the first save has to go, or the folder could not be shown to be empty
        // after the second.
        QVERIFY(QFile::remove(f.pictures.filePath(kName)));
        const test::ScriptedPrompts::Message failed = f.save();
        QCOMPARE(failed.title, QString("Zelvor提示：保存失败"));
        QVERIFY(
            failed.text.contains(QDir::toNativeSeparators(f.dir.filePath("blocker/app/") + kName)));
        QVERIFY(failed.text.contains(
            QDir::toNativeSeparators(f.dir.filePath("blocker/pictures/") + kName)));
        QVERIFY(emptyFolder(f.pictures.path()));
    }

    // An installed program saves into the Pictures folder, made when missing, and says so; a
    // copy that was unpacked or built saves beside itself.
    void installedSavesIntoPictures() {
        Fixture f;
        // Only the parent is made, so the last folder, 图片, is left for the save to create.
        QVERIFY(QDir(f.pictures.path()).mkdir("home"));
        const QString pictures = QDir::toNativeSeparators(f.pictures.filePath("home/图片"));
        f.handler().setFallbackDirectory(pictures);
        f.handler().setInstalled(true);
        const test::ScriptedPrompts::Message seen = f.save();
        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        QCOMPARE(withoutPathMarks(seen.text),
                 "已保存到：" + pictures + "下\n" + kName +
                     "\n\n安装的 Pelomir 把图片存到你的“图片”文件夹。");
        QVERIFY(QFile::exists(pictures + QDir::separator() + kName));
        // The run directory is writable here, so its emptiness shows that an installed program
        // prefers Pictures and does not merely fall back to it.
        QVERIFY(emptyFolder(f.dir.path()));

        // The same handler switches back for its next save, and its message no longer carries the
        // paragraph about installed programs.
        f.handler().setInstalled(false);
        QCOMPARE(withoutPathMarks(f.save().text),
                 "已保存到：" + QDir::toNativeSeparators(f.dir.path()) + "下\n" + kName);
        QVERIFY(QFile::exists(f.dir.filePath(kName)));
    }

    // The installer's marker beside the program is what makes it an installed one.
    void installedMarkerDecides() {
        Fixture f;
        const QString program = QDir::toNativeSeparators(f.dir.filePath("bin"));
        QVERIFY(QDir().mkpath(program));
        const QString marker = installedMarkerOf(program);
        // The marker may lie in a folder of its own, which has to exist before the file can be
        // created.
        QVERIFY(QDir().mkpath(QFileInfo(marker).absolutePath()));
        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Nothing is written into it: an empty marker is enough, as its presence is what counts.
        file.close();
        // A handler of its own, built once the marker exists; the second one is built after its
        // removal. Both get the same writable program folder and the same pictures folder, so only
        // the marker can explain where each file lands.
        SaveHandler installed(f.main->document(), f.main->view(), f.prompts, program);
        installed.setClock([] { return kMoment; });
        installed.setFallbackDirectory(f.pictures.path());
        QVERIFY(test::saveAndWait(installed));
        QVERIFY(QFile::exists(f.pictures.filePath(kName)));
        QVERIFY(QFile::remove(marker));
        SaveHandler portable(f.main->document(), f.main->view(), f.prompts, program);
        portable.setClock([] { return kMoment; });
        portable.setFallbackDirectory(f.pictures.path());
        QVERIFY(test::saveAndWait(portable));
        QVERIFY(QFile::exists(program + QDir::separator() + kName));
    }

    void fullDisk_data() {
        QTest::addColumn<bool>("picturesFull");
        QTest::newRow("pictures folder takes the save") << false;
        QTest::newRow("pictures folder full too") << true;
    }
    void fullDisk() {
        QFETCH(bool, picturesFull);
        Fixture f;
        int writes = 0;
        // The run directory is tried first, so write number 1 belongs to it. With picturesFull
        // false that one fails and later writes succeed; with true every write fails, in both
        // folders.
        f.handler().writer().setWriteHookForTesting(
            [&writes, picturesFull](const char*, qint64 size) -> qint64 {
                if (++writes == 1 || picturesFull) {
                    // A result of -1 means failure and errno carries the reason, which the message
                    // then gives as 磁盘空间不足.
                    errno = ENOSPC;
                    return -1;
                }
                // Reports the whole block as written. The test afterwards checks that the file
                // exists, not what it contains.
                return size;
            });
        const test::ScriptedPrompts::Message seen = f.save();
        // Holds for both rows: the failed attempt must clean up its partly written file even when
        // the save succeeds elsewhere.
        QVERIFY(emptyFolder(f.dir.path()));
        if (picturesFull) {
            QCOMPARE(seen.title, QString("Zelvor提示：保存失败"));
            // The reason appears twice, once for each folder that was tried.
            QCOMPARE(seen.text.count("磁盘空间不足"), 2);
            QVERIFY(seen.text.contains(QDir::toNativeSeparators(f.dir.filePath(kName))));
            QVERIFY(seen.text.contains(QDir::toNativeSeparators(f.pictures.filePath(kName))));
            QVERIFY(emptyFolder(f.pictures.path()));
            return;
        }
        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        // The closing empty line shows that an explanation follows; its reason is checked
        // separately below.
        QVERIFY(withoutPathMarks(seen.text).startsWith(
            "已保存到：" + QDir::toNativeSeparators(f.pictures.path()) + "下\n" + kName + "\n\n"));
        QVERIFY(seen.text.contains("磁盘空间不足"));
        QVERIFY(QFile::exists(f.pictures.filePath(kName)));
    }

    // Without a home folder the Pictures folder would lie at the file
    // system's root: nothing is made there, and the message says why.
    void noHomeFolderMeansNowhereToSave() {
#if defined(Q_OS_WIN)
        QSKIP("Windows names the Pictures folder without HOME");
#endif
        Fixture f;
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("HOME");
        // On Linux, Qt also looks below XDG_CONFIG_HOME for the user's folder names, so clearing
        // HOME alone could still yield a Pictures folder.
        qunsetenv("XDG_CONFIG_HOME");
        // Listed before the handler exists, so that anything it creates at the root shows up in
        // the comparison at the end.
        const QStringList rootBefore = QDir::root().entryList(QDir::AllEntries | QDir::Hidden);
        // Finds its Pictures folder as the program does.
        SaveHandler handler(f.main->document(), f.main->view(), f.prompts, QString());
        // Restored right after construction and before the first check that can return early, so
        // the following tests do not run without a home.
        qputenv("HOME", home);
        // qgetenv returns a null array for a variable that was not set. Such a variable stays
        // unset instead of becoming an empty one.
        if (!config.isNull()) {
            qputenv("XDG_CONFIG_HOME", config);
        }
        QFile blocker(f.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With the run directory blocked as well, the save depends on a Pictures folder and has to
        // fail for want of one.
        handler.setRunDirectory(QDir::toNativeSeparators(f.dir.filePath("blocker/app")));
        handler.setClock([] { return kMoment; });

        QVERIFY(test::saveAndWait(handler));
        const test::ScriptedPrompts::Message seen = f.prompts.lastMessage();
        QCOMPARE(seen.title, QString("Zelvor提示：保存失败"));
        QVERIFY(seen.text.contains("没有可以保存图片的地方"));
        QVERIFY(seen.text.contains(kName));
        QCOMPARE(QDir::root().entryList(QDir::AllEntries | QDir::Hidden), rootBefore);
    }

    // press is the button chosen, opens whether the desktop manages to show the folder, and
    // unwritable whether the save has to fall back to Pictures first.
    void openFolderButton_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("opens the folder") << "打开文件夹" << true << false;
        QTest::newRow("opens pictures after a fallback") << "打开文件夹" << true << true;
        QTest::newRow("no file manager") << "打开文件夹" << false << false;
        QTest::newRow("确定 opens nothing") << "确定" << true << false;
    }
    void openFolderButton() {
        QFETCH(QString, press);
        QFETCH(bool, opens);
        QFETCH(bool, unwritable);
        Fixture f;
        QString folder = f.dir.path();
        if (unwritable) {
            // This folder is never created, so the save goes to Pictures and the button must open
            // that folder instead.
            f.handler().setRunDirectory(QDir::toNativeSeparators(f.dir.filePath("missing")));
            folder = f.pictures.path();
        }
        f.prompts.setFolderOpens(opens);
        f.prompts.pressInChoice(press == "确定" ? 1 : 0);
        QVERIFY(test::saveAndWait(f.handler()));
        // The first message, not the last: when the folder cannot be opened, a second one follows
        // the report of the save.
        const test::ScriptedPrompts::Message seen = f.prompts.messages().front();
        QCOMPARE(seen.title, messages::SaveTitle);
        // value() gives an empty string for an index that is out of range, so a button that is not
        // there fails the comparison instead of stopping the program.
        QCOMPARE(seen.buttons.value(press == "确定" ? 1 : 0), press);
        if (press == "确定") {
            QVERIFY(f.prompts.openedFolders().isEmpty());
            QCOMPARE(f.prompts.messages().size(), size_t(1));
            return;
        }
        QCOMPARE(f.prompts.openedFolders(), QStringList{QDir::toNativeSeparators(folder)});
        // A folder that opens needs no further message; one that does not adds a second, which
        // names the folder so that the user can find it by hand.
        QCOMPARE(f.prompts.messages().size(), size_t(opens ? 1 : 2));
        if (!opens) {
            QCOMPARE(f.prompts.lastMessage().title, messages::SaveTitle);
            QVERIFY(f.prompts.lastMessage().text.contains(QDir::toNativeSeparators(folder)));
        }
    }
};

// Supplies main() with the application object that the windows need. The moc output is included
// after it because a class with Q_OBJECT defined in a source file needs its generated code in the
// same unit.
QTEST_MAIN(SaveHandlerTest)
#include "SaveHandlerTest.moc"
