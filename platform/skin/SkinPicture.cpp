#include "platform/skin/SkinPicture.h"

#include "platform/os/PropertyIds.h"
#include "platform/skin/SkinStyle.h"
#include "platform/skin/SkinWindow.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace pelomir {

namespace {

// Screen readers announce a picture box as a picture with its accessible name.
QAccessibleInterface* accessiblePicture(const QString& className, QObject* object) {
    if (className == QLatin1String(SkinPicture::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    return nullptr;
}

} // namespace

SkinPicture::SkinPicture(const QString& name, QWidget* parent)
    : QWidget(parent), SkinControl(ControlKind::Picture, name) {
    setObjectName(name);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessiblePicture);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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

QSize SkinPicture::boxPixels() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

SkinPicture::BoxDecode SkinPicture::boxDecode() const {
    return {boxPixels(), m_mode, devicePixelRatioF()};
}

ShownPicture SkinPicture::BoxDecode::decode(const QByteArray& bytes) const {
    DecodedPicture decoded = PictureDecoder::decode(bytes, boxPixels, mode);
    decoded.image.setDevicePixelRatio(pixelRatio);
    return {bytes, std::move(decoded), boxPixels, mode};
}

ShownPicture SkinPicture::BoxDecode::decodeFile(const QString& path, qint64 maxBytes,
                                                PictureStream::Outcome* readOutcome) const {
    DecodedPicture decoded =
        PictureDecoder::decodeFile(path, boxPixels, mode, readOutcome, maxBytes);
    decoded.image.setDevicePixelRatio(pixelRatio);
    return {{}, std::move(decoded), boxPixels, mode};
}

DecodedPicture SkinPicture::decodeForBox(const QByteArray& bytes) const {
    return boxDecode().decode(bytes).decoded;
}

bool SkinPicture::decodedForThisBox(const ShownPicture& shown) const {
    return shown.decodedFor == boxPixels() && shown.mode == m_mode &&
           qFuzzyCompare(shown.decoded.image.devicePixelRatio(), devicePixelRatioF());
}

DecodedPicture::Status SkinPicture::showDecoded(const ShownPicture& shown) {
    if (!decodedForThisBox(shown) && !shown.bytes.isEmpty()) {
        return loadPicture(shown.bytes);
    }
    if (!shown.decoded.ok()) {
        return shown.decoded.status;
    }
    restorePicture(shown);
    return m_picture.status;
}

void SkinPicture::showPicture(DecodedPicture picture) {
    m_picture = std::move(picture);
    m_decodedFor = boxPixels();
    update();
}

DecodedPicture::Status SkinPicture::setPictureBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    DecodedPicture decoded = decodeForBox(bytes);
    if (!decoded.ok()) {
        decoded.image = QImage();
    }
    showPicture(std::move(decoded));
    return m_picture.status;
}

DecodedPicture::Status SkinPicture::loadPicture(const QByteArray& bytes) {
    DecodedPicture decoded = decodeForBox(bytes);
    if (!decoded.ok()) {
        return decoded.status;
    }
    m_bytes = bytes;
    showPicture(std::move(decoded));
    return m_picture.status;
}

void SkinPicture::restorePicture(const ShownPicture& shown) {
    // A picture decoded from its file has no bytes to decode again: it shows as it was.
    if (shown.decoded.image.isNull() || (!decodedForThisBox(shown) && !shown.bytes.isEmpty())) {
        setPictureBytes(shown.bytes);
        return;
    }
    m_bytes = shown.bytes;
    m_picture = shown.decoded;
    m_decodedFor = shown.decodedFor;
    update();
}

void SkinPicture::setDisplayMode(DisplayMode mode) {
    if (mode != m_mode) {
        m_mode = mode;
        redecode();
    }
}

void SkinPicture::redecode() {
    if (m_bytes.isEmpty()) {
        update();
        return;
    }
    showPicture(decodeForBox(m_bytes));
}

void SkinPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first resize, on show, has no old size to compare; the size decoded for tells.
    if (!m_picture.image.isNull() && boxPixels() != m_decodedFor) {
        redecode();
    }
}

void SkinPicture::followDevicePixelRatio() {
    if (!m_picture.image.isNull() &&
        !qFuzzyCompare(m_picture.image.devicePixelRatio(), devicePixelRatioF())) {
        redecode();
    }
}

bool SkinPicture::event(QEvent* event) {
    // Sent when the window goes to another screen, whose scale may differ.
    bool rescaled = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    rescaled = rescaled || event->type() == QEvent::DevicePixelRatioChange;
#endif
    if (rescaled) {
        followDevicePixelRatio();
    }
    return QWidget::event(event);
}

void SkinPicture::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void SkinPicture::setDropTarget(bool on) {
    if (on != m_dropTarget) {
        m_dropTarget = on;
        update();
    }
}

void SkinPicture::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void SkinPicture::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool SkinPicture::marksShown() const {
    const auto* skinWindow = qobject_cast<const SkinWindow*>(window());
    return !skinWindow || skinWindow->marksShown();
}

void SkinPicture::paintEvent(QPaintEvent*) {
    // A screen whose scale changes in place sends no event; its repaint comes here.
    followDevicePixelRatio();
    QPainter p(this);
    if (!m_picture.image.isNull()) {
        const qreal dpr = devicePixelRatioF();
        const QSize device = (QSizeF(size()) * dpr).toSize();
        const QPoint at = PictureDecoder::placement(m_picture, device, m_mode);
        p.drawImage(QPointF(at) / dpr, m_picture.image);
    }
    if (!marksShown()) {
        return;
    }
    if (m_dropTarget) {
        skin::paintDropMark(p, rect());
    } else if (hasFocus()) {
        skin::paintFocusMark(p, rect());
    }
}

} // namespace pelomir
