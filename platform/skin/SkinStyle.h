#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QFontMetrics;
class QPainter;
class QRectF;

namespace pelomir {

// Fonts, colours and the shared drawing of the skin.
namespace skin {

inline const QString kYaHei = QStringLiteral("微软雅黑");
inline const QString kSongTi = QStringLiteral("宋体");
inline constexpr int kDefaultFontPixels = 12;

// A font by its Windows family name with CJK stand-ins that this system has,
// sized by em height in pixels, regular style.
QFont font(const QString& family, int pixelSize);
QFont defaultFont();
// The program's font for every window, dialog and message: system's size, in 微软雅黑 or its
// sans-serif stand-in, never the serif face that Qt's "MS Shell Dlg 2" may resolve to.
QFont programFont(const QFont& system);

// Rounded, lightly glassy face of a button. Each state has a look of its own, so that they
// can show together: hover lights the face, the default button (the one Enter presses) has an
// accent border, and the keyboard focus an accent ring inside the border.
struct ButtonState {
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool isDefault = false;
    bool enabled = true;
};
void paintButtonFace(QPainter& p, const QRectF& r, const ButtonState& state);

// Frame of the edit box.
void paintEditFace(QPainter& p, const QRectF& r, bool focused);

// Over a picture box: the mark of the keyboard focus, and the mark of the box that a dragged
// picture would go to.
void paintFocusMark(QPainter& p, const QRectF& r);
void paintDropMark(QPainter& p, const QRectF& r);

// The text in lines no wider than about `columns` Chinese characters of the tool tip font,
// broken where the language allows (never inside a word such as "Ctrl+V").
inline constexpr int kToolTipColumns = 30;
QString toolTipText(const QString& text, int columns = kToolTipColumns);
// The same with the given metrics and width in pixels.
QString wrapText(const QString& text, const QFontMetrics& metrics, int maxWidth);

inline const QColor kAccent(88, 48, 224);

} // namespace skin

} // namespace pelomir
