#include "features/AvatarRenderer.h"

#include <QPainter>

namespace pelomir {

QSize AvatarRenderer::pixelsAt(QSize logical, qreal scale) {
    return (QSizeF(logical) * scale).toSize().expandedTo(QSize(1, 1));
}

QImage AvatarRenderer::layer(const AvatarDocument& document, Layer layer, qreal scale) {
    const PictureRef& picture = document.picture(layer);
    if (!picture) {
        return {};
    }
    const QSize logical = layer == Layer::Avatar ? document.boxSize() : document.iconRect().size();
    return picture->scaledTo(pixelsAt(logical, scale), scale);
}

void AvatarRenderer::paint(QPainter& painter, const AvatarDocument& document, qreal scale) {
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), document.boxSize()));
    const QImage avatar = layer(document, Layer::Avatar, scale);
    if (!avatar.isNull()) {
        painter.drawImage(QPointF(0, 0), avatar);
    }
    const QImage icon = layer(document, Layer::Icon, scale);
    if (!icon.isNull()) {
        painter.drawImage(QPointF(document.iconPos()), icon);
    }
    painter.restore();
}

QImage AvatarRenderer::render(const AvatarDocument& document, qreal scale, const QImage& backdrop) {
    QImage out(pixelsAt(document.boxSize(), scale), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(scale);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (!backdrop.isNull()) {
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(out.size()) / scale), backdrop);
    }
    paint(p, document, scale);
    p.end();
    return out;
}

} // namespace pelomir
