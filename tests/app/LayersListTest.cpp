#include "WindowScene.h"
#include "app/EditMenus.h"
#include "app/LayersPopup.h"
#include "features/AvatarRenderer.h"
#include "features/Messages.h"
#include "platform/skin/SkinLabel.h"
#include "support/KeyDriver.h"
#include "support/PointerDriver.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace pelomir;

namespace {

QImage filled(QColor colour) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// The layers' list beside the real window, worked by its keys and the pointer.
class LayersListTest : public QObject, test::WindowScene {
    Q_OBJECT
private:
    // A green and a blue square apart from each other, and words under the two, lowest first.
    void addThree() {
        QVERIFY(editor().addSticker(holdImage(filled(Qt::green))));
        QVERIFY(editor().addSticker(holdImage(filled(Qt::blue))));
        StickerText::Choice words;
        words.text = QStringLiteral("新年快乐");
        QVERIFY(editor().addText(words));
        StickerStack all = doc().stickers();
        all[0].place.centre = QPointF(35, 35);
        all[1].place.centre = QPointF(110, 35);
        all[2].place.centre = QPointF(75, 120);
        doc().setStickers(all);
        history().stack().clear();
        stickers().select(-1);
    }
    std::vector<quint64> ids() const {
        std::vector<quint64> all;
        for (const Sticker& s : doc().stickers()) {
            all.push_back(s.id);
        }
        return all;
    }
    LayersPopup& list() const { return m_main->menus().layers(); }
    // Ctrl+L from the avatar box, as a user opens it.
    void openList() {
        QVERIFY(test::focusForKeys(c().avatar));
        test::pressKey(Qt::Key_L, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(&list()));
        QCOMPARE(QApplication::activePopupWidget(), &list());
    }
    QColor shownAt(QPointF box) const {
        return c().window->grabContent(c().avatar->geometry()).toImage().pixelColor(box.toPoint());
    }
    QColor savedAt(QPointF box) const {
        return AvatarRenderer::render(doc(), 1, {}, AvatarRenderer::Use::Once)
            .pixelColor(box.toPoint());
    }

private Q_SLOTS:
    void init() {
        QVERIFY(openWindow());
        QImage photo(300, 300, QImage::Format_RGB32);
        photo.fill(QColor(200, 120, 60));
        editor().changePicture(Layer::Avatar, holdImage(photo));
        addThree();
    }
    void cleanup() { closeWindow(); }

    // Ctrl+L and 图层… in both menus open the list beside the window, which keeps its size:
    // the icon on top, the stickers from the topmost down with their thumbnails, the avatar
    // at the bottom.
    void listShowsTheStackBesideTheWindow() {
        for (QMenu* menu : {&m_main->menus().avatarMenu(), &m_main->menus().iconMenu()}) {
            const QList<QAction*> actions = menu->actions();
            QVERIFY(std::any_of(actions.begin(), actions.end(), [](QAction* a) {
                return a->text() == messages::MenuLayers &&
                       a->shortcut() == QKeySequence(EditMenus::kLayersKeys);
            }));
        }
        const QRect screen = c().window->screen()->availableGeometry();
        for (const bool right : {true, false}) { // on the side with room
            c().window->move(right ? screen.topLeft() : QPoint(screen.right() - 380, 0));
            openList();
            QCOMPARE(c().window->size(), QSize(369, 253));
            QVERIFY(!list().frameGeometry().intersects(c().window->frameGeometry()));
            QCOMPARE(list().x() > c().window->x(), right);
            list().close();
        }
        openList();
        test::keepShot(list().grab().toImage(), "layers-list");
        QCOMPARE(list().rowCount(), 3);
        QVERIFY(list().row(2)->y() < list().row(1)->y());
        QVERIFY(list().row(1)->y() < list().row(0)->y());
        const QLabel* thumb = list().row(1)->findChild<QLabel*>();
        const QImage blue = thumb->pixmap().toImage();
        QCOMPARE(blue.pixelColor(blue.rect().center()), QColor(Qt::blue));
        const QList<QLabel*> labels = list().findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == messages::LayerIconRow && l->isVisible();
        }));
        QCOMPARE(list().current(), 2); // none was selected: the keys start at the top
        test::pressKey(Qt::Key_Escape);
        QVERIFY(!list().isVisible());
    }

    // A row dragged to another place moves its sticker there in one step.
    void dragMovesARowAsOneStep() {
        const std::vector<quint64> before = ids();
        openList();
        QWidget* lowest = list().row(0);
        const QPoint from = lowest->mapTo(&list(), lowest->rect().center());
        const QPoint top = list().row(2)->mapTo(&list(), QPoint(20, 2));
        test::PointerDriver pointer(&list());
        pointer.moveTo(from);
        pointer.press(from);
        pointer.glideTo(top);
        pointer.release();
        QCOMPARE(ids(), (std::vector<quint64>{before[1], before[2], before[0]}));
        QCOMPARE(history().undoCount(), 1);
        QCOMPARE(history().undoName(), messages::StepRestackSticker);
        QVERIFY(list().row(2)->y() < list().row(1)->y()); // the list follows
        QCOMPARE(list().current(), 2);
        QVERIFY(history().undo());
        QCOMPARE(ids(), before);
    }

    // The keys choose a row and move, hide, lock and delete its sticker, each one step.
    void keysChangeTheChosenRow() {
        const std::vector<quint64> before = ids();
        openList();
        test::pressKey(Qt::Key_Down);
        QCOMPARE(list().current(), 1);
        QCOMPARE(stickers().selected(), 1); // the window's selection follows
        test::pressKey(Qt::Key_PageUp);
        QCOMPARE(ids(), (std::vector<quint64>{before[0], before[2], before[1]}));
        QCOMPARE(list().current(), 2);
        test::pressKey(Qt::Key_H);
        QVERIFY(doc().stickers().at(2).hidden);
        QCOMPARE(history().undoName(), messages::StepHideSticker);
        test::pressKey(Qt::Key_L);
        QVERIFY(doc().stickers().at(2).locked);
        QCOMPARE(history().undoName(), messages::StepLockSticker);
        test::pressKey(Qt::Key_Down);
        test::pressKey(Qt::Key_Delete);
        QCOMPARE(ids(), (std::vector<quint64>{before[0], before[1]}));
        QCOMPARE(history().undoName(), messages::StepDeleteSticker);
        QCOMPARE(history().undoCount(), 4);
        for (int i = 0; i < 4; ++i) { // undo from the list itself
            test::pressKey(Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(ids(), before);
        QVERIFY(!doc().stickers().at(1).hidden && !doc().stickers().at(1).locked);
        test::pressKey(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(history().undoCount(), 1);
        QVERIFY(list().isVisible());
    }

    // Of many stickers the list shows some; a row dragged to its lower edge scrolls the rest
    // into view and can be dropped among them.
    void dragScrollsALongList() {
        for (int i = 0; i < 17; ++i) {
            QVERIFY(editor().addSticker(holdImage(filled(QColor(i * 12, 80, 160)))));
        }
        const quint64 top = doc().stickers().back().id;
        openList();
        auto* bar = list().findChild<QScrollArea*>()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QWidget* view = list().findChild<QScrollArea*>()->viewport();
        const QPoint from = list().row(19)->mapTo(&list(), QPoint(20, 10));
        const QPoint edge = view->mapTo(&list(), QPoint(20, view->height() - 4));
        test::PointerDriver pointer(&list());
        pointer.moveTo(from);
        pointer.press(from);
        pointer.glideTo(edge);
        for (int i = 0; i < 80; ++i) { // held at the edge, the pointer trembling
            pointer.moveTo(edge + QPoint(i % 2, 0));
        }
        pointer.release();
        QCOMPARE(doc().stickers().front().id, top);
        QCOMPARE(history().undoName(), messages::StepRestackSticker);
        // The list keeps its height, and the moved row shows, now at the end.
        test::keepShot(list().grab().toImage(), "layers-list-long");
        QVERIFY(view->height() > 5 * LayersPopup::kThumbnail);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A hidden sticker shows nowhere: not on screen, not in what is saved, copied or exported.
    void hiddenShowsNowhere() {
        const QPointF blueAt = doc().stickers().at(1).place.centre;
        QCOMPARE(shownAt(blueAt), QColor(Qt::blue));
        openList();
        QTest::mouseClick(list().eyeButton(1), Qt::LeftButton);
        QVERIFY(doc().stickers().at(1).hidden);
        QApplication::processEvents();
        QCOMPARE(shownAt(blueAt), QColor(200, 120, 60));
        QCOMPARE(savedAt(blueAt), QColor(200, 120, 60));
        QTest::mouseClick(list().eyeButton(1), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(shownAt(blueAt), QColor(Qt::blue));
        QCOMPARE(history().undoCount(), 2);
        QCOMPARE(history().undoName(), messages::StepShowSticker);
    }

    // A locked sticker is neither picked by a click nor moved by a drag or the keys: they
    // reach the sticker under it. Tab steps over it.
    void lockedStaysPut() {
        StickerStack all = doc().stickers();
        all[0].place.centre = all[1].place.centre + QPointF(10, 10); // the green under the blue
        doc().setStickers(all);
        const Sticker blue = doc().stickers().at(1);
        openList();
        QTest::mouseClick(list().lockButton(1), Qt::LeftButton);
        QVERIFY(doc().stickers().at(1).locked);
        test::pressKey(Qt::Key_Escape);
        const QPointF at = blue.place.centre + QPointF(2, 5);
        test::PointerDriver pointer(c().window);
        pointer.click(inWindow(at));
        QCOMPARE(stickers().selected(), 0);
        QCOMPARE(c().hint->text(), messages::LockedStickerNote);
        pointer.press(inWindow(at));
        pointer.glideTo(inWindow(at + QPointF(20, 20)));
        pointer.release();
        QCOMPARE(doc().stickers().at(1).place, blue.place);
        QCOMPARE(doc().stickers().at(0).place.centre, all[0].place.centre + QPointF(20, 20));
        stickers().select(2);
        QVERIFY(test::focusForKeys(c().avatar));
        test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(stickers().selected(), 0);
        stickers().select(1);
        QCOMPARE(stickers().selected(), -1);
        test::pressKey(Qt::Key_Right);
        test::pressKey(Qt::Key_Delete);
        QCOMPARE(doc().stickers().at(1).place, blue.place);
        QCOMPARE(doc().stickers().size(), size_t(3));
        QCOMPARE(history().undoName(), messages::StepMoveIcon); // the keys went to the icon
    }

    // The cross deletes its row's sticker; undo brings it back where it lay.
    void crossDeletes() {
        const StickerStack before = doc().stickers();
        openList();
        QTest::mouseClick(list().deleteButton(1), Qt::LeftButton);
        QCOMPARE(list().rowCount(), 2);
        QCOMPARE(doc().stickers().size(), size_t(2));
        QCOMPARE(history().undoName(), messages::StepDeleteSticker);
        QVERIFY(history().undo());
        QCOMPARE(doc().stickers(), before);
        QCOMPARE(list().rowCount(), 3);
    }
};

QTEST_MAIN(LayersListTest)
#include "LayersListTest.moc"
