#include "platform/skin/SkinStyle.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QToolTip>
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
    // With none installed the whole list goes to Qt, which then does its own matching.
    return candidates;
}

const QStringList& familiesFor(const QString& family) {
    // Looked up once per family, so a font installed while the program runs is not noticed. Map
    // nodes stay in place, which keeps the returned references valid as entries are added.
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

QFont programFont(const QFont& system) {
    // Starting from a copy keeps the system font's size and weight; only the families change.
    QFont f = system;
    f.setFamilies(familiesFor(kYaHei));
    return f;
}

namespace {

// The order of the tests decides which state wins: a hovered default button gets the hover fill
// and shows that it is the default by its border alone. The pressed gradient is darker at the top,
// the reverse of the others, so the face looks sunken.
QLinearGradient buttonFill(const QRectF& face, const ButtonState& state) {
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    if (!state.enabled) {
        fill.setColorAt(0, QColor(240, 240, 240, 200));
        fill.setColorAt(1, QColor(225, 225, 225, 200));
    } else if (state.pressed) {
        fill.setColorAt(0, QColor(214, 206, 246, 240));
        fill.setColorAt(1, QColor(232, 228, 252, 240));
    } else if (state.hovered) {
        fill.setColorAt(0, QColor(246, 243, 255, 250));
        fill.setColorAt(1, QColor(218, 209, 252, 250));
    } else if (state.isDefault) {
        fill.setColorAt(0, QColor(250, 248, 255, 240));
        fill.setColorAt(1, QColor(238, 234, 252, 240));
    } else {
        fill.setColorAt(0, QColor(255, 255, 255, 235));
        fill.setColorAt(1, QColor(240, 240, 244, 235));
    }
    return fill;
}

} // namespace

void paintButtonFace(QPainter& p, const QRectF& r, const ButtonState& state) {
    // Half a pixel in, a one-pixel pen lies on whole pixels instead of blurring over two.
    const QRectF face = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing);
    const bool accent = state.enabled && (state.isDefault || state.pressed);
    const qreal width = state.enabled && state.isDefault ? 1.6 : 1.0;
    const QColor neutral = state.hovered ? QColor(120, 118, 140) : QColor(150, 150, 160);
    p.setPen(QPen(accent ? kAccent : neutral, width));
    p.setBrush(buttonFill(face, state));
    // A wider pen moves the outline inward so that its outer edge stays on r: at width 1.6 the
    // extra inset is 0.3, or 0.8 in all, which is half the pen.
    p.drawRoundedRect(
        face.adjusted(width / 2 - 0.5, width / 2 - 0.5, 0.5 - width / 2, 0.5 - width / 2), 4, 4);
    if (!state.pressed && state.enabled) {
        p.setPen(QColor(255, 255, 255, 180));
        p.drawLine(face.topLeft() + QPointF(4, 1.5), face.topRight() + QPointF(-4, 1.5));
    }
    if (state.focused && state.enabled) {
        QPen ring(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 200), 1.0, Qt::DashLine);
        // Dash lengths count in pen widths, here 2 pixels on and 2 off.
        ring.setDashPattern({2, 2});
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(3, 3, -3, -3), 2.5, 2.5);
    }
}

void paintEditFace(QPainter& p, const QRectF& r, bool focused) {
    const QRectF face = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(focused ? kAccent : QColor(150, 150, 160), focused ? 1.5 : 1.0));
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(face, 4, 4);
}

void paintFocusMark(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A light halo under the accent line keeps it visible on dark pictures too.
    p.setPen(QPen(QColor(255, 255, 255, 210), 3.0));
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    // Half as wide as the halo, the line leaves 0.75 pixels of white on either side. Its dashes
    // are 4.5 pixels long with gaps of 3.
    QPen line(kAccent, 1.5, Qt::DashLine);
    line.setDashPattern({3, 2});
    p.setPen(line);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
}

void paintDropMark(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kAccent, 3.0));
    p.setBrush(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 60));
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
}

namespace {

// Chinese may break between any two characters, which would split words such as 头像 or a
// number from its unit (8倍, 1°). A line therefore ends at a clause's end or a space where
// one lies far enough along; only a longer clause breaks inside.
bool clauseBreak(const QString& text, qsizetype at) {
    static const QString kAfter = QStringLiteral("，。；：、！？）」』,.;:!?) ");
    static const QString kBefore = QStringLiteral("（「『( ");
    return (at > 0 && kAfter.contains(text.at(at - 1))) ||
           (at < text.size() && kBefore.contains(text.at(at)));
}

} // namespace

// Walks the places where a line may break and closes a line once the text up to the next place is
// too wide. Empty text gives an empty string.
QString wrapText(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    QStringList lines;
    qsizetype start = 0;
    qsizetype fit = 0;    // the last break before the line grew too wide
    qsizetype clause = 0; // the last clause break before it
    const auto width = [&](qsizetype from, qsizetype to) {
        // Trimmed as the finished line will be, so a space at the break does not count towards the
        // width.
        return metrics.horizontalAdvance(text.mid(from, to - from).trimmed());
    };
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        // Without an earlier break in this line there is nowhere to cut, so a single word wider
        // than maxWidth stays whole and sticks out.
        if (width(start, at) > maxWidth && fit > start) {
            // The clause break must fill at least half the width: with maxWidth 100, one at 60 is
            // taken, while one at 40 gives way to the last fitting break. A clause left over from
            // an earlier line fails the first test, so it needs no reset.
            const bool clauseFar = clause > start && width(start, clause) * 2 >= maxWidth;
            const qsizetype end = clauseFar ? clause : fit;
            lines << text.mid(start, end - start).trimmed();
            start = end;
        }
        // A line break in the text itself; trimming drops its character and the join puts one
        // back. At the very end of the text it adds no empty line.
        if (finder.boundaryReasons() & QTextBoundaryFinder::MandatoryBreak && at < text.size()) {
            lines << text.mid(start, at - start).trimmed();
            start = at;
        }
        fit = at;
        if (clauseBreak(text, at)) {
            clause = at;
        }
    }
    lines << text.mid(start).trimmed();
    return lines.join(QLatin1Char('\n'));
}

QString toolTipText(const QString& text, int columns) {
    const QFontMetrics metrics(QToolTip::font());
    // One full-width character sets the column, so 30 columns of 12 pixels give 360.
    return wrapText(text, metrics, columns * metrics.horizontalAdvance(QChar(0x4E2D)));
}

} // namespace pelomir::skin
