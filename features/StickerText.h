#pragma once

#include "features/TextLayout.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>

namespace pelomir {

// Words laid over the avatar as a sticker: their outlines, made once from the text, the font,
// its size in box pixels and the style chosen, filled with a colour, with 描边 edged in
// another, with 阴影 over a shadow. Drawn as outlines at whatever scale the output has, so a
// large export has sharp letters. Never changes once made.
class StickerText {
public:
    // Everything the words are made from: what a design keeps of them.
    struct Choice {
        QString text;
        QString family;
        int pixelSize = 28;
        QColor colour = Qt::white;
        bool outline = true;
        QColor outlineColour = Qt::black;
        bool shadow = false;
        bool bold = false;
        TextFlow flow = TextFlow::Lines;

        bool operator==(const Choice& other) const = default;
    };

    static std::shared_ptr<const StickerText> make(const Choice& choice);

    const Choice& choice() const { return m_choice; }
    const QPainterPath& letters() const { return m_letters; }
    // The edge drawn under the letters, a band along their contours filled with the winding
    // rule; empty without 描边.
    const QPainterPath& edge() const { return m_edge; }
    // With 阴影, the letters and their edge drawn once more under them, moved by this, in
    // kShadowColour.
    QPointF shadowOffset() const { return m_shadowOffset; }
    static constexpr QColor kShadowColour = QColor(0, 0, 0, 110);
    // What the letters and their edge cover, in the outlines' own coordinates (box pixels at
    // scale 1), the shadow falling beyond; for words on a circle, the square about that
    // circle, so that its middle is the circle's centre.
    QRectF bounds() const { return m_bounds; }
    // What the letters, their edge and their shadow reach, in the same coordinates.
    QRectF reach() const;
    // Whether a point of the outlines' own coordinates is on the letters, edge or shadow.
    bool covers(QPointF at) const;

private:
    explicit StickerText(const Choice& choice);
    bool inkAt(QPointF at) const;

    Choice m_choice;
    QPainterPath m_letters;
    QPainterPath m_edge;
    QPointF m_shadowOffset;
    QRectF m_ink;
    QRectF m_bounds;
};

using TextRef = std::shared_ptr<const StickerText>;

} // namespace pelomir
