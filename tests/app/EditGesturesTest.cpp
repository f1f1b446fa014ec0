#include "WindowScene.h"
#include "app/EditMenus.h"
#include "app/GalleryIcons.h"
#include "app/GalleryPopup.h"
#include "app/GalleryThumbnails.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarRenderer.h"
#include "features/CircleCoverage.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/skin/CircleGuide.h"
#include "platform/skin/SkinButton.h"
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
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtMath>

using namespace pelomir;

namespace {

// Fine detail everywhere: a stretched, cropped or zoomed view of it differs.
QImage photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(
                x, y,
                qRgb(x * 255 / size.width(), y * 255 / size.height(), ((x / 7 + y / 5) % 2) * 200));
        }
    }
    return image;
}

QImage sticker() {
    QImage image(90, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(240, 200, 0));
    p.drawEllipse(QRect(2, 2, 86, 56));
    p.setBrush(Qt::red);
    p.drawRect(QRect(10, 20, 30, 20));
    return image;
}

// A wheel turned over a widget, as the window system would deliver it.
void turnWheel(QWidget* widget, QPoint at, int notches, Qt::KeyboardModifiers mods = {}) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void askMenu(QWidget* widget, QPoint at, QContextMenuEvent::Reason reason) {
    QContextMenuEvent event(reason, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

QAction* actionNamed(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

QAction* actionStarting(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text().startsWith(text)) {
            return a;
        }
    }
    return nullptr;
}

// The largest difference of a channel, and how many pixels differ at all.
struct Difference {
    int most = 0;
    int pixels = 0;
};

Difference differenceOf(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size()) {
        return {256, x.width() * x.height()};
    }
    Difference d;
    for (int j = 0; j < x.height(); ++j) {
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.most = std::max(d.most, most);
            d.pixels += most > 0 ? 1 : 0;
        }
    }
    return d;
}

// The icon's visible pixels (alpha 64 or more), in box coordinates.
QRect visibleIcon(const AvatarDocument& doc) {
    const QImage shown = AvatarRenderer::layer(doc, Layer::Icon, 1, AvatarRenderer::Use::Once)
                             .convertToFormat(QImage::Format_ARGB32);
    QRect seen;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qAlpha(shown.pixel(x, y)) >= CircleCoverage::kVisibleAlpha) {
                seen |= QRect(x, y, 1, 1);
            }
        }
    }
    return seen.translated(doc.iconRect().topLeft());
}

} // namespace

class EditGesturesTest : public QObject, test::WindowScene {
    Q_OBJECT
private:
    // A window point of the avatar well away from the icon.
    QPoint avatarSpot() const { return QPoint(30, 30); }
    QPoint iconCentre() const { return c().icon->rect().center(); }

private Q_SLOTS:
    void init() {
        QVERIFY(openWindow());
        editor().changePicture(Layer::Avatar, holdImage(photo(QSize(1200, 800))));
        editor().changePicture(Layer::Icon, holdImage(sticker()));
        editor().history().stack().clear();
    }
    void cleanup() { closeWindow(); }

    // The wheel frames the avatar where it is over the avatar, and scales or turns the icon
    // where it is over the icon.
    void wheelGoesToTheBoxUnderThePointer() {
        QCOMPARE(doc().framing(), (Framing{true, 1, QPointF(0.5, 0.5)})); // the wide photo's cut
        turnWheel(c().avatar, avatarSpot(), 1);
        QVERIFY(qFuzzyCompare(doc().framing().zoom, FramingControl::kStepFactor));
        turnWheel(c().avatar, avatarSpot(), 2);
        QVERIFY(doc().framing().zoom > 1.5);
        QVERIFY(c().guide->isVisible());
        QVERIFY(c().hint->text() == messages::FramingNote);
        const Framing framed = doc().framing();
        const QSizeF before = doc().iconFrame().size();
        turnWheel(c().icon, iconCentre(), 1);
        QCOMPARE(doc().framing(), framed);
        QCOMPARE(doc().iconFrame().size(), before * IconLookControl::kStepFactor);
        QCOMPARE(c().icon->geometry(), doc().iconRect().translated(c().avatar->pos()));
        turnWheel(c().icon, c().icon->rect().center(), 1, Qt::ShiftModifier);
        QCOMPARE(doc().iconPlace().look.angle, 15.0);
        turnWheel(c().icon, c().icon->rect().center(), -1, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(doc().iconPlace().look.angle, 14.0);
        QCOMPARE(editor().history().undoCount(), 3); // the framing, the scale and the turn
        test::keepShot(c().window->grab().toImage(), "wheel");
    }

    // A drag that starts on a framed avatar pans it, even across the icon, which stays.
    void dragPansAFramedAvatar() {
        turnWheel(c().avatar, avatarSpot(), 1);
        turnWheel(c().avatar, avatarSpot(), 3);
        editor().framing().settle();
        const Framing before = doc().framing();
        const QPoint iconAt = doc().iconPos();
        test::PointerDriver pointer(c().window);
        const QPoint start = c().avatar->pos() + avatarSpot();
        pointer.moveTo(start);
        pointer.press(start);
        pointer.glideTo(c().icon->geometry().center());
        pointer.release();
        QVERIFY(doc().framing().centre.x() < before.centre.x());
        QVERIFY(doc().framing().centre.y() < before.centre.y());
        QCOMPARE(doc().iconPos(), iconAt);
        QCOMPARE(editor().history().undoCount(), 2); // the wheel's run and the drag
        QVERIFY(editor().history().undo());
        QCOMPARE(doc().framing(), before);
    }

    // + - [ ] reach the icon wherever the keys go but the number box.
    void keysScaleAndTurnTheIcon() {
        c().icon->setFocus();
        test::pressKey(Qt::Key_Plus, Qt::ShiftModifier);
        test::pressKey(Qt::Key_BracketRight);
        test::pressKey(Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(doc().iconPlace().look.scale, IconLookControl::kStepFactor);
        QCOMPARE(doc().iconPlace().look.angle, 14.0);
        c().window->setFocus();
        test::pressKey(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(doc().iconPlace().look.scale, 1.0);
        c().number->setFocus();
        test::pressKey(Qt::Key_Plus, Qt::ShiftModifier);
        test::pressKey(Qt::Key_BracketRight);
        QCOMPARE(doc().iconPlace().look.scale, 1.0);
        QCOMPARE(doc().iconPlace().look.angle, 14.0);
    }

    // The avatar's menu by the right button; its export entry and Ctrl+Shift+S ask for the
    // export.
    void avatarMenu() {
        QSignalSpy exports(&editor(), &EditController::exportRequested);
        test::pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(exports.count(), 1);
        askMenu(c().avatar, avatarSpot(), QContextMenuEvent::Mouse);
        QMenu& menu = m_main->menus().avatarMenu();
        QVERIFY(menu.isVisible());
        QAction* crop = actionNamed(menu, messages::MenuCropSquare);
        QAction* exportHd = actionNamed(menu, messages::MenuExportHd);
        QVERIFY(crop && actionNamed(menu, messages::MenuStretch) &&
                actionNamed(menu, messages::MenuReset) && exportHd);
        QCOMPARE(exportHd->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QVERIFY(exportHd->isShortcutVisibleInContextMenu());
        QVERIFY(crop->isChecked()); // the wide photo came as its square cut
        test::keepShot(menu.grab().toImage(), "avatar-menu");
        actionNamed(menu, messages::MenuStretch)->trigger();
        menu.close();
        QVERIFY(!doc().framing().cropped);
        exportHd->trigger();
        QVERIFY(test::focusForKeys(c().number));
        test::pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(exports.count(), 3);
        actionNamed(menu, messages::MenuReset)->trigger();
        QCOMPARE(doc().framing(), (Framing{true, 1, QPointF(0.5, 0.5)}));
        QCOMPARE(editor().history().undoCount(), 2);
    }

    // The icon's menu by Shift+F10 or the menu key with the icon focused.
    void iconMenuByKeyboard() {
        c().icon->setFocus();
        test::pressKey(Qt::Key_F10, Qt::ShiftModifier);
        QMenu& menu = m_main->menus().iconMenu();
        QVERIFY(menu.isVisible());
        QVERIFY(c().icon->geometry().contains(c().window->mapFromGlobal(menu.pos())));
        QCOMPARE(actionNamed(menu, messages::MenuTurnRight)->shortcut(),
                 QKeySequence(Qt::Key_BracketRight));
        test::keepShot(menu.grab().toImage(), "icon-menu");
        const IconPlace arrived = doc().iconPlace();
        QVERIFY(actionNamed(menu, messages::MenuKeepAspect)->isChecked());
        QCOMPARE(doc().iconRect().size(), QSize(60, 40)); // the sticker's 3 : 2, as it came
        actionNamed(menu, messages::MenuFlip)->trigger();
        actionNamed(menu, messages::MenuKeepAspect)->trigger();
        menu.close();
        QVERIFY(doc().iconPlace().look.mirrored);
        QVERIFY(!doc().iconPlace().look.keepAspect);
        QCOMPARE(doc().iconRect().size(), QSize(60, 60));
        askMenu(c().icon, QPoint(), QContextMenuEvent::Keyboard);
        QVERIFY(menu.isVisible());
        QVERIFY(actionNamed(menu, messages::MenuFlip)->isChecked());
        actionNamed(menu, messages::MenuReset)->trigger();
        menu.close();
        QCOMPARE(doc().iconPlace(), arrived);
        QCOMPARE(editor().history().undoCount(), 3);
    }

    // Both menus carry 撤销 and 重做 with the step's name, greyed when there is none, and
    // the keys that do the same.
    void menusUndoAndRedoByName() {
        for (const bool icon : {false, true}) {
            askMenu(icon ? c().icon : c().avatar, icon ? iconCentre() : avatarSpot(),
                    QContextMenuEvent::Mouse);
            QMenu& menu = icon ? m_main->menus().iconMenu() : m_main->menus().avatarMenu();
            QVERIFY(menu.isVisible());
            QAction* undo = actionStarting(menu, messages::MenuUndo);
            QAction* redo = actionStarting(menu, messages::MenuRedo);
            QVERIFY(undo && redo);
            QCOMPARE(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
            QCOMPARE(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
            QVERIFY(undo->isShortcutVisibleInContextMenu());
            QCOMPARE(undo->text(), messages::MenuUndo);
            QVERIFY(!undo->isEnabled() && !redo->isEnabled());
            menu.close();
        }
        QVERIFY(test::focusForKeys(c().icon));
        test::pressKey(Qt::Key_Right);
        test::pressKey(Qt::Key_Right);
        const Framing framed = doc().framing();
        turnWheel(c().avatar, avatarSpot(), 1);
        QVERIFY(doc().framing() != framed);
        const QPoint moved = doc().iconPos();
        askMenu(c().icon, iconCentre(), QContextMenuEvent::Mouse);
        QMenu& menu = m_main->menus().iconMenu();
        QAction* undo = actionStarting(menu, messages::MenuUndo);
        QCOMPARE(undo->text(), QString("撤销调整头像画面"));
        test::keepShot(menu.grab().toImage(), "icon-menu-undo");
        undo->trigger();
        menu.close();
        QCOMPARE(doc().framing(), framed);
        askMenu(c().avatar, avatarSpot(), QContextMenuEvent::Mouse);
        QMenu& avatarMenu = m_main->menus().avatarMenu();
        QCOMPARE(actionStarting(avatarMenu, messages::MenuUndo)->text(), QString("撤销移动图标"));
        QAction* redo = actionStarting(avatarMenu, messages::MenuRedo);
        QCOMPARE(redo->text(), QString("重做调整头像画面"));
        QVERIFY(redo->isEnabled());
        actionStarting(avatarMenu, messages::MenuUndo)->trigger();
        avatarMenu.close();
        QCOMPARE(doc().iconPos(), moved - QPoint(2, 0)); // the two presses were one step
    }

    // 粘贴 in a box's menu puts the copied picture onto that box, wherever the pointer is;
    // 复制 copies the result as Ctrl+C does.
    void menusPasteOntoTheirBox() {
        QImage yellow(40, 40, QImage::Format_RGB32);
        yellow.fill(Qt::yellow);
        for (const bool icon : {true, false}) {
            QGuiApplication::clipboard()->setImage(yellow);
            askMenu(icon ? c().icon : c().avatar, icon ? iconCentre() : avatarSpot(),
                    QContextMenuEvent::Mouse);
            QMenu& menu = icon ? m_main->menus().iconMenu() : m_main->menus().avatarMenu();
            const PictureRef other = doc().picture(icon ? Layer::Avatar : Layer::Icon);
            actionNamed(menu, messages::MenuPaste)->trigger();
            menu.close();
            test::waitForImport(editor().importer());
            const Layer layer = icon ? Layer::Icon : Layer::Avatar;
            QCOMPARE(doc().picture(layer)->sourceSize(), QSize(40, 40));
            QCOMPARE(doc().picture(icon ? Layer::Avatar : Layer::Icon), other);
        }
        QGuiApplication::clipboard()->clear();
        askMenu(c().avatar, avatarSpot(), QContextMenuEvent::Mouse);
        actionNamed(m_main->menus().avatarMenu(), messages::MenuCopy)->trigger();
        m_main->menus().avatarMenu().close();
        QCOMPARE(QGuiApplication::clipboard()->image().size(), doc().boxSize());
        QCOMPARE(c().hint->text(), messages::Copied);
    }

    // 移除图标 leaves the avatar alone, in the window and in what is saved, as one step; with
    // no icon the entry is greyed and the keys that would change it do nothing.
    void removeIconLeavesTheAvatarAlone() {
        const PictureRef icon = doc().picture(Layer::Icon);
        const QImage avatarAlone = AvatarRenderer::layer(doc(), Layer::Avatar, 1);
        askMenu(c().icon, iconCentre(), QContextMenuEvent::Mouse);
        QAction* remove = actionNamed(m_main->menus().iconMenu(), messages::MenuRemoveIcon);
        QVERIFY(remove && remove->isEnabled());
        remove->trigger();
        m_main->menus().iconMenu().close();
        QVERIFY(!doc().picture(Layer::Icon));
        QVERIFY(c().icon->isHidden());
        const QImage saved = AvatarRenderer::render(doc(), 1, {}, AvatarRenderer::Use::Once)
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved, avatarAlone.convertToFormat(QImage::Format_RGB32));
        test::keepShot(c().window->grab().toImage(), "no-icon");
        // Where the icon was, the avatar's menu opens; its 移除图标 is greyed.
        const QPoint where = c().icon->geometry().center();
        askMenu(c().avatar, where - c().avatar->pos(), QContextMenuEvent::Mouse);
        QMenu& menu = m_main->menus().avatarMenu();
        QVERIFY(!actionNamed(menu, messages::MenuRemoveIcon)->isEnabled());
        QCOMPARE(actionStarting(menu, messages::MenuUndo)->text(), QString("撤销移除图标"));
        menu.close();
        QVERIFY(test::focusForKeys(c().avatar));
        test::pressKey(Qt::Key_Right);
        test::pressKey(Qt::Key_BracketRight);
        QCOMPARE(editor().history().undoCount(), 1);
        test::pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc().picture(Layer::Icon), icon);
        QVERIFY(!c().icon->isHidden());
    }

    // What the window shows in the avatar box is what the renderer draws at the box's scale,
    // with a framed avatar and a turned, scaled icon.
    void screenMatchesTheRenderer() {
        turnWheel(c().avatar, avatarSpot(), 1);
        turnWheel(c().avatar, QPoint(100, 60), 3);
        turnWheel(c().icon, iconCentre(), 4);
        turnWheel(c().icon, c().icon->rect().center(), 2, Qt::ShiftModifier);
        turnWheel(c().icon, c().icon->rect().center(), 3, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(doc().iconPlace().look.angle, 33.0);
        QApplication::processEvents();
        const QImage screen = c().window->grabContent(c().avatar->geometry()).toImage();
        const ScreenLook look = m_main->view().screenLook();
        const QImage drawn = AvatarRenderer::render(doc(), look.devicePixelRatio, look.backdrop,
                                                    AvatarRenderer::Use::Once);
        test::keepShot(screen, "screen-box");
        test::keepShot(drawn, "rendered-box");
        test::keepShot(c().window->grab().toImage(), "turned-icon");
        // The screen blends the icon's own layer, the renderer draws it straight: the two may
        // round apart by a few levels where the smoothed edge of the turned icon lies (4 for the
        // 3 : 2 sticker turned 33°).
        const Difference d = differenceOf(screen, drawn);
        QVERIFY2(d.most <= 4 && d.pixels * 100 < screen.width() * screen.height(),
                 qPrintable(QStringLiteral("%1 levels at %2 pixels").arg(d.most).arg(d.pixels)));
    }

    // Right-clicking 导入DIY图标 opens the gallery; the keys choose, and the choice is one step.
    void galleryChoosesAnIcon() {
        askMenu(c().iconImport, QPoint(10, 10), QContextMenuEvent::Mouse);
        GalleryPopup& gallery = m_main->menus().gallery();
        QVERIFY(gallery.isVisible());
        QVERIFY(gallery.count() >= 12);
        QCOMPARE(gallery.button(0)->accessibleName(), galleryIcons().front().label);
        QCOMPARE(gallery.button(1)->toolTip(), galleryIcons().at(1).label);
        QTRY_COMPARE(gallery.shownCount(), gallery.count());
        test::keepShot(gallery.grab().toImage(), "gallery");
        const PictureRef before = doc().picture(Layer::Icon);
        QCOMPARE(QApplication::focusWidget(), gallery.button(0));
        test::pressKey(Qt::Key_Right);
        QVERIFY(gallery.button(1)->hasFocus());
        test::pressKey(Qt::Key_Down);
        QVERIFY(gallery.button(1 + GalleryPopup::kColumns)->hasFocus());
        test::keepShot(gallery.grab().toImage(), "gallery-focus");
        test::pressKey(Qt::Key_Left);
        test::pressKey(Qt::Key_Up);
        QVERIFY(gallery.button(0)->hasFocus());
        test::pressKey(Qt::Key_Up); // nothing above the first row
        QVERIFY(gallery.button(0)->hasFocus());
        test::pressKey(Qt::Key_Escape);
        QVERIFY(!gallery.isVisible());
        QCOMPARE(doc().picture(Layer::Icon), before);
        m_main->menus().openGallery(QPoint(10, 10));
        test::pressKey(Qt::Key_Right);
        test::pressKey(Qt::Key_Return);
        QVERIFY(!gallery.isVisible());
        QVERIFY(doc().picture(Layer::Icon) != before);
        QCOMPARE(editor().history().undoCount(), 1);
        QVERIFY(editor().history().undo());
        QCOMPARE(doc().picture(Layer::Icon), before);
    }

    // Nothing of the gallery, nor of the menus, is made or decoded with the window; opened,
    // the gallery decodes each picture once, at the size its button shows.
    void galleryMadeWhenFirstOpened() {
        m_main.reset();
        const int decoded = GalleryThumbnails::decodedCount();
        m_main = WindowAssembly::load(mainWindowDescription());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main->window()));
        QTest::qWait(50);
        QVERIFY(!m_main->menus().galleryMade());
        QVERIFY(c().window->findChildren<QMenu*>().isEmpty());
        QCOMPARE(GalleryThumbnails::decodedCount(), decoded);
        askMenu(c().iconImport, QPoint(10, 10), QContextMenuEvent::Mouse);
        GalleryPopup& gallery = m_main->menus().gallery();
        QVERIFY(gallery.isVisible());
        QTRY_COMPARE(gallery.shownCount(), gallery.count());
        QCOMPARE(GalleryThumbnails::decodedCount() - decoded, gallery.count());
        const int side = qCeil(GalleryPopup::kIconPixels * gallery.devicePixelRatioF());
        for (int i = 0; i < gallery.count(); ++i) {
            const QList<QSize> sizes = gallery.button(i)->icon().availableSizes();
            QCOMPARE(sizes.size(), 1);
            QCOMPARE(std::max(sizes.front().width(), sizes.front().height()), side);
        }
        gallery.close();
        m_main->menus().openGallery(QPoint(10, 10));
        QCOMPARE(GalleryThumbnails::decodedCount() - decoded, gallery.count());
    }

    // A frame covers the whole avatar box, wherever the icon was.
    void galleryFrameCoversTheAvatar() {
        const auto& icons = galleryIcons();
        const auto frame = std::find_if(icons.begin(), icons.end(), [](const GalleryIcon& i) {
            return i.spot.kind == IconSpot::Kind::Frame;
        });
        QVERIFY(frame != icons.end());
        m_main->menus().openGallery(QPoint(10, 10));
        m_main->menus().gallery().button(int(frame - icons.begin()))->click();
        QCOMPARE(doc().iconRect(), QRect(QPoint(0, 0), doc().boxSize()));
        QCOMPARE(doc().iconPlace().look.scale, 2.5);
        QCOMPARE(c().icon->geometry(), c().avatar->geometry());
        test::keepShot(c().window->grab().toImage(), "frame");
        // Through the frame's open middle the wheel and the menu reach the avatar.
        turnWheel(c().icon, c().icon->rect().center(), 1);
        QVERIFY(doc().framing().cropped);
        QCOMPARE(doc().iconPlace().look.scale, 2.5);
        askMenu(c().icon, c().icon->rect().center(), QContextMenuEvent::Mouse);
        QVERIFY(m_main->menus().avatarMenu().isVisible());
        m_main->menus().avatarMenu().close();
        turnWheel(c().icon, QPoint(4, 75), 1); // on the ring
        QVERIFY(doc().iconPlace().look.scale > 2.5);
        editor().iconLook().settle();
        editor().framing().settle();
        QVERIFY(editor().history().undo() && editor().history().undo());
        QVERIFY(editor().history().undo());
        QCOMPARE(doc().iconRect().size(), QSize(60, 40)); // the sticker before, as it came
    }

    // Each built-in icon lands where a designer would put it, at its size and in its own
    // proportions, chosen right after a frame: nothing of the frame's place carries over.
    void galleryIconsLandInTheirPlaces_data() {
        QTest::addColumn<int>("index");
        const auto& icons = galleryIcons();
        for (size_t i = 0; i < icons.size(); ++i) {
            QTest::newRow(qPrintable(icons[i].label)) << int(i);
        }
    }
    void galleryIconsLandInTheirPlaces() {
        QFETCH(int, index);
        const GalleryIcon& icon = galleryIcons().at(size_t(index));
        const QStringList headwear{"皇冠", "派对帽", "圣诞帽", "猫耳朵"};
        const QStringList frames{"光环框", "新春边框", "花环框"};
        const auto choose = [this](int i) {
            m_main->menus().openGallery(QPoint(10, 10));
            m_main->menus().gallery().button(i)->click();
        };
        choose(13); // 光环框
        QCOMPARE(galleryIcons().at(13).label, QStringLiteral("光环框"));
        choose(index);
        const qreal box = doc().boxSize().width();
        const IconLook& look = doc().iconPlace().look;
        QVERIFY(look.keepAspect && look.plain());
        const QSize own = doc().picture(Layer::Icon)->image().size();
        const QRectF frame = doc().iconFrame();
        QVERIFY(qAbs(frame.width() / frame.height() - qreal(own.width()) / own.height()) < 0.01);
        const qreal width = frame.width() / box;
        const QRect seen = visibleIcon(doc());
        const QRect inBox(QPoint(0, 0), doc().boxSize());
        QVERIFY2(inBox.contains(seen), "the save cuts part of it off");
        const qreal middle = frame.center().x() / box;
        CircleCoverage round;
        round.setShape(AvatarRenderer::layer(doc(), Layer::Icon, 1, AvatarRenderer::Use::Once));
        if (frames.contains(icon.label)) {
            QCOMPARE(doc().iconRect(), inBox);
        } else if (headwear.contains(icon.label)) {
            QVERIFY2(width >= 0.45 && width <= 0.62, qPrintable(QString::number(width)));
            QVERIFY(qAbs(middle - 0.5) < 0.01);
            QVERIFY2(seen.top() <= box * 0.05, "floats below the top");
            QVERIFY2(seen.bottom() < box * 0.55, "covers the face");
        } else if (icon.label == QStringLiteral("墨镜")) {
            QVERIFY(qAbs(width - 0.6) < 0.01 && qAbs(middle - 0.5) < 0.01);
            QVERIFY(seen.center().y() > box * 0.35 && seen.center().y() < box * 0.55);
        } else { // a badge or ornament, in the lower right and inside the round crop
            QVERIFY2(width >= 0.28 && width <= 0.4, qPrintable(QString::number(width)));
            QVERIFY(seen.center().x() > box * 0.6 && seen.center().y() > box * 0.6);
            QCOMPARE(round.placeOf(doc().iconPos(), inBox), CircleCoverage::Place::Inside);
        }
        // One step, taken back to the frame as it was.
        const QRect chosen = doc().iconRect();
        QVERIFY(editor().history().undo());
        QCOMPARE(doc().iconRect(), index == 13 ? chosen : inBox);
    }
};

QTEST_MAIN(EditGesturesTest)
#include "EditGesturesTest.moc"
