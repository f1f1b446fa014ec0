#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace pelomir {

// While a worker runs for the window, the window shows the busy cursor and holds back its
// input but for the pointer on one control (the close button), so that 关闭 still ends the
// program, and typing into one text box (the number box: its pointer and its plain keys,
// without Ctrl, Alt or a paste), so that no typed character is lost; it goes on painting. Esc,
// held back too, calls the hold's escape handler, a window shortcut held back the shortcut
// handler, and any other press, click, wheel step or drop held back the held handler, so that
// the window can say why it waits.
class InputHold : public QObject {
    Q_OBJECT
public:
    using ShortcutHeld = std::function<void(const QKeySequence& keys)>;

    InputHold(QWidget& window, QWidget* exempt);
    ~InputHold() override;

    void setTypingBox(QWidget* box) { m_typingBox = box; }
    void begin(std::function<void()> onEscape, ShortcutHeld onShortcut = {},
               std::function<void()> onHeld = {});
    void end();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holdsBack(QObject* watched, QEvent* event) const;

    QWidget& m_window;
    QPointer<QWidget> m_exempt;
    QPointer<QWidget> m_typingBox;
    std::function<void()> m_onEscape;
    ShortcutHeld m_onShortcut;
    std::function<void()> m_onHeld;
    bool m_active = false;
};

} // namespace pelomir
