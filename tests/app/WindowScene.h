#pragma once

#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/EditController.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/ScriptedPrompts.h"

#include <QTest>
#include <memory>

namespace pelomir::test {

// The real window, shown, its questions answered by m_prompts: the base of the suites that
// work the window through its controls, each test with a window of its own.
class WindowScene {
protected:
    ScriptedPrompts m_prompts; // made before the window and gone after it
    std::unique_ptr<WindowAssembly> m_main;

    // False when the window could not be loaded or was not shown.
    bool openWindow() {
        m_main = WindowAssembly::load(mainWindowDescription());
        if (!m_main) {
            return false;
        }
        m_main->setPrompts(&m_prompts);
        m_main->show();
        return QTest::qWaitForWindowExposed(m_main->window());
    }
    void closeWindow() { m_main.reset(); }

    const WindowControls& c() const { return m_main->controls(); }
    AvatarDocument& doc() const { return m_main->document(); }
    EditController& editor() const { return m_main->editor(); }
    StickerControl& stickers() const { return editor().stickers(); }
    EditHistory& history() const { return editor().history(); }
    // Box points as window points.
    QPoint inWindow(QPointF box) const { return c().avatar->pos() + box.toPoint(); }
};

} // namespace pelomir::test
