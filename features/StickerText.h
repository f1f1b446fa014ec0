#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>

namespace pelomir {

// Words laid over the avatar as a sticker: their outlines, made once from the text, the font
// and its size in box pixels, filled with a colour and, with 描边, edged in another. Drawn as
// outlines at whatever scale the output has, so a large export has sharp letters. Never
// changes once made.
class StickerText {
public:
    struct Choice {
        QString text;
        QString family;
        int pixelSize = 28;
        QColor colour = Qt::white;
        bool outline = true;
        QColor outlineColour = Qt::black;
    };

    static std::shared_ptr<const StickerText> make(const Choice& choice);

    const Choice& choice() const { return m_choice; }
    const QPainterPath& letters() const { return m_letters; }
    // The edge drawn under the letters; empty without 描边.
    const QPainterPath& edge() const { return m_edge; }
    // What the letters and their edge cover, in the outlines' own coordinates (box pixels at
    // scale 1).
    QRectF bounds() const { return m_bounds; }
    // Whether a point of the outlines' own coordinates is on the letters or their edge.
    bool covers(QPointF at) const;

private:
    explicit StickerText(const Choice& choice);

    Choice m_choice;
    QPainterPath m_letters;
    QPainterPath m_edge;
    QRectF m_bounds;
};

using TextRef = std::shared_ptr<const StickerText>;

} // namespace pelomir
