#include "WindowScene.h"
#include "app/EditMenus.h"
#include "features/BackgroundWork.h"
#include "features/DesignHandler.h"
#include "features/ExportPicture.h"
#include "features/Messages.h"
#include "platform/archive/ZipArchive.h"
#include "platform/skin/SkinEdit.h"
#include "support/HeldHook.h"
#include "support/KeyDriver.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pelomir;

namespace {

QByteArray exported(const AvatarDocument& d) {
    return encodeExport(exportImage(d, 640, true), ExportFormat::Png);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// 保存作品 and 打开作品 through the real window: its keys and the avatar's menu.
class DesignFileWindowTest : public QObject, test::WindowScene {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Something of everything on the window's document, as gestures make it.
    void makeDesign() {
        const QImage noise =
            test::premultipliedNoise({300, 200}, 11, [](QRandomGenerator&) { return 255; });
        editor().changePicture(Layer::Avatar, holdPicture(test::encoded(noise, "JPEG")).picture);
        history().changeFraming({true, 1.8, {0.3, 0.5}}, -1);
        QVERIFY(editor().addSticker(holdPicture(test::fixtureBytes("alpha.png")).picture));
        QVERIFY(stickers().turn(30));
        StickerText::Choice words;
        words.text = QStringLiteral("新春快乐");
        QVERIFY(editor().addText(words));
    }
    // Presses the keys and waits for the save's end.
    bool saveByKeys(const QString& path) {
        m_prompts.chooseSaveFile(path);
        QSignalSpy saved(&m_main->design(), &DesignHandler::saved);
        if (!test::focusForKeys(c().number)) {
            return false;
        }
        test::pressKey(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        return (!saved.isEmpty() || saved.wait(10000)) && saved.first().first().toBool();
    }
    // Presses the keys and waits until the reading is over, opened or refused.
    bool openByKeys(const QString& path) {
        m_prompts.chooseFile(path);
        QSignalSpy busy(&m_main->design(), &DesignHandler::busyChanged);
        if (!test::focusForKeys(c().avatar)) {
            return false;
        }
        test::pressKey(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        return QTest::qWaitFor([&] { return busy.size() == 2; }, 10000);
    }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid() && openWindow()); }
    void cleanup() { closeWindow(); }

    // A design saved, the program closed and started again, the design opened: its export is
    // byte for byte the one before; the opening is one step, and undo gives the fresh start.
    void openedDesignIsTheSame() {
        makeDesign();
        const QByteArray before = exported(doc());
        const QString path = m_dir.filePath("mine.pelomir");
        QVERIFY(saveByKeys(path));
        QCOMPARE(m_prompts.saveRequests().back().defaultSuffix, QStringLiteral("pelomir"));
        QCOMPARE(m_prompts.lastMessage().title, messages::DesignSavedTitle);
        QVERIFY(QFile::exists(path));

        closeWindow();
        QVERIFY(openWindow());
        const QByteArray fresh = exported(doc());
        QVERIFY(fresh != before);
        QVERIFY(openByKeys(path));
        QCOMPARE(exported(doc()), before);
        QCOMPARE(doc().stickers().size(), size_t(2));
        QCOMPARE(stickers().selected(), -1);
        QCOMPARE(history().undoName(), messages::StepOpenDesign);
        editor().undo();
        QCOMPARE(exported(doc()), fresh);
        editor().redo();
        QCOMPARE(exported(doc()), before);
        // The opened stickers take gestures as any other: a copy gets an id of its own.
        stickers().select(1);
        QVERIFY(stickers().duplicate());
        QVERIFY(doc().stickers()[2].id != doc().stickers()[1].id);
    }

    // While a design is read the window goes on, other keys hear why they wait, and Esc drops
    // the design: the document stays, and the reading's end changes nothing.
    void escCancelsOpening() {
        makeDesign();
        const QString path = m_dir.filePath("held.pelomir");
        QVERIFY(saveByKeys(path));
        closeWindow();
        QVERIFY(openWindow());
        const DesignContent kept = DesignContent::of(doc());
        test::HeldHook gate(std::chrono::seconds(10));
        setDecodeHookForTesting([&gate] { gate.holdFirst(); });
        const auto done = gate.releaseOnExit([] { return backgroundWorkRunning() > 0; }, 10000,
                                             [] { setDecodeHookForTesting({}); });
        m_prompts.chooseFile(path);
        QVERIFY(test::focusForKeys(c().avatar));
        test::pressKey(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return gate.holding(); }, 5000));
        QVERIFY(m_main->design().busy());
        test::pressKey(Qt::Key_Delete);
        QVERIFY(editor().hint().showing(messages::DesignUnderWay));
        test::pressKey(Qt::Key_Escape);
        QVERIFY(!m_main->design().busy());
        QVERIFY(editor().hint().showing(messages::DesignCancelled));
        gate.release();
        QVERIFY(QTest::qWaitFor([] { return backgroundWorkRunning() == 0; }, 10000));
        QTest::qWait(50); // the result, had it been wanted, would have come by now
        QVERIFY(DesignContent::of(doc()) == kept);
        QCOMPARE(history().undoCount(), 0);
    }

    // The avatar's menu carries both, with their keys.
    void avatarMenuCarriesThem() {
        QMenu& menu = m_main->menus().avatarMenu();
        QStringList found;
        for (QAction* action : menu.actions()) {
            if (action->text() == messages::MenuSaveDesign) {
                QCOMPARE(action->shortcut(), QKeySequence(EditMenus::kSaveDesignKeys));
                found << action->text();
            } else if (action->text() == messages::MenuOpenDesign) {
                QCOMPARE(action->shortcut(), QKeySequence(EditMenus::kOpenDesignKeys));
                found << action->text();
                m_prompts.chooseFile(std::nullopt);
                action->trigger();
                QCOMPARE(m_prompts.fileRequests().back().title, messages::OpenDesignTitle);
            }
        }
        QCOMPARE(found, (QStringList{messages::MenuSaveDesign, messages::MenuOpenDesign}));
    }

    // A file that is not a design, or not one of ours to open, is refused with a message that
    // says why, and the document and its history stay as they were.
    void refusedFilesChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"damaged", "newer", "empty", "picture", "folder", "missing"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    void refusedFilesChangeNothing() {
        QFETCH(QString, kind);
        makeDesign();
        const QString good = m_dir.filePath("good.pelomir");
        QVERIFY(saveByKeys(good));
        const QByteArray design = test::contentOf(good);
        const QString path = m_dir.filePath(kind + ".pelomir");
        QString expected;
        if (kind == "damaged") {
            QByteArray bad = design;
            bad[bad.size() / 2] = char(bad[bad.size() / 2] ^ 0x20);
            QVERIFY(writeFile(path, bad));
            expected = messages::designDamaged(path);
        } else if (kind == "newer") {
            std::vector<ZipEntry> entries =
                ZipReader::read(design, {[](const QString&) { return true; }, 99, 1 << 30}).entries;
            entries[0].data.replace("\"version\": 1", "\"version\": 2");
            QVERIFY(writeFile(path, ZipWriter::write(entries)));
            expected = messages::designNewer(path);
        } else if (kind == "empty") {
            QVERIFY(writeFile(path, {}));
            expected = messages::fileEmpty(path);
        } else if (kind == "picture") {
            QVERIFY(writeFile(path, test::fixtureBytes("alpha.png")));
            expected = messages::designDamaged(path);
        } else if (kind == "folder") {
            QVERIFY(QDir(m_dir.path()).mkdir(kind + ".pelomir"));
            expected = messages::fileUnreadable(path);
        } else {
            expected = messages::fileUnreadable(path);
        }
        const DesignContent kept = DesignContent::of(doc());
        const int steps = history().undoCount();
        QVERIFY(openByKeys(path));
        QCOMPARE(m_prompts.lastMessage().text, expected);
        QCOMPARE(m_prompts.lastMessage().title, messages::DesignFailedTitle);
        QVERIFY(DesignContent::of(doc()) == kept);
        QCOMPARE(history().undoCount(), steps);
    }

    // The save dialog asked before replacing: a file chosen with the ending is replaced; a name
    // typed without it gets it and replaces nothing that has it.
    void replacesOnlyWhatTheDialogAsked() {
        const QString asked = m_dir.filePath("asked.pelomir");
        const QString bare = m_dir.filePath("bare");
        QVERIFY(writeFile(asked, "an older design"));
        QVERIFY(writeFile(bare + ".pelomir", "someone else's"));
        QVERIFY(saveByKeys(asked));
        QVERIFY(test::contentOf(asked) != QByteArray("an older design"));
        QVERIFY(saveByKeys(bare));
        QCOMPARE(test::contentOf(bare + ".pelomir"), QByteArray("someone else's"));
        QVERIFY(QFile::exists(m_dir.filePath("bare(2).pelomir")));
    }
};

QTEST_MAIN(DesignFileWindowTest)
#include "DesignFileWindowTest.moc"
