/*
 * Sorts a key press into at most one gesture, keeping no state. The press runs down a fixed chain:
 * arrows, the look keys, the sticker keys, Home and Shift+Insert, and last the Ctrl combinations.
 * A helper that does not know the key answers None (nullopt for arrows), which hands the press to
 * the next link.
 */
#include "features/KeyGesture.h"

#include "features/IconLookControl.h"

#include <optional>

namespace pelomir {

namespace {

constexpr int kShiftStep = 10;
constexpr qreal kTurn = IconLookControl::kTurnStep;
constexpr qreal kFineTurn = IconLookControl::kFineTurnStep;

// One pixel in the arrow's direction, y growing downwards as in Qt.
std::optional<QPoint> arrow(int key) {
    switch (key) {
    case Qt::Key_Left:
        return QPoint(-1, 0);
    case Qt::Key_Right:
        return QPoint(1, 0);
    case Qt::Key_Up:
        return QPoint(0, -1);
    case Qt::Key_Down:
        return QPoint(0, 1);
    default:
        return std::nullopt;
    }
}

KeyGesture::Action withControl(int key, bool shift) {
    using A = KeyGesture::Action;
    // With Shift only Z and V count; the rest do not fall back to their plain Ctrl meaning, so
    // Ctrl+Shift+C is no gesture.
    if (shift) {
        return key == Qt::Key_Z ? A::Redo : key == Qt::Key_V ? A::PasteSticker : A::None;
    }
    switch (key) {
    case Qt::Key_Z:
        return A::Undo;
    case Qt::Key_Y:
        return A::Redo;
    case Qt::Key_C:
    case Qt::Key_Insert:
        return A::Copy;
    case Qt::Key_V:
        return A::Paste;
    case Qt::Key_D:
        return A::Duplicate;
    default:
        return A::None;
    }
}

// + and - with or without Shift (the + of the main keys needs it); [ and ] with Ctrl or none.
KeyGesture iconLook(int key, Qt::KeyboardModifiers mods) {
    using A = KeyGesture::Action;
    const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    if (plain && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        return {A::Scale, {}, 1};
    }
    if (plain && (key == Qt::Key_Minus || key == Qt::Key_Underscore)) {
        return {A::Scale, {}, -1};
    }
    if (key != Qt::Key_BracketLeft && key != Qt::Key_BracketRight) {
        return {};
    }
    if (mods != Qt::NoModifier && mods != Qt::ControlModifier) {
        return {};
    }
    // Ctrl picks the fine step and the key the sign: Ctrl+[ gives -kFineTurn, a plain ] gives
    // +kTurn.
    const qreal degrees = mods == Qt::ControlModifier ? kFineTurn : kTurn;
    return {A::Turn, {}, key == Qt::Key_BracketLeft ? -degrees : degrees};
}

// The keys of a selected sticker that no other gesture has.
KeyGesture stickerKey(int key, Qt::KeyboardModifiers mods) {
    using A = KeyGesture::Action;
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            return {A::Delete, {}};
        case Qt::Key_PageUp:
            return {A::Restack, {}, 1};
        case Qt::Key_PageDown:
            return {A::Restack, {}, -1};
        case Qt::Key_Tab:
            return {A::Cycle, {}, 1};
        case Qt::Key_Escape:
            return {A::Deselect, {}};
        default:
            break;
        }
    }
    // Qt reports Shift+Tab as Key_Backtab, normally with Shift still set, so the switch above
    // cannot catch it.
    if (key == Qt::Key_Backtab && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        return {A::Cycle, {}, -1};
    }
    return {};
}

} // namespace

KeyGesture KeyGesture::of(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag must go first: the tests below compare modifiers for equality, and a keypad
    // + would otherwise match none of them.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const bool shift = mods == Qt::ShiftModifier;
    if (const std::optional<QPoint> direction = arrow(key)) {
        if (mods == Qt::NoModifier || shift) {
            // Shift+Right gives (10, 0), a plain Up (0, -1).
            return {Action::Nudge, *direction * (shift ? kShiftStep : 1)};
        }
        // An arrow with any other modifier stops here and is not offered to the later links.
        return {};
    }
    if (const KeyGesture look = iconLook(key, mods); look.action != Action::None) {
        return look;
    }
    if (const KeyGesture sticker = stickerKey(key, mods); sticker.action != Action::None) {
        return sticker;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_Home) {
        return {Action::Reset, {}};
    }
    if (shift && key == Qt::Key_Insert) {
        return {Action::Paste, {}};
    }
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return {withControl(key, mods & Qt::ShiftModifier), {}};
    }
    return {};
}

} // namespace pelomir
