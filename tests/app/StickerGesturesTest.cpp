#include "WindowScene.h"
#include "app/EditMenus.h"
#include "app/GalleryPopup.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarRenderer.h"
#include "features/DownloadHandler.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/ImportWait.h"
#include "support/KeyDriver.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QtMath>

using namespace pelomir;

namespace {

QImage photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
        }
    }
    return image;
}

QImage square(QColor colour) {
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// An opaque disc: its square's corners are clear.
QImage disc(QColor colour) {
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, 60, 60));
    return image;
}

// Dragged over a widget and dropped with these keys held, as the window system delivers it.
bool dropWith(QWidget* target, QPoint at, const QMimeData& data, Qt::KeyboardModifiers keys) {
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

} // namespace

class StickerGesturesTest : public QObject, test::WindowScene {
    Q_OBJECT
private:
    QPointF centreOf(int sticker) const {
        return doc().stickers().at(size_t(sticker)).place.centre;
    }
    // A green square, then a blue disc over it, both in the middle of the avatar.
    void addTwo() {
        QVERIFY(editor().addSticker(holdImage(square(Qt::green))));
        QVERIFY(editor().addSticker(holdImage(disc(Qt::blue))));
        QCOMPARE(stickers().selected(), 1);
    }

    // The avatar's menu names the sticker entries with their keys, enabled for a selection.
    void checkMenu() {
        QMenu& menu = m_main->menus().avatarMenu();
        QAction* remove = nullptr;
        for (QAction* a : menu.actions()) {
            remove = a->text() == messages::MenuDeleteSticker ? a : remove;
        }
        QVERIFY(remove);
        QCOMPARE(remove->shortcut(), QKeySequence(Qt::Key_Delete));
        m_main->menus().openMenu(c().avatar, inWindow(QPointF(8, 8)));
        QCOMPARE(remove->isEnabled(), stickers().selected() >= 0);
        menu.close();
    }

private Q_SLOTS:
    void init() {
        QVERIFY(openWindow());
        editor().changePicture(Layer::Avatar, holdImage(photo(QSize(1200, 800))));
        history().stack().clear();
    }
    void cleanup() { closeWindow(); }

    // A new sticker comes centred, its long side 40 % of the avatar's, selected, as one step
    // that undo takes back; the icon stays as it was.
    void addedStickerComesCentredAndSelected() {
        const IconPlace icon = doc().iconPlace();
        QVERIFY(editor().addSticker(holdImage(QImage(photo(QSize(200, 100))))));
        QCOMPARE(doc().stickers().size(), size_t(1));
        const QRectF frame = doc().stickerFrame(doc().stickers().front());
        const QSizeF box(doc().boxSize());
        QVERIFY(qAbs(frame.center().x() - box.width() / 2) <= 0.5);
        QVERIFY(qAbs(frame.width() - box.width() * AvatarDocument::kStickerShare) <= 1);
        QVERIFY(qAbs(frame.height() - frame.width() / 2) <= 0.5); // its own proportions
        QCOMPARE(stickers().selected(), 0);
        QCOMPARE(doc().iconPlace(), icon);
        QCOMPARE(history().undoName(), messages::StepAddSticker);
        QVERIFY(history().undo());
        QVERIFY(doc().stickers().empty());
        QCOMPARE(stickers().selected(), -1);
    }

    // A click picks the topmost sticker whose own pixels are under the pointer: the disc's
    // clear corner lets the square below be picked. Elsewhere a click picks none.
    void clickPicksByVisiblePixels() {
        addTwo();
        const QPointF middle = centreOf(1);
        const QPointF corner = middle + QPointF(-26, -26); // in both squares, off the disc
        QVERIFY(!c().icon->geometry().contains(inWindow(corner)));
        test::PointerDriver pointer(c().window);
        pointer.click(inWindow(corner));
        QCOMPARE(stickers().selected(), 0);
        pointer.click(inWindow(middle));
        QCOMPARE(stickers().selected(), 1);
        pointer.click(inWindow(QPointF(8, 8)));
        QCOMPARE(stickers().selected(), -1);
        pointer.click(inWindow(corner));
        QCOMPARE(stickers().selected(), 0);
        pointer.click(c().icon->geometry().center()); // the icon takes the keys again
        QCOMPARE(stickers().selected(), -1);
        QCOMPARE(history().undoCount(), 2); // selecting is no step
    }

    // A drag from a sticker moves it, not the avatar's framing, as one step.
    void dragMovesTheStickerAsOneStep() {
        addTwo();
        const Framing framing = doc().framing();
        const QPointF from = centreOf(1);
        test::PointerDriver pointer(c().window);
        pointer.moveTo(inWindow(from));
        pointer.press(inWindow(from));
        pointer.glideTo(inWindow(from + QPointF(24, -12)));
        pointer.release();
        QCOMPARE(centreOf(1), from + QPointF(24, -12));
        QCOMPARE(centreOf(0), from);
        QCOMPARE(doc().framing(), framing);
        QCOMPARE(history().undoName(), messages::StepMoveSticker);
        QCOMPARE(history().undoCount(), 3);
        QVERIFY(history().undo());
        QCOMPARE(centreOf(1), from);
    }

    // A corner handle of the selected sticker sizes it about its centre as the pointer goes,
    // one step, though the sticker below shows there.
    void cornerHandleSizesTheSticker() {
        addTwo();
        const Sticker before = doc().stickers().at(1);
        const QPointF corner = doc().stickerFrame(before).topLeft();
        test::PointerDriver pointer(c().window);
        pointer.moveTo(inWindow(corner));
        pointer.press(inWindow(corner));
        pointer.glideTo(inWindow(corner - QPointF(15, 15)));
        pointer.release();
        QCOMPARE(stickers().selected(), 1);
        const Sticker& after = doc().stickers().at(1);
        QCOMPARE(after.place.centre, before.place.centre);
        QVERIFY2(qAbs(after.place.look.scale / before.place.look.scale - 1.5) < 0.03,
                 qPrintable(QString::number(after.place.look.scale / before.place.look.scale)));
        QCOMPARE(history().undoName(), messages::StepStickerLook);
        QCOMPARE(history().undoCount(), 3);
    }

    // The round handle above the selected sticker turns it about its middle as the pointer
    // goes round (a quarter turn clockwise here); with Shift it stops at every 15°. It shows
    // on screen while selected. Each drag is one step.
    void turnHandleTurnsTheSticker() {
        addTwo();
        QApplication::processEvents();
        const Sticker before = doc().stickers().at(1);
        const QPointF centre = before.place.centre;
        const QPointF handle = AvatarRenderer::turnHandleAt(doc(), before);
        QVERIFY(handle.y() < doc().stickerFrame(before).top());
        const QImage shown = c().window->grabContent(c().avatar->geometry()).toImage();
        QCOMPARE(shown.pixelColor(handle.toPoint()), QColor(Qt::white));
        const qreal reach = centre.y() - handle.y();
        test::PointerDriver pointer(c().window);
        const auto turnTo = [&](QPointF from, qreal degrees) {
            const qreal a = qDegreesToRadians(degrees - 90); // clockwise from the top
            pointer.moveTo(inWindow(from));
            pointer.press(inWindow(from));
            pointer.glideTo(inWindow(centre + reach * QPointF(qCos(a), qSin(a))));
            pointer.release();
        };
        turnTo(handle, 90);
        const Sticker& turned = doc().stickers().at(1);
        QVERIFY2(qAbs(turned.place.look.angle - 90) < 1.5,
                 qPrintable(QString::number(turned.place.look.angle)));
        QCOMPARE(turned.place.centre, centre);
        QCOMPARE(turned.place.look.scale, before.place.look.scale);
        QCOMPARE(stickers().selected(), 1);
        QCOMPARE(history().undoName(), messages::StepStickerLook);
        QCOMPARE(history().undoCount(), 3);
        pointer.holdKeys(Qt::ShiftModifier);
        turnTo(AvatarRenderer::turnHandleAt(doc(), turned), 90 + 41);
        QCOMPARE(doc().stickers().at(1).place.look.angle, 135.0);
        QCOMPARE(history().undoCount(), 4);
        QVERIFY(history().undo());
        QVERIFY(history().undo());
        QCOMPARE(doc().stickers().at(1).place.look.angle, 0.0);
    }

    // The icon's keys act on the selected sticker; Delete, Ctrl+D and PageUp / PageDown are
    // its own; each run is one step, named in the menus.
    void keysActOnTheSelectedSticker() {
        addTwo();
        test::PointerDriver pointer(c().window);
        pointer.click(inWindow(centreOf(1)));
        QCOMPARE(QApplication::focusWidget(), c().avatar);
        const QPoint iconAt = doc().iconPos();
        const QPointF from = centreOf(1);
        test::pressKey(Qt::Key_Right);
        test::pressKey(Qt::Key_Right);
        test::pressKey(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(centreOf(1), from + QPointF(2, 10));
        QCOMPARE(doc().iconPos(), iconAt);
        test::pressKey(Qt::Key_Plus, Qt::ShiftModifier);
        test::pressKey(Qt::Key_BracketRight);
        const Sticker& top = doc().stickers().at(1);
        QVERIFY(top.place.look.scale > doc().stickers().at(0).place.look.scale);
        QCOMPARE(top.place.look.angle, 15.0);
        QCOMPARE(history().undoCount(), 5); // two additions, the move, the scale, the turn
        test::pressKey(Qt::Key_PageDown);
        QCOMPARE(stickers().selected(), 0);
        QCOMPARE(doc().stickers().at(0).place.look.angle, 15.0); // the disc, now the lowest
        QCOMPARE(history().undoName(), messages::StepRestackSticker);
        QVERIFY(history().undo()); // the selection follows its sticker back up, and down again
        QCOMPARE(stickers().selected(), 1);
        QVERIFY(history().redo());
        QCOMPARE(stickers().selected(), 0);
        test::pressKey(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(doc().stickers().size(), size_t(3));
        QCOMPARE(stickers().selected(), 2);
        QCOMPARE(centreOf(2), centreOf(0) + QPointF(10, 10));
        test::pressKey(Qt::Key_Delete);
        QCOMPARE(doc().stickers().size(), size_t(2));
        QCOMPARE(stickers().selected(), -1);
        QCOMPARE(history().undoName(), messages::StepDeleteSticker);
        QCOMPARE(history().undoCount(), 8);
        while (history().undo()) {
        }
        QVERIFY(doc().stickers().empty());
        QCOMPARE(doc().iconPos(), iconAt);
    }

    // Tab steps through the stickers from the selected one, then on to the icon as before.
    void tabStepsThroughTheStickers() {
        addTwo();
        test::PointerDriver pointer(c().window);
        pointer.click(inWindow(centreOf(1) + QPointF(-26, -26)));
        QCOMPARE(stickers().selected(), 0);
        test::pressKey(Qt::Key_Tab);
        QCOMPARE(stickers().selected(), 1);
        QCOMPARE(QApplication::focusWidget(), c().avatar);
        test::pressKey(Qt::Key_Tab);
        QCOMPARE(stickers().selected(), -1);
        QCOMPARE(QApplication::focusWidget(), c().icon);
    }

    // Shift+click or Shift+Enter in the gallery adds the built-in icon as a sticker at its
    // spot; a plain click still replaces the icon. The popup says so.
    void galleryAddsStickersWithShift() {
        GalleryPopup& gallery = m_main->menus().gallery();
        m_main->menus().openGallery(QPoint(10, 10));
        QVERIFY(gallery.isVisible());
        auto* ways = gallery.findChild<QLabel*>(QStringLiteral("贴纸提示"));
        QVERIFY(ways && ways->text() == messages::GalleryStickerHint);
        test::keepShot(gallery.grab().toImage(), "sticker-gallery");
        const PictureRef icon = doc().picture(Layer::Icon);
        QTest::mouseClick(gallery.button(0), Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(!gallery.isVisible());
        QCOMPARE(doc().stickers().size(), size_t(1));
        QCOMPARE(doc().picture(Layer::Icon), icon);
        m_main->menus().openGallery(QPoint(10, 10));
        test::pressKey(Qt::Key_Right);
        test::pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(doc().stickers().size(), size_t(2));
        QCOMPARE(doc().picture(Layer::Icon), icon);
        m_main->menus().openGallery(QPoint(10, 10));
        QTest::mouseClick(gallery.button(2), Qt::LeftButton);
        QCOMPARE(doc().stickers().size(), size_t(2));
        QVERIFY(doc().picture(Layer::Icon) != icon);
        // The same built-in icon again: its picture is held once for both.
        m_main->menus().openGallery(QPoint(10, 10));
        QTest::mouseClick(gallery.button(0), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(doc().stickers().size(), size_t(3));
        QCOMPARE(doc().stickers().at(2).picture, doc().stickers().at(0).picture);
        QVERIFY(doc().stickers().at(1).picture != doc().stickers().at(0).picture);
    }

    // 添加贴纸… (Ctrl+Shift+T) takes a file, Ctrl+Shift+V the clipboard's picture and a drop
    // with Shift held the dropped one, each as a new sticker; the avatar and the icon stay.
    void filePasteAndDropAddStickers() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("star.png"));
        QVERIFY(disc(Qt::yellow).save(file));
        const PictureRef avatar = doc().picture(Layer::Avatar);
        const PictureRef icon = doc().picture(Layer::Icon);
        QVERIFY(test::focusForKeys(c().avatar));
        m_prompts.chooseFile(file);
        test::pressKey(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        // A small picture may be in before the key has returned.
        QTRY_VERIFY(doc().stickers().size() == 1 && !editor().importer().busy());
        QApplication::clipboard()->setImage(square(Qt::green));
        test::pressKey(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(doc().stickers().size() == 2 && !editor().importer().busy());
        QMimeData data;
        data.setImageData(square(Qt::red));
        QVERIFY(dropWith(c().window, c().icon->geometry().center(), data, Qt::ShiftModifier));
        QTRY_VERIFY(editor().importer().busy() || doc().stickers().size() == 3);
        test::waitForImport(editor().importer());
        QCOMPARE(doc().stickers().size(), size_t(3));
        QCOMPARE(doc().picture(Layer::Avatar), avatar);
        QCOMPARE(doc().picture(Layer::Icon), icon);
        QCOMPARE(history().undoName(), messages::StepAddSticker);
        // A web address alone is no sticker: nothing is fetched, and the hint line says why.
        QMimeData address;
        address.setUrls({QUrl(QStringLiteral("http://127.0.0.1:9/star.png"))});
        QVERIFY(dropWith(c().window, c().icon->geometry().center(), address, Qt::ShiftModifier));
        QTRY_COMPARE(c().hint->text(), messages::AddressNotForSticker);
        QVERIFY(!m_main->download().busy());
        QCOMPARE(doc().picture(Layer::Icon), icon);
        checkMenu();
        QVERIFY(m_prompts.messages().empty());
    }

    // Right-clicked, a sticker is the one the avatar's menu is for: 不透明度 sets how opaque it
    // is drawn, marked as it is, one step.
    void menuSetsTheOpacity() {
        addTwo();
        m_main->menus().openMenu(c().avatar, inWindow(centreOf(1) + QPointF(-26, -26)));
        QCOMPARE(stickers().selected(), 0);
        QMenu& menu = m_main->menus().avatarMenu();
        QMenu* levels = nullptr;
        for (QAction* a : menu.actions()) {
            levels = a->text() == messages::MenuStickerOpacity ? a->menu() : levels;
        }
        QVERIFY(levels && levels->menuAction()->isEnabled());
        QAction* half = nullptr;
        for (QAction* a : levels->actions()) {
            QCOMPARE(a->isChecked(), a->data().toInt() == 100);
            half = a->data().toInt() == 50 ? a : half;
        }
        QVERIFY(half);
        test::keepShot(menu.grab().toImage(), "sticker-menu");
        half->trigger();
        menu.close();
        QCOMPARE(doc().stickers().at(0).opacity, 0.5);
        QCOMPARE(doc().stickers().at(1).opacity, 1.0);
        QCOMPARE(history().undoName(), messages::StepStickerLook);
        m_main->menus().openMenu(c().avatar, inWindow(centreOf(1) + QPointF(-26, -26)));
        QVERIFY(half->isChecked());
        menu.close();
    }

    // Past 64 stickers none is added, and the hint line says why.
    void sixtyFourAtMost() {
        const PictureRef picture = holdImage(disc(Qt::blue));
        for (int i = 0; i < AvatarDocument::kMaxStickers; ++i) {
            QVERIFY(editor().addSticker(picture));
        }
        m_main->menus().openGallery(QPoint(10, 10));
        QTest::mouseClick(m_main->menus().gallery().button(0), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(int(doc().stickers().size()), AvatarDocument::kMaxStickers);
        QCOMPARE(c().hint->text(), messages::tooManyStickers(AvatarDocument::kMaxStickers));
        test::pressKey(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(int(doc().stickers().size()), AvatarDocument::kMaxStickers);
    }

    // On screen the selected sticker shows its outline and handles; the save never does, and
    // once none is selected the screen is the saved picture.
    void selectionShowsOnScreenOnly() {
        addTwo();
        StickerStack moved = doc().stickers();
        moved[0].place.centre += QPointF(-30, -25);
        moved[1].place.look.angle = 20;
        doc().setStickers(moved);
        QApplication::processEvents();
        const QImage window = c().window->grab().toImage();
        test::keepShot(window, "two-stickers-selected");
        const QImage selected = c().window->grabContent(c().avatar->geometry()).toImage();
        const ScreenLook look = m_main->view().screenLook();
        const QImage saved = AvatarRenderer::render(doc(), look.devicePixelRatio, look.backdrop,
                                                    AvatarRenderer::Use::Once);
        QVERIFY(selected != saved);
        stickers().select(-1);
        QApplication::processEvents();
        const QImage plain = c().window->grabContent(c().avatar->geometry()).toImage();
        QCOMPARE(plain.convertToFormat(QImage::Format_RGB32),
                 saved.convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(StickerGesturesTest)
#include "StickerGesturesTest.moc"
