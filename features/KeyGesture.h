#pragma once

#include <QPoint>
#include <Qt>

namespace pelomir {

// What a key press does in the window while no text box has the focus; of
// these, only a paste is offered to the window while one has.
struct KeyGesture {
    enum class Action {
        None,
        Nudge,
        Scale,
        Turn,
        Reset,
        Undo,
        Redo,
        Copy,
        Paste,
        // Only while a sticker is selected, but the paste as a sticker:
        PasteSticker,
        Delete,
        Duplicate,
        Restack,
        Cycle,
        Deselect,
    };

    Action action = Action::None;
    QPoint step;  // Nudge: how far the icon moves
    qreal by = 0; // Scale: steps (positive grows); Turn: degrees clockwise; Restack, Cycle: ±1

    // Arrows move the icon by 1 pixel, by 10 with Shift. Ctrl+Z undoes;
    // Ctrl+Shift+Z and Ctrl+Y redo; Ctrl+C or Ctrl+Insert copies; Ctrl+V or
    // Shift+Insert pastes. + (or =) grows the icon and - shrinks it; ] turns it
    // 15 degrees clockwise and [ back, by 1 degree with Ctrl; Home puts it
    // back where it came in. Ctrl+Shift+V pastes as a sticker. For a selected sticker: Delete
    // (or Backspace) removes it, Ctrl+D copies it, PageUp / PageDown move it up or down the
    // stack, Tab / Shift+Tab select the next or the one before, Esc selects none. The keypad
    // counts as the main keys. Anything else (Alt or Ctrl with an arrow, say) is no gesture.
    static KeyGesture of(int key, Qt::KeyboardModifiers modifiers);
};

} // namespace pelomir
