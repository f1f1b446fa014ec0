/*
 * Opens the main window, puts GIFs built in memory into the document and checks when the animation
 * clock ticks, which frame is shown and what the avatar box draws. A slot changes the avatar or
 * the stickers, then waits in the event loop for a frame or sends Space to the focused box; init()
 * and cleanup() open and close the window around it. Frames follow real time, so waits for
 * something to happen poll up to a limit.
 */
#include "WindowScene.h"
#include "features/AnimationClock.h"
#include "features/AvatarDocument.h"
#include "features/ExportHandler.h"
#include "features/HeldPicture.h"
#include "support/AnimatedPictures.h"
#include "support/KeyDriver.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;
using namespace pelomir::test;

namespace {

// Frames name their colour by its place here: 0 red, 1 green, 2 blue. The sticker test counts on
// red having no blue and blue no red.
const std::vector<QRgb> kPalette{qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220)};

// Three frames of one colour each, a tenth of a second apart, for ever.
PictureRef threeColours() {
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 3; ++i) {
        // i is the palette entry; 10 is in hundredths of a second, so a round takes 300 ms.
        frames.emplace_back(QRect(0, 0, 120, 120), i, 1, 10);
    }
    // The last 0 means without end; playsAsManyTimesAsTold() passes -1 and the clock stops by
    // itself.
    return holdPicture(makeAnimatedGif(QSize(120, 120), kPalette, frames, 0)).picture;
}

} // namespace

// QObject has to stay the first base, as moc demands of a class with several.
class AnimationPlayTest : public QObject, public WindowScene {
    Q_OBJECT

    QImage boxShot() const { return c().window->grabContent(c().avatar->geometry()).toImage(); }
    // The corner where the frame label sits, and the middle of the picture.
    QImage corner() const {
        const QImage shot = boxShot();
        return shot.copy(0, 0, shot.width() / 3, shot.height() / 5);
    }

private Q_SLOTS:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void stillAvatarNeverWakes() {
        QVERIFY(!doc().picture(Layer::Avatar)->animated());
        QVERIFY(!m_main->clock().ticking());
        editor().changePicture(Layer::Avatar,
                               holdImage(QImage(QSize(50, 50), QImage::Format_RGB32)));
        QVERIFY(!m_main->clock().ticking());
    }

    // The box shows each frame in turn with its number in the corner; Space pauses it.
    void boxPlaysAndSpacePauses() {
        editor().changePicture(Layer::Avatar, threeColours());
        QVERIFY(m_main->clock().ticking());
        const QImage firstLabel = corner();
        // Frames count from 0, so 1 is the second, due after 100 ms. If the polling misses it, it
        // comes round again 300 ms later.
        QTRY_COMPARE_WITH_TIMEOUT(doc().shownFrame(), 1, 1000);
        QApplication::processEvents();
        QVERIFY(corner() != firstLabel); // "2/3" now
        // The middle is clear of the label, so a change there means that the picture itself moved
        // on.
        const QRgb middle = boxShot().pixel(boxShot().rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(boxShot().pixel(boxShot().rect().center()) != middle, 1000);

        c().avatar->setFocus();
        QCOMPARE(QApplication::focusWidget(), c().avatar);
        pressKey(Qt::Key_Space);
        QVERIFY(m_main->clock().paused());
        QVERIFY(!m_main->clock().ticking());
        QApplication::processEvents();
        keepShot(c().window->grab().toImage(), "animation-paused");
        // Read once the pause holds and the events are dealt with, so both stand for the frame at
        // rest.
        const int held = doc().shownFrame();
        const QImage pausedShot = boxShot();
        QTest::qWait(350);
        QCOMPARE(doc().shownFrame(), held);
        QCOMPARE(boxShot(), pausedShot);
        pressKey(Qt::Key_Space);
        QVERIFY(!m_main->clock().paused());
        QTRY_VERIFY_WITH_TIMEOUT(doc().shownFrame() != held, 1000);
    }

    void nothingMovesWhileHiddenOrMinimised() {
        editor().changePicture(Layer::Avatar, threeColours());
        QVERIFY(m_main->clock().ticking());
        c().window->hide();
        // No events run in between: the clock has to stop within hide() itself.
        QVERIFY(!m_main->clock().ticking());
        // Minimised, the window counts as shown again, so being hidden is no longer what keeps the
        // clock still.
        c().window->showMinimized();
        QApplication::processEvents();
        QVERIFY(!m_main->clock().ticking());
        c().window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(c().window));
        QTRY_VERIFY(m_main->clock().ticking());
    }

    // A moving sticker over a still avatar plays on its own clock, and Space pauses it too.
    void stickerPlaysOnItsOwnClock() {
        std::vector<GifFrameSpec> frames{{QRect(0, 0, 40, 40), 0, 1, 10},
                                         {QRect(0, 0, 40, 40), 2, 1, 10}};
        Sticker sticker;
        sticker.picture = holdPicture(makeAnimatedGif(QSize(40, 40), kPalette, frames)).picture;
        // The checks read the middle of the box, so the new place must cover it.
        sticker.place = doc().newStickerPlace({40, 40});
        sticker.id = 7;
        QVERIFY(!m_main->clock().ticking());
        doc().setStickers({sticker});
        QVERIFY(m_main->clock().ticking());
        const auto centre = [this] {
            const QImage shot = boxShot();
            return QColor(shot.pixel(shot.rect().center()));
        };
        // The clip opens on red, so blue shows that it moved and red after it that it went round.
        QTRY_VERIFY_WITH_TIMEOUT(centre().blue() > 150, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(centre().red() > 150, 1000);
        c().avatar->setFocus();
        pressKey(Qt::Key_Space);
        QVERIFY(!m_main->clock().ticking());
        const qint64 held = doc().stickerTime();
        QTest::qWait(250);
        QCOMPARE(doc().stickerTime(), held);
        // The clock is still paused when the last moving thing goes; that pause must not hold back
        // the next animation.
        doc().setStickers({});
        pressKey(Qt::Key_Space); // nothing moves: the key does nothing
        QVERIFY(!m_main->clock().ticking());
        editor().changePicture(Layer::Avatar, threeColours()); // a new animation plays
        QVERIFY(!m_main->clock().paused());
        QVERIFY(m_main->clock().ticking());
    }

    // A long export shows its progress over the window; its 取消 stops it, nothing written.
    void exportProgressCancels() {
        std::vector<GifFrameSpec> frames;
        // Sixty frames at 2048 pixels square keep the export busy until its progress has come up
        // and been clicked.
        for (int i = 0; i < 60; ++i) {
            frames.emplace_back(QRect(0, 0, 120, 120), i % 3, 1, 10);
        }
        editor().changePicture(
            Layer::Avatar,
            holdPicture(makeAnimatedGif(QSize(120, 120), kPalette, frames, 0)).picture);
        QTemporaryDir dir;
        m_prompts.chooseExport(ExportChoice{2048, false});
        m_prompts.chooseSaveFile(dir.filePath("long.gif"));
        QSignalSpy finished(&m_main->exporter(), &ExportHandler::finished);
        m_main->exporter().exportAvatar();
        QProgressDialog* progress = nullptr;
        // The lookup is repeated at each try, as the dialog may not exist or be visible yet when
        // exportAvatar() returns.
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress = c().window->findChild<QProgressDialog*>("ExportProgress")) &&
                progress->isVisible(),
            5000);
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.first().first().toBool(), false);
        // The whole listing is compared, so a half-written file under another name would show too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QTRY_VERIFY(!c().window->findChild<QProgressDialog*>("ExportProgress"));
    }

    // An animation played its count through stays on its last frame, and Space plays it again.
    void playsAsManyTimesAsTold() {
        std::vector<GifFrameSpec> frames{{QRect(0, 0, 8, 8), 0, 1, 2},
                                         {QRect(0, 0, 8, 8), 1, 1, 2}};
        editor().changePicture(
            Layer::Avatar, holdPicture(makeAnimatedGif(QSize(8, 8), kPalette, frames, -1)).picture);
        // One round of two frames at 20 ms is over after 40 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->clock().ticking(), 1000);
        QCOMPARE(doc().shownFrame(), 1);
        c().avatar->setFocus();
        pressKey(Qt::Key_Space); // pauses what stands still: nothing moves
        pressKey(Qt::Key_Space);
        QVERIFY(m_main->clock().ticking());
    }
};

QTEST_MAIN(AnimationPlayTest)
#include "AnimationPlayTest.moc"
