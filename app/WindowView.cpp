/*
 * Answers the features' questions about the window from the live controls, keeping no copy of
 * their state. Positions come in as window coordinates, while the backdrop and window area go out
 * relative to the avatar box.
 */
#include "app/WindowView.h"

#include "platform/skin/CircleGuide.h"
#include "platform/skin/SkinFrame.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QPainter>

namespace pelomir {

SkinPicture* WindowView::box(Layer layer) const {
    return layer == Layer::Icon ? m_c.icon : m_c.avatar;
}

// Whatever is not the icon box counts as the avatar, bare window and buttons included.
Layer WindowView::layerAt(QPoint windowPos) const {
    return m_c.window->controlAt(windowPos) == m_c.icon ? Layer::Icon : Layer::Avatar;
}

Layer WindowView::layerUnderPointer() const {
    return m_c.window->controlUnderPointer() == m_c.icon ? Layer::Icon : Layer::Avatar;
}

void WindowView::markDropTarget(std::optional<Layer> layer) {
    for (const Layer each : {Layer::Avatar, Layer::Icon}) {
        // An empty optional equals neither layer, so passing one clears both marks.
        box(each)->setDropTarget(layer == each);
    }
}

bool WindowView::iconDragging() const {
    return m_c.window->moving();
}

void WindowView::showGuide(bool shown) {
    if (shown) {
        m_c.guide->showOver(m_c.avatar->geometry());
    } else {
        m_c.guide->hide();
    }
}

bool WindowView::guideShown() const {
    return m_c.guide->isVisible();
}

QString WindowView::hintText() const {
    return m_c.hint->text();
}

void WindowView::setHintText(const QString& text) {
    m_c.hint->setText(text);
}

// The window's own background behind the avatar box: what a transparent picture shows.
ScreenLook WindowView::screenLook() const {
    const qreal dpr = m_c.window->devicePixelRatioF();
    // Device pixels: a 150 x 150 box at a ratio of 1.5 needs a 225 x 225 image.
    const QSize pixels = (QSizeF(m_c.avatar->size()) * dpr).toSize();
    QImage backdrop(pixels, QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(dpr);
    backdrop.fill(Qt::transparent);
    QPainter p(&backdrop);
    // Shifts the window's painting so that the avatar box's top left corner lands on the image's
    // origin.
    p.translate(-m_c.avatar->pos());
    m_c.skin->paintBackground(p, m_c.window->size(), dpr);
    p.end();
    return {dpr, backdrop};
}

// With the box at (8, 48), the window's own corner becomes (-8, -48).
QRect WindowView::windowArea() const {
    return m_c.window->rect().translated(-m_c.avatar->pos());
}

} // namespace pelomir
