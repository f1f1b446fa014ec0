/*
 * Draws the avatar with the chosen words on it. setChoice() turns a choice into words and asks for
 * a repaint; each paint then calls drawn(), which copies the layers into a temporary document,
 * puts the words in and renders that, so the real document is left unchanged.
 */
#include "app/TextPreview.h"

#include "features/AvatarDocument.h"
#include "features/AvatarRenderer.h"

#include <QPainter>

namespace pelomir {

namespace {

// The preview shows the avatar box this much larger.
constexpr qreal kEnlarged = 1.2;

} // namespace

TextPreview::TextPreview(const AvatarDocument& document, int editing, QWidget* parent)
    : QWidget(parent), m_document(document), m_editing(editing) {
    setFixedSize(sizeHint());
}

QSize TextPreview::sizeHint() const {
    return (QSizeF(m_document.boxSize()) * kEnlarged).toSize();
}

void TextPreview::setChoice(const StickerText::Choice& choice) {
    // m_words is null until the first call, so a first choice equal to a default one still gets
    // its words made.
    if (choice == m_choice && m_words) {
        return;
    }
    m_choice = choice;
    m_words = StickerText::make(choice);
    update();
}

QImage TextPreview::drawn(qreal scale) const {
    AvatarDocument shown(m_document.boxSize(), QRect(QPoint(0, 0), m_document.iconBaseSize()));
    shown.setPicture(Layer::Avatar, m_document.picture(Layer::Avatar));
    shown.setFraming(m_document.framing());
    shown.setPicture(Layer::Icon, m_document.picture(Layer::Icon));
    shown.setIconPlace(m_document.iconPlace());
    StickerStack stickers = m_document.stickers();
    if (m_editing >= 0 && m_editing < int(stickers.size())) {
        // Replaces the words alone; the sticker keeps its place, look and position in the stack.
        stickers[size_t(m_editing)].text = m_words;
    } else if (m_words && !m_choice.text.isEmpty()) {
        const QSizeF box(m_document.boxSize());
        // New words go on top of the stack, centred: in a box of 200 by 100 at (100, 50).
        stickers.push_back(
            {nullptr, {QPointF(box.width(), box.height()) / 2, IconLook{}}, 1, m_words, 0});
    }
    shown.setStickers(stickers);
    QImage out =
        AvatarRenderer::render(shown, scale * kEnlarged, QImage(), AvatarRenderer::Use::Once);
    // A box 100 wide at scale 2 renders 240 pixels wide; with the ratio 2 it is painted 120 wide,
    // which is the widget's width.
    out.setDevicePixelRatio(scale);
    return out;
}

void TextPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPointF(0, 0), drawn(devicePixelRatioF()));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace pelomir
