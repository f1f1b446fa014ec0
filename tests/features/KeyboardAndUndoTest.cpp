/*
 * Sends key presses, drags, drops and clicks to the editor window and checks what they do to the
 * icon's place, the two layers' pictures, the hint label and the edit history. A test builds its
 * own Fixture, checks ready before anything else, puts the focus where the case needs it and then
 * acts through press(), dragIcon() or the pointer. Focus matters throughout, as the number box
 * keeps its editing keys while the pictures and buttons let the arrows move the icon. The undo
 * tests compare State snapshots or history counts taken before and after a step, so work that ends
 * later, such as a decode or a download, has to be waited for before the next snapshot.
 */
#include "GestureScene.h"
#include "features/DownloadHandler.h"
#include "features/Messages.h"
#include "support/EnvironmentGuard.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUrl>

using namespace pelomir;
using test::GestureScene;

namespace {

// One key press as test data. Written as {Qt::Key_Right} it has no modifiers, since the second
// member falls back to its default.
struct Key {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
using Keys = QList<Key>;

// Where the keyboard focus is when the keys are sent. NumberBox is where a new fixture already has
// it, so the tests have no branch for that value.
enum class Focus { NumberBox, Pictures, Button };

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// What undo and redo bring back: the icon's place and both layers' pictures.
struct State {
    QPoint icon;
    PictureRef iconPicture;
    PictureRef avatarPicture;
    // Compares all three members, so an undo that restores the icon's place but disturbs a picture
    // still leaves the states unequal.
    bool operator==(const State&) const = default;
};

struct Fixture : GestureScene {
    // Runs start() while the fixture is being constructed and keeps its result, because QVERIFY
    // works by returning from the test function and cannot do so from here.
    bool ready = start();

    State state() const { return {icon->pos(), picture(Layer::Icon), picture(Layer::Avatar)}; }
    void press(const Keys& keys) const {
        for (const Key& k : keys) {
            key(k.key, k.modifiers);
        }
    }
    // Runs the event loop while it waits, so the timers that hide the guide can fire. It returns
    // at once if the guide is already hidden, and false if it still shows after 3 seconds.
    bool waitForGuideToGo() const {
        return QTest::qWaitFor([this] { return !guide()->isVisible(); }, 3000);
    }
    // Pressed 4 pixels into the icon and carried one pixel, the move starts
    // with the pointer (5, 4) from the icon's corner.
    void dragIcon(QPoint to) const {
        // Read before the press, because the icon's position changes during the drag. For a target
        // of (36, 76) the pointer is released at (41, 80), which puts the icon's corner on (36,
        // 76). A target out of reach ends where the placement holds the icon instead.
        const QPoint from = icon->pos();
        test::PointerDriver p = pointer();
        p.press(from + QPoint(4, 4));
        p.moveTo(from + QPoint(5, 4));
        p.glideTo(to + QPoint(5, 4));
        p.release();
    }
    // Returns an empty path when the picture could not be saved. The file format follows from the
    // name's suffix.
    QString pictureFile(const QString& name, QColor colour) const {
        const QString path = QDir(dir.path()).filePath(name);
        return test::filled({16, 16}, colour).save(path) ? path : QString();
    }
    // A picture of noise, which PNG cannot make smaller: some 5 MB.
    QString noiseFile(const QString& name, quint32 seed) const {
        // 1300 x 1300 pixels at three stored bytes each make 5,070,000 bytes of noise. The fourth
        // byte of an RGB32 pixel is filled too but carries no colour.
        QImage image(1300, 1300, QImage::Format_RGB32);
        // A fixed seed gives the same picture on every run, and different seeds give pictures that
        // can be told apart.
        QRandomGenerator random(seed);
        for (int y = 0; y < image.height(); ++y) {
            // A row of this format holds one 32-bit value per pixel, so width() random values fill
            // it exactly.
            auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
            random.fillRange(row, image.width());
        }
        const QString path = QDir(dir.path()).filePath(name);
        // Quality 100 asks for the least compression. PNG stays lossless, so the pixels read back
        // are the ones written.
        return image.save(path, "PNG", 100) ? path : QString();
    }
    // The answer to the file dialog is scripted before the click that opens it. The prompts are
    // taken away again only after the wait, so they stay in place while the import runs.
    void importIcon(const QString& path) {
        prompts.chooseFile(path);
        main->setPrompts(&prompts);
        pointer().click(widget(names::IconImportButton)->geometry().center());
        test::waitForImport(editor().importer());
        main->setPrompts(nullptr);
    }
};

} // namespace

// Test data columns pass through Qt's meta-type system, which has to know these types. The macro
// specialises a Qt template and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(Keys)

class KeyboardAndUndoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected places follow from one rule: an arrow moves the icon one pixel, or ten with
    // Shift.
    void arrowsPlaceTheIcon_data() {
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QPoint>("place");
        const QPoint s = GestureScene::kIconStart;
        QTest::newRow("right") << Focus::Pictures << s << Keys{{Qt::Key_Right}} << s + QPoint(1, 0);
        QTest::newRow("shift+up") << Focus::Pictures << s << Keys{{Qt::Key_Up, kShift}}
                                  << s + QPoint(0, -10);
        // Two single steps and one of ten to the left make 12, and the Shift+Down adds 10
        // downwards.
        QTest::newRow("mixed") << Focus::Pictures << s
                               << Keys{{Qt::Key_Left},
                                       {Qt::Key_Left},
                                       {Qt::Key_Down, kShift},
                                       {Qt::Key_Left, kShift}}
                               << s + QPoint(-12, 10);
        // Arrows on the keypad arrive with KeypadModifier set, which must not count as a modifier
        // that blocks the move, as Ctrl and Alt do in the next row.
        QTest::newRow("keypad arrow")
            << Focus::Pictures << s << Keys{{Qt::Key_Down, Qt::KeypadModifier}} << s + QPoint(0, 1);
        QTest::newRow("ctrl or alt with an arrow")
            << Focus::Pictures << s << Keys{{Qt::Key_Left, kCtrl}, {Qt::Key_Up, Qt::AltModifier}}
            << s;
        // 12 pixels of the icon (its opaque left half, 30 wide) stay in the 369 x 253 window.
        QTest::newRow("held at the window's edge")
            << Focus::Pictures << QPoint(350, 240)
            << Keys{{Qt::Key_Right, kShift}, {Qt::Key_Down, kShift}} << QPoint(357, 241);
        // At least 12 of the 30 opaque columns must show, so x may not go below -18, and y may not
        // pass 253 - 12 = 241. The first press aims at (-65, 260) and is pulled to (-18, 241). The
        // second gives x = -8, and three Shift+Up and one Up take y from 241 to 210.
        QTest::newRow("back from out of reach at the first press")
            << Focus::Pictures << QPoint(-75, 260)
            << Keys{{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Up, kShift},
                    {Qt::Key_Up, kShift},    {Qt::Key_Up, kShift},    {Qt::Key_Up}}
            << QPoint(-8, 210);
        // A focused button would otherwise move the focus with the arrows.
        QTest::newRow("focus on a button")
            << Focus::Button << s << Keys{{Qt::Key_Up}, {Qt::Key_Left}} << s + QPoint(-1, -1);
        // With the focus here the arrows belong to the text cursor, so the icon must end where it
        // started.
        QTest::newRow("focus in the number box")
            << Focus::NumberBox << s
            << Keys{{Qt::Key_Left}, {Qt::Key_Up}, {Qt::Key_Down, kShift}, {Qt::Key_Right, kShift}}
            << s;
    }
    void arrowsPlaceTheIcon() {
        QFETCH(Focus, focus);
        QFETCH(QPoint, start);
        QFETCH(Keys, keys);
        QFETCH(QPoint, place);
        Fixture f;
        QVERIFY(f.ready);
        f.placeIcon(start);
        if (focus == Focus::Pictures) {
            f.focusPictures();
            QVERIFY(!f.number->hasFocus());
        } else if (focus == Focus::Button) {
            // The third Tab lands on the download button, which holds only because the focus
            // starts in the number box.
            for (int i = 0; i < 3; ++i) { // past the avatar and the icon
                f.key(Qt::Key_Tab);
            }
            QCOMPARE(QApplication::focusWidget(), f.widget(names::DownloadButton));
        }
        f.press(keys);
        QCOMPARE(f.icon->pos(), place);
        // The icon's place alone would not reveal an arrow that moved the icon and the focus too.
        if (focus == Focus::Button) {
            QCOMPARE(QApplication::focusWidget(), f.widget(names::DownloadButton));
        }
    }

    // Ctrl+S, Ctrl+O and Ctrl+Shift+O do what their buttons do, wherever the focus is.
    void shortcutsPressTheirButtons_data() {
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<Key>("key");
        QTest::addColumn<std::optional<Layer>>("changed"); // gets the file; none: a save
        const Key open{Qt::Key_O, kCtrl};
        const Key openIcon{Qt::Key_O, kCtrl | kShift};
        const Key save{Qt::Key_S, kCtrl};
        QTest::newRow("Ctrl+O from the number box")
            << Focus::NumberBox << open << std::optional(Layer::Avatar);
        QTest::newRow("Ctrl+Shift+O from the number box")
            << Focus::NumberBox << openIcon << std::optional(Layer::Icon);
        QTest::newRow("Ctrl+S from the number box")
            << Focus::NumberBox << save << std::optional<Layer>();
        QTest::newRow("Ctrl+O from the pictures")
            << Focus::Pictures << open << std::optional(Layer::Avatar);
        QTest::newRow("Ctrl+Shift+O from a button")
            << Focus::Button << openIcon << std::optional(Layer::Icon);
        QTest::newRow("Ctrl+S from the pictures")
            << Focus::Pictures << save << std::optional<Layer>();
    }
    void shortcutsPressTheirButtons() {
        QFETCH(Focus, focus);
        QFETCH(Key, key);
        QFETCH(std::optional<Layer>, changed);
        Fixture f;
        QVERIFY(f.ready);
        test::ScriptedPrompts prompts;
        f.main->setPrompts(&prompts);
        // Typed so that the check at the end can show that neither the shortcut nor the import or
        // save behind it touched the text.
        QTest::keyClicks(f.number, "12345");
        if (focus == Focus::Pictures) {
            f.focusPictures();
        } else if (focus == Focus::Button) {
            f.widget(names::SaveButton)->setFocus(Qt::TabFocusReason);
        }
        const QString path = f.pictureFile("green.png", Qt::green);
        // Scripted for the save rows as well. There the empty list of file requests shows that
        // saving did not open the dialog.
        prompts.chooseFile(path);
        const State before = f.state();
        f.press({key});
        if (!changed) {
            // The save can end after the key press has returned, so its message is awaited before
            // the folder is counted. Exactly one file means the shortcut fired once.
            QTRY_COMPARE(prompts.lastMessage().title, messages::SaveTitle);
            QCOMPARE(QDir(f.dir.path()).entryList({"Kwent*.jpg"}).size(), 1);
            QVERIFY(prompts.fileRequests().empty());
            QCOMPARE(f.state(), before);
        } else {
            QCOMPARE(prompts.fileRequests().size(), size_t(1));
            QCOMPARE(f.picture(*changed)->image().pixelColor(0, 0), QColor(Qt::green));
            // Ruling out both earlier pictures shows that the layer got a new one, not its old
            // picture or the other layer's.
            QVERIFY(f.picture(*changed) != before.avatarPicture &&
                    f.picture(*changed) != before.iconPicture);
            QVERIFY(prompts.messages().empty());
            // Taken back like the button's import (in the number box Ctrl+Z is the box's own).
            if (focus != Focus::NumberBox) {
                f.press({{Qt::Key_Z, kCtrl}});
                QCOMPARE(f.state(), before);
            }
        }
        QCOMPARE(f.number->text(), QString("12345"));
        // prompts is declared after f and so destroyed before it, which is why the window lets go
        // of it here.
        f.main->setPrompts(nullptr);
    }

    // The picture boxes take the keys in turn after the number box, with a focus mark.
    void tabReachesThePictures() {
        Fixture f;
        QVERIFY(f.ready);
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.avatar);
        // Taken while the avatar has the focus. The grab after the next Tab must differ, which
        // proves there is a focus mark without fixing how it looks.
        const QImage marked = f.avatar->grab().toImage();
        // The avatar has the focus here, yet the arrow moves the icon. The same holds below with
        // the focus on the icon, where the two moves add up to (1, 10).
        f.key(Qt::Key_Right);
        QCOMPARE(f.icon->pos(), GestureScene::kIconStart + QPoint(1, 0));
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.icon);
        QVERIFY(f.avatar->grab().toImage() != marked);
        f.key(Qt::Key_Down, kShift);
        QCOMPARE(f.icon->pos(), GestureScene::kIconStart + QPoint(1, 10));
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.widget(names::DownloadButton));
    }

    // While the number box has the focus, its editing keys edit the number.
    void numberBoxKeepsItsKeys() {
        Fixture f;
        QVERIFY(f.ready);
        QTest::keyClicks(f.number, "12345");
        // The cursor stands after the 5. Left puts it between 4 and 5, and Shift+Left then selects
        // the 4.
        f.press({{Qt::Key_Left}, {Qt::Key_Left, kShift}});
        QCOMPARE(f.number->selectedText(), QString("4"));
        f.press({{Qt::Key_C, kCtrl}});
        QCOMPARE(QApplication::clipboard()->text(), QString("4"));
        // Ctrl+C outside the box could put a picture on the clipboard, so the copied text alone is
        // not enough.
        QVERIFY(!QApplication::clipboard()->mimeData()->hasImage());
        // End drops the selection first. Without it the paste would replace the selected 4 with
        // itself and the text would stay 12345.
        f.press({{Qt::Key_End}, {Qt::Key_V, kCtrl}});
        QCOMPARE(f.number->text(), QString("123454"));
        const PictureRef avatarBefore = f.picture(Layer::Avatar);
        f.press({{Qt::Key_Z, kCtrl}});
        QCOMPARE(f.number->text(), QString("12345"));
        QCOMPARE(f.picture(Layer::Avatar), avatarBefore);
        QCOMPARE(f.icon->pos(), GestureScene::kIconStart);
        QVERIFY(!f.guide()->isVisible());
    }

    // Home, sent where a key goes, brings the icon back where and as it came in, as one step;
    // in the number box it stays the box's.
    void homePutsTheIconBack() {
        Fixture f;
        QVERIFY(f.ready);
        const IconPlace home = f.document().iconPlace();
        const auto send = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        };
        f.dragIcon({250, 30}); // under the buttons, far from the avatar
        f.focusPictures();
        send(Qt::Key_Plus);
        send(Qt::Key_BracketRight);
        // Ends the run of look changes before the place and the step count are read, so that Home
        // is counted apart from it.
        f.main->editor().iconLook().settle();
        const IconPlace moved = f.document().iconPlace();
        // Both the centre and the look must have changed, or a Home that restores only one of them
        // would pass.
        QVERIFY(moved.centre != home.centre && moved.look != home.look);
        const int steps = f.main->editor().history().undoCount();
        send(Qt::Key_Home);
        QCOMPARE(f.document().iconPlace(), home);
        QCOMPARE(f.icon->pos(), GestureScene::kIconStart);
        QCOMPARE(f.main->editor().history().undoCount(), steps + 1);
        send(Qt::Key_Z, kCtrl);
        QCOMPARE(f.document().iconPlace(), moved);

        f.number->setFocus();
        // setText() leaves the cursor after the last digit, so position 0 afterwards shows that
        // the box itself handled Home.
        f.number->setText("10001");
        send(Qt::Key_Home);
        QCOMPARE(f.number->cursorPosition(), 0);
        QCOMPARE(f.document().iconPlace(), moved);
    }

    // Shrunk about its centre while only its edge is in the window, the icon keeps 12 pixels
    // there; the run of presses, the pull back included, is one step.
    void shrinkingKeepsTheIconInReach() {
        Fixture f;
        QVERIFY(f.ready);
        f.dragIcon({600, 100});
        const QPoint held = f.icon->pos();
        QCOMPARE(held, QPoint(357, 100)); // 12 of its opaque columns in the window
        f.focusPictures();
        const int steps = f.main->editor().history().undoCount();
        // At x = 357 the 60 pixel wide icon has its centre at 387, outside the 369 pixel window.
        // Shrunk to half about that centre, its left edge would be at 372 and nothing would show,
        // so the placement has to pull it back.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
        }
        const QRect icon = f.icon->geometry();
        QVERIFY(f.document().iconPlace().look.scale < 0.5);
        // Only the left half of the icon is opaque, and once that half is narrower than 12 pixels
        // all of it must show. An icon 20 wide needs 10 columns in the window.
        QVERIFY2(icon.left() + std::min(12, icon.width() / 2) <= f.window()->width(),
                 qPrintable(QStringLiteral("left at %1").arg(icon.left())));
        QCOMPARE(f.main->editor().history().undoCount(), steps + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, kCtrl);
        QCOMPARE(f.icon->pos(), held);
    }

    // Takes six steps of different kinds: a drag, an arrow run, a drop, a paste, a download and an
    // import. states[i] is the state after i steps, with the start at index 0, so undo walks the
    // list backwards and redo forwards.
    void undoAndRedoAcrossKinds() {
        Fixture f;
        QVERIFY(f.ready);
        LoopbackHttpServer server([png = test::encoded(test::filled({20, 20}, Qt::magenta))](
                                      const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply::http(200, png, "Content-Type: image/png\r\n");
        });
        test::EnvironmentGuard env;
        // Sends the download through the loopback server, which answers any request with the same
        // magenta picture.
        env.proxyThrough(server.url({}));
        const QString green = f.pictureFile("green.png", Qt::green);
        const QString cyan = f.pictureFile("cyan.png", Qt::cyan);

        QList<State> states{f.state()};
        f.dragIcon({36, 76});
        states << f.state();
        // Three presses without a pause form one run and so one undo step, which is why a single
        // state is stored for them.
        f.press({{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Down, kShift}});
        states << f.state();
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(green)});
        QVERIFY(test::dropOn(f.icon, {5, 5}, file));
        // A dropped file is decoded in the background, so the snapshot has to wait until the
        // picture has changed.
        QTRY_VERIFY(f.state() != states.last());
        states << f.state();
        f.pointer().moveTo(GestureScene::kAvatarSpot);
        auto* yellow = new QMimeData;
        yellow->setImageData(test::filled({20, 20}, Qt::yellow));
        f.setClipboard(yellow);
        f.press({{Qt::Key_V, kCtrl}});
        states << f.state();
        f.number->setText("10001");
        QSignalSpy fetched(&f.main->download(), &DownloadHandler::finished);
        f.pointer().click(f.widget(names::DownloadButton)->geometry().center());
        QVERIFY(fetched.wait(10000));
        states << f.state();
        f.importIcon(cyan);
        states << f.state();
        // A step that changed nothing would leave two equal neighbours, and its undo could not be
        // told from no undo at all.
        for (qsizetype i = 1; i < states.size(); ++i) {
            QVERIFY2(states[i] != states[i - 1],
                     qPrintable(QString("step %1 changed nothing").arg(i)));
        }

        // The condition lowers i before the body runs. With seven states i starts at 6 and the
        // body sees 5 down to 0, one undo for each of the six steps.
        for (qsizetype i = states.size() - 1; i-- > 0;) {
            f.press({{Qt::Key_Z, kCtrl}});
            QVERIFY2(f.state() == states[i], qPrintable(QString("undone to %1").arg(i)));
        }
        f.press({{Qt::Key_Z, kCtrl}});
        QCOMPARE(f.hint->text(), messages::NothingToUndo);
        QVERIFY(test::shownColour(f.avatar) == QColor(Qt::red));
        for (qsizetype i = 1; i < states.size(); ++i) {
            // Odd steps are redone with Ctrl+Y and even ones with Ctrl+Shift+Z, so both shortcuts
            // are tried on the same history.
            f.press({i % 2 ? Key{Qt::Key_Y, kCtrl} : Key{Qt::Key_Z, kCtrl | kShift}});
            QVERIFY2(f.state() == states[i], qPrintable(QString("redone to %1").arg(i)));
        }
        QVERIFY(test::shownColour(f.icon) == QColor(Qt::cyan));

        // A new step after an undo leaves nothing to redo.
        f.press({{Qt::Key_Z, kCtrl}, {Qt::Key_Left}, {Qt::Key_Y, kCtrl}});
        QCOMPARE(f.hint->text(), messages::NothingToRedo);
        // The undone import had changed the icon's picture and not its place, so only the Left
        // press shows, one pixel to the left of the last state.
        QCOMPARE(f.icon->pos(), states.last().icon - QPoint(1, 0));
    }

    // Twenty imports of pictures of some 5 MB each: the history holds no more than its
    // budget, and the last imports can still be taken back.
    void manyLargeImportsStayWithinTheBudget() {
        Fixture f;
        QVERIFY(f.ready);
        const QStringList files{f.noiseFile("a.png", 1), f.noiseFile("b.png", 2)};
        QList<QColor> corners; // tells the two pictures apart
        for (const QString& file : files) {
            // Guards the test's own premise: files that compressed well would not put the budget
            // under pressure.
            QVERIFY(QFileInfo(file).size() > 4'000'000);
            corners << QImage(file).pixelColor(0, 0);
        }
        QVERIFY(corners[0] != corners[1]);
        const auto shownCorner = [&f] {
            return f.picture(Layer::Avatar)->image().pixelColor(0, 0);
        };
        constexpr int kImports = 20;
        // The two files take turns, so a drop replaces the shown picture with a different one and
        // the corner pixel tells which import has arrived.
        for (int i = 0; i < kImports; ++i) {
            const PictureRef before = f.picture(Layer::Avatar);
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(files[i % 2])});
            QVERIFY(test::dropOn(f.avatar, {5, 5}, data));
            QTRY_VERIFY_WITH_TIMEOUT(f.picture(Layer::Avatar) != before, 10000);
            QCOMPARE(shownCorner(), corners[i % 2]);
        }
        const EditHistory& history = f.editor().history();
        QVERIFY2(history.heldBytes() <= EditHistory::kDefaultBudgetBytes,
                 qPrintable(QString::number(history.heldBytes())));
        // Fewer steps than imports shows that the oldest were dropped to fit the budget, and more
        // than one that the history did not shrink to the newest alone.
        QVERIFY(history.undoCount() > 1 && history.undoCount() < kImports);
        f.focusPictures();
        f.press({{Qt::Key_Z, kCtrl}});
        // The last import, i = 19, showed files[1]. One undo goes back to i = 18, which showed
        // files[0], and 20 % 2 is 0.
        QCOMPARE(shownCorner(), corners[kImports % 2]);
    }

    void arrowRunsAreSteps_data() {
        // R: a right arrow press; .: a pause as long as the guide stays; D: a
        // drag 20 pixels down.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QPoint>("afterUndo"); // the icon's offset from its start after one undo
        QTest::newRow("presses close together") << "RRR" << QPoint(0, 0);
        QTest::newRow("a pause between runs") << "RR.R" << QPoint(2, 0);
        // A drag is a step of its own and closes the run before it. Undo takes back the 20 pixels
        // down and leaves the two presses to the right.
        QTest::newRow("run cut short by a drag") << "RRD" << QPoint(2, 0);
        QTest::newRow("drag, then a run") << "DRR" << QPoint(0, 20);
        QTest::newRow("two drags") << "DD" << QPoint(0, 20);
    }
    void arrowRunsAreSteps() {
        QFETCH(QString, script);
        QFETCH(QPoint, afterUndo);
        Fixture f;
        QVERIFY(f.ready);
        f.focusPictures();
        const QPoint start = f.icon->pos();
        for (const QChar c : script) {
            if (c == 'R') {
                f.press({{Qt::Key_Right}});
            } else if (c == '.') {
                // Waiting for the guide to hide, not for a fixed time, ties the pause to what ends
                // a run.
                QVERIFY(f.waitForGuideToGo());
            } else {
                f.dragIcon(f.icon->pos() + QPoint(0, 20));
            }
        }
        f.press({{Qt::Key_Z, kCtrl}});
        QCOMPARE(f.icon->pos(), start + afterUndo);
    }

    void guideShowsWhileTheIconMoves() {
        Fixture f;
        QVERIFY(f.ready);
        // Taken before any move, as the unshaded picture to compare with.
        const QImage plain = f.screenAvatar();
        const QRect area = f.avatar->geometry();
        QVERIFY(!f.guide()->isVisible());
        test::PointerDriver p = f.pointer();
        p.press({100, 140});
        p.moveTo({101, 140});
        p.glideTo({91, 130});
        QVERIFY(f.guide()->isVisible());
        QCOMPARE(f.guide()->geometry(), area);
        // Drawn on screen: the corners are shaded, the middle is not.
        const QImage seen = f.window()->grab(area).toImage();
        QCOMPARE(seen.pixelColor(75, 75), plain.pixelColor(75, 75));
        // The avatar starts out plain red, so a lower red value is enough to show the shade. The
        // middle pixel above must match exactly.
        QVERIFY(seen.pixelColor(3, 3).red() < plain.pixelColor(3, 3).red());
        p.release();
        QVERIFY(f.guide()->isVisible()); // lingers a moment
        QVERIFY(f.waitForGuideToGo());
        // Once the guide is hidden the placement must also have stopped counting itself as
        // lingering.
        QVERIFY(!f.editor().placement().lingering());
    }

    // An empty hint stands for the label's own text, which is known only once the fixture exists.
    // Only one row waits the warning out, as that takes kWarningMs.
    void hintTellsWhereTheIconStands_data() {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("hint"); // empty: the label's own text
        QTest::addColumn<bool>("waitItOut");
        QTest::newRow("inside") << QPoint(53, 93) << QString() << false;
        // The icon's right half is transparent; only what shows counts.
        QTest::newRow("only its clear half outside") << QPoint(110, 93) << QString() << false;
        QTest::newRow("partly outside")
            << QPoint(96, 136) << messages::IconPartlyOutsideCircle << true;
        // The icon lies over the avatar's square here, but the circle leaves out the corners, and
        // the hint goes by the circle.
        QTest::newRow("in the avatar's corner")
            << QPoint(8, 48) << messages::IconPartlyOutsideCircle << false;
        QTest::newRow("beside the avatar")
            << QPoint(200, 60) << messages::IconOutsideCircle << false;
    }
    void hintTellsWhereTheIconStands() {
        QFETCH(QPoint, place);
        QFETCH(QString, hint);
        QFETCH(bool, waitItOut);
        Fixture f;
        QVERIFY(f.ready);
        f.focusPictures();
        // Starts from a warning, so that a place inside is seen to clear it.
        f.press({{Qt::Key_Right}});
        QCOMPARE(f.hint->text(), messages::IconPartlyOutsideCircle);
        // Placed one pixel short, so that the Right press makes the last move and the hint is
        // judged by a move the user could make.
        f.placeIcon(place - QPoint(1, 0));
        f.press({{Qt::Key_Right}});
        QCOMPARE(f.icon->pos(), place);
        QCOMPARE(f.hint->text(), hint.isEmpty() ? f.ownHint : hint);
        if (waitItOut) {
            // The warning outlasts the guide, then the label's own text returns
            // and no timer is left running.
            QVERIFY(f.waitForGuideToGo());
            // Checked between the two waits: the guide is gone and the warning must still be
            // there, before the longer wait for the label's own text.
            QCOMPARE(f.hint->text(), hint);
            QTRY_COMPARE_WITH_TIMEOUT(f.hint->text(), f.ownHint, IconPlacement::kWarningMs + 1000);
            QVERIFY(!f.editor().hint().pending());
        }
    }
};

// Supplies a main() that creates the application object and runs the private slots, with a _data
// slot feeding the test of the same name. The moc file is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(KeyboardAndUndoTest)
#include "KeyboardAndUndoTest.moc"
