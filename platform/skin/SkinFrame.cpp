#include "platform/skin/SkinFrame.h"

#include <QPainter>
#include <QPainterPath>

namespace pelomir {

namespace {

constexpr int kBadgeSize = 22;
constexpr int kBannerSeparatorY = 37;

// A soft blur by shrinking to a third of the logical size and smoothly
// enlarging to device pixels again; the blur looks the same at every scale.
QImage softened(const QImage& image, QSize size, qreal dpr) {
    const QSize device = (QSizeF(size) * dpr).toSize();
    const QImage cover =
        image.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage crop =
        cover.copy((cover.width() - device.width()) / 2, (cover.height() - device.height()) / 2,
                   device.width(), device.height());
    return crop.scaled(size / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

SkinFrame::SkinFrame(const QString& name) : SkinControl(ControlKind::Frame, name) {}

void SkinFrame::setSettings(Settings settings) {
    m_settings = std::move(settings);
    m_cache = QPixmap();
}

void SkinFrame::paintBackground(QPainter& p, QSize size, qreal dpr) const {
    if (m_cache.isNull() || m_cache.deviceIndependentSize().toSize() != size ||
        !qFuzzyCompare(m_cache.devicePixelRatio(), dpr)) {
        m_cache = renderBackground(size, dpr);
    }
    p.drawPixmap(0, 0, m_cache);
}

QPixmap SkinFrame::renderBackground(QSize size, qreal dpr) const {
    QPixmap pixmap((QSizeF(size) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(QColor(240, 240, 240));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPhotograph(p, size, dpr);
    paintPanel(p, size);
    paintBadge(p, size);
    return pixmap;
}

void SkinFrame::paintPhotograph(QPainter& p, QSize size, qreal dpr) const {
    if (!m_settings.photograph.isNull()) {
        p.drawImage(QRect(QPoint(), size), softened(m_settings.photograph, size, dpr));
    }
    // The second colour veils the photograph so that text stays legible.
    p.fillRect(QRect(QPoint(), size), m_settings.secondColor);
}

void SkinFrame::paintPanel(QPainter& p, QSize size) const {
    // The panel image gives the frame: its border colour, drawn one pixel wide.
    QColor border =
        m_settings.panel.isNull() ? QColor(160, 160, 160) : m_settings.panel.pixelColor(0, 0);
    const QRectF outer = QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(outer);

    // The first colour: a fine separator under the banner and a soft inner line.
    QColor line = m_settings.firstColor;
    line.setAlpha(line.alpha() / 2);
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(12, kBannerSeparatorY + 0.5),
               QPointF(size.width() - 12, kBannerSeparatorY + 0.5));
    if (m_settings.borderType == 3) {
        QColor glow(255, 255, 255, 160);
        p.setPen(QPen(glow, 1));
        p.drawRect(outer.adjusted(1, 1, -1, -1));
    }
}

void SkinFrame::paintBadge(QPainter& p, QSize size) const {
    if (m_settings.badge.isNull()) {
        return;
    }
    const QRectF r(size.width() - kBadgeSize - 10, 8, kBadgeSize, kBadgeSize);
    QPainterPath clip;
    clip.addRoundedRect(r, 5, 5);
    p.save();
    p.setClipPath(clip);
    p.drawImage(r, m_settings.badge);
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

} // namespace pelomir
