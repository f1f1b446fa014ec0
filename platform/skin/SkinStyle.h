#pragma once

#include <QColor>
#include <QFont>
#include <QString>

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

// Rounded, lightly glassy face of a button in its hover/pressed/focus state.
struct ButtonState {
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool enabled = true;
};
void paintButtonFace(QPainter& p, const QRectF& r, const ButtonState& state);

// Frame of the edit box.
void paintEditFace(QPainter& p, const QRectF& r, bool focused);

inline const QColor kAccent(88, 48, 224);

} // namespace skin

} // namespace pelomir
