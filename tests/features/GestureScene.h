#pragma once

#include "app/ControlNames.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarCapture.h"
#include "features/EditController.h"
#include "features/SaveHandler.h"
#include "platform/skin/CircleGuide.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/ImportWait.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace pelomir::test {

// The colour a picture box shows at its middle.
inline QColor shownColour(QWidget* box) {
    return box->grab().toImage().pixelColor(box->width() / 2 - 1, box->height() / 2 - 1);
}

// The real window with a plain red avatar and an icon whose left half is
// opaque blue and whose right half is transparent; the icon starts at
// (96, 136) over the avatar's lower right.
struct GestureScene {
    static constexpr QPoint kIconStart{96, 136};
    static constexpr QPoint kAvatarSpot{30, 70}; // on the avatar, clear of the icon

    ScriptedPrompts prompts; // made before the window and gone after it
    std::unique_ptr<WindowAssembly> main;
    SkinPicture* avatar = nullptr;
    SkinPicture* icon = nullptr;
    SkinEdit* number = nullptr;
    SkinLabel* hint = nullptr;
    QString ownHint;
    QTemporaryDir dir;

    // scripted: the window's questions are answered by `prompts`, else by the desktop.
    // The window shown and active, the number box focused, as the keys need it.
    bool start(bool scripted = false) {
        return show(scripted) && QTest::qWaitForWindowActive(main->window()) && number->hasFocus();
    }
    // The window shown, whether or not the window system made it active.
    bool show(bool scripted = false) {
        main = WindowAssembly::load(mainWindowDescription());
        if (!main || !dir.isValid()) {
            return false;
        }
        if (scripted) {
            main->setPrompts(&prompts);
        }
        main->save().setRunDirectory(dir.path());
        const WindowControls& c = main->controls();
        avatar = c.avatar;
        icon = c.icon;
        number = c.number;
        hint = c.hint;
        ownHint = hint->text();
        document().setPicture(Layer::Avatar, holdImage(filled({30, 30}, Qt::red)));
        QImage half(60, 60, QImage::Format_ARGB32);
        half.fill(Qt::transparent);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 30; ++x) {
                half.setPixelColor(x, y, Qt::blue);
            }
        }
        document().setPicture(Layer::Icon, holdImage(half));
        main->show();
        return QTest::qWaitForWindowExposed(main->window());
    }

    SkinWindow* window() const { return main->window(); }
    AvatarDocument& document() const { return main->document(); }
    EditController& editor() const { return main->editor(); }
    const PictureRef& picture(Layer layer) const { return document().picture(layer); }
    CircleGuide* guide() const { return main->controls().guide; }
    QWidget* widget(const QString& name) const {
        return window()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    }
    PointerDriver pointer() const { return PointerDriver(window()); }
    // What the avatar box shows, the icon over it included.
    QImage screenAvatar() const { return captureAvatar(document(), main->view().screenLook()); }

    // Keys go where the window system sends them: to the focus widget. An import that a key
    // starts has ended when this returns.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(window()->windowHandle(), Qt::Key(key), modifiers);
        waitForImport(editor().importer());
    }
    // A click on the avatar takes the focus away from the number box.
    void focusPictures() const { pointer().click(kAvatarSpot); }
    // Where the icon stands (window coordinates), without a recorded step.
    void placeIcon(QPoint at) const { icon->move(at); }
    void setClipboard(QMimeData* data) const { QApplication::clipboard()->setMimeData(data); }
};

// Drags the data over a widget and drops it there, as the window system
// delivers a drop; at is in the widget's coordinates. Returns what the source
// is told was done: Qt::IgnoreAction when the drop was refused. A picture that
// was taken follows once the event loop runs.
inline Qt::DropAction dropActionOn(QWidget* target, QPoint at, const QMimeData& data,
                                   Qt::DropActions actions) {
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return Qt::IgnoreAction;
    }
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The widget a real drag reaches at a window point: the one under the pointer, or the
// nearest of its parents that takes drops.
inline QWidget* dropReceiverAt(QWidget* window, QPoint at) {
    QWidget* w = window->childAt(at);
    while (w && !w->acceptDrops()) {
        w = w->parentWidget();
    }
    return w ? w : window;
}

// True when the drop was taken as a copy.
inline bool dropOn(QWidget* target, QPoint at, const QMimeData& data,
                   Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    return dropActionOn(target, at, data, actions) == Qt::CopyAction;
}

// Drags the data over a widget without dropping it; true when the widget would take it.
inline bool dragOver(QWidget* target, QPoint at, const QMimeData& data) {
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    return enter.isAccepted() && move.isAccepted();
}

// The drag leaves the widget.
inline void dragAway(QWidget* target) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}

} // namespace pelomir::test
