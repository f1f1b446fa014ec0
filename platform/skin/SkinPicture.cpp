#include "platform/skin/SkinPicture.h"

#include "platform/PropertyIds.h"

#include <QMouseEvent>
#include <QPainter>

namespace pelomir {

SkinPicture::SkinPicture(const QString& name, QWidget* parent)
    : QWidget(parent), SkinControl(ControlKind::Picture, name) {
    setObjectName(name);
}

QVariant SkinPicture::property(int id) const {
    if (id == prop::Picture) {
        return m_bytes;
    }
    return SkinControl::property(id);
}

bool SkinPicture::setProperty(int id, const QVariant& value) {
    if (id == prop::Picture) {
        setPictureBytes(value.toByteArray());
        return true;
    }
    return SkinControl::setProperty(id, value);
}

DecodedPicture SkinPicture::decodeForBox(const QByteArray& bytes) const {
    const qreal dpr = devicePixelRatioF();
    DecodedPicture decoded = PictureDecoder::decode(bytes, (QSizeF(size()) * dpr).toSize(), m_mode);
    decoded.image.setDevicePixelRatio(dpr);
    return decoded;
}

DecodedPicture::Status SkinPicture::setPictureBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    m_picture = decodeForBox(bytes);
    if (!m_picture.ok()) {
        m_picture.image = QImage();
    }
    update();
    return m_picture.status;
}

DecodedPicture::Status SkinPicture::loadPicture(const QByteArray& bytes) {
    DecodedPicture decoded = decodeForBox(bytes);
    if (!decoded.ok()) {
        return decoded.status;
    }
    m_bytes = bytes;
    m_picture = std::move(decoded);
    update();
    return m_picture.status;
}

void SkinPicture::setDisplayMode(DisplayMode mode) {
    if (mode != m_mode) {
        m_mode = mode;
        redecode();
    }
}

void SkinPicture::redecode() {
    if (!m_bytes.isEmpty()) {
        m_picture = decodeForBox(m_bytes);
    }
    update();
}

void SkinPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_picture.image.isNull()) {
        redecode();
    }
}

void SkinPicture::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void SkinPicture::paintEvent(QPaintEvent*) {
    if (m_picture.image.isNull()) {
        return;
    }
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    const QPoint at = PictureDecoder::placement(m_picture, device, m_mode);
    p.drawImage(QPointF(at) / dpr, m_picture.image);
}

} // namespace pelomir
