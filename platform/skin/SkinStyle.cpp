#include "platform/skin/SkinStyle.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <map>

namespace pelomir::skin {

namespace {

QStringList candidatesFor(const QString& family) {
    QStringList families{family};
    if (family == kYaHei) {
        families << QStringLiteral("Microsoft YaHei") << QStringLiteral("WenQuanYi Micro Hei")
                 << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Source Han Sans SC");
    } else if (family == kSongTi) {
        families << QStringLiteral("SimSun") << QStringLiteral("AR PL UMing CN")
                 << QStringLiteral("Noto Serif CJK SC") << QStringLiteral("WenQuanYi Micro Hei");
    }
    families << QStringLiteral("WenQuanYi Micro Hei") << QStringLiteral("Noto Sans CJK SC");
    return families;
}

// The first candidate that is installed. Asked for a family it does not have, Qt sorts every
// font by fontconfig's rules for each script of the text, and may take Latin letters from
// another font than the CJK ones.
QStringList installedFirst(const QStringList& candidates) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : candidates) {
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            return {candidate};
        }
    }
    return candidates;
}

const QStringList& familiesFor(const QString& family) {
    static std::map<QString, QStringList> resolved; // GUI thread only
    auto it = resolved.find(family);
    if (it == resolved.end()) {
        it = resolved.emplace(family, installedFirst(candidatesFor(family))).first;
    }
    return it->second;
}

} // namespace

QFont font(const QString& family, int pixelSize) {
    QFont f;
    f.setFamilies(familiesFor(family));
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Normal);
    f.setStyle(QFont::StyleNormal);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont defaultFont() {
    return font(kSongTi, kDefaultFontPixels);
}

void paintButtonFace(QPainter& p, const QRectF& r, const ButtonState& state) {
    const QRectF face = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    if (!state.enabled) {
        fill.setColorAt(0, QColor(240, 240, 240, 200));
        fill.setColorAt(1, QColor(225, 225, 225, 200));
    } else if (state.pressed) {
        fill.setColorAt(0, QColor(214, 206, 246, 240));
        fill.setColorAt(1, QColor(232, 228, 252, 240));
    } else if (state.hovered) {
        fill.setColorAt(0, QColor(255, 255, 255, 250));
        fill.setColorAt(1, QColor(236, 232, 253, 250));
    } else {
        fill.setColorAt(0, QColor(255, 255, 255, 235));
        fill.setColorAt(1, QColor(240, 240, 244, 235));
    }
    QColor border = state.hovered || state.pressed ? kAccent : QColor(150, 150, 160);
    if (state.focused) {
        border = kAccent;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, state.focused ? 1.5 : 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(face, 4, 4);
    if (!state.pressed && state.enabled) {
        p.setPen(QColor(255, 255, 255, 180));
        p.drawLine(face.topLeft() + QPointF(4, 1.5), face.topRight() + QPointF(-4, 1.5));
    }
}

void paintEditFace(QPainter& p, const QRectF& r, bool focused) {
    const QRectF face = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(focused ? kAccent : QColor(150, 150, 160), focused ? 1.5 : 1.0));
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(face, 4, 4);
}

} // namespace pelomir::skin
