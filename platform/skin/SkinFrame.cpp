#include "platform/skin/SkinFrame.h"

#include <QPainter>
#include <QPainterPath>

namespace pelomir {

namespace {

constexpr int kBadgeSize = 22;
constexpr int kBannerSeparatorY = 37;

// The middle of image, scaled to cover size.
QImage coverCrop(const QImage& image, QSize size) {
    const QImage cover =
        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return cover.copy((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2,
                      size.width(), size.height());
}

} // namespace

SkinFrame::SkinFrame(const QString& name) : SkinControl(ControlKind::Frame, name) {}

void SkinFrame::setSettings(Settings settings) {
    m_settings = std::move(settings);
    // The panel gives the frame its border colour and nothing else: its pixels are not kept.
    if (!m_settings.panel.isNull()) {
        m_border = m_settings.panel.pixelColor(0, 0);
        m_settings.panel = QImage();
    }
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
    QImage image = photographLayer(size, dpr);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPanel(p, size);
    paintBadge(p, size);
    p.end();
    return QPixmap::fromImage(std::move(image));
}

// A soft blur, the same at every scale: the photograph, cut to cover the window, at a third
// of the logical size, smoothly enlarged to device pixels. The second colour veils it so that
// text stays legible; veiling the small image gives the same pixels for a ninth of the work.
QImage SkinFrame::photographLayer(QSize size, qreal dpr) const {
    const QSize small = (size / 3).expandedTo(QSize(1, 1));
    QImage layer(small, QImage::Format_RGB32);
    layer.fill(QColor(240, 240, 240));
    QPainter p(&layer);
    if (!m_settings.photograph.isNull()) {
        p.drawImage(0, 0, coverCrop(m_settings.photograph, small));
    }
    p.fillRect(layer.rect(), m_settings.secondColor);
    p.end();
    return layer.scaled((QSizeF(size) * dpr).toSize(), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

void SkinFrame::paintPanel(QPainter& p, QSize size) const {
    // The panel's border colour, drawn one pixel wide.
    const QRectF outer = QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_border, 1));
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

QRectF SkinFrame::badgeRect(QSize size) const {
    if (m_settings.badge.isNull()) {
        return {};
    }
    return QRectF(size.width() - kBadgeSize - 10, 8, kBadgeSize, kBadgeSize);
}

void SkinFrame::paintBadge(QPainter& p, QSize size) const {
    const QRectF r = badgeRect(size);
    if (r.isEmpty()) {
        return;
    }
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
