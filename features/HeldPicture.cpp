#include "features/HeldPicture.h"

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/RowScaler.h"

namespace pelomir {

namespace {

QImage scaleWhole(const QImage& image, QSize pixels) {
    RowScaler scaler(image.rect(), pixels);
    for (int y = 0; y < image.height(); ++y) {
        scaler.addRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)));
    }
    return scaler.result();
}

} // namespace

HeldPicture::HeldPicture(DecodedPicture decoded) : m_decoded(std::move(decoded)) {
    if (m_decoded.image.format() != QImage::Format_ARGB32_Premultiplied) {
        m_decoded.image = readyToDraw(std::move(m_decoded.image));
    }
    m_decoded.image.setDevicePixelRatio(1);
}

QImage HeldPicture::scaledTo(QSize pixels, qreal devicePixelRatio) const {
    pixels = pixels.expandedTo(QSize(1, 1));
    if (image().isNull() || (pixels == image().size() && devicePixelRatio == 1)) {
        return image();
    }
    for (QImage& kept : m_scaled) {
        if (kept.size() == pixels && kept.devicePixelRatio() == devicePixelRatio) {
            std::swap(kept, m_scaled[0]);
            return m_scaled[0];
        }
    }
    m_scaled[1] = std::move(m_scaled[0]);
    m_scaled[0] = pixels == image().size() ? image().copy() : scaleWhole(image(), pixels);
    m_scaled[0].setDevicePixelRatio(devicePixelRatio);
    return m_scaled[0];
}

qsizetype HeldPicture::heldBytes() const {
    qsizetype sum = image().sizeInBytes();
    for (const QImage& kept : m_scaled) {
        sum += kept.isNull() ? 0 : kept.sizeInBytes();
    }
    return sum;
}

namespace {

HeldDecode held(DecodedPicture decoded) {
    if (!decoded.ok() || decoded.image.isNull()) {
        return {nullptr, decoded.ok() ? DecodedPicture::Status::Damaged : decoded.status};
    }
    return {std::make_shared<const HeldPicture>(std::move(decoded)), DecodedPicture::Status::Ok};
}

const QSize kMost(HeldPicture::kMaxSide, HeldPicture::kMaxSide);

} // namespace

HeldDecode holdPicture(const QByteArray& bytes) {
    return held(PictureDecoder::decode(bytes, kMost, DisplayMode::Fit));
}

HeldDecode holdFile(const QString& path, qint64 maxBytes, BoundedFileReader::Outcome* readOutcome) {
    return held(PictureDecoder::decodeFile(path, kMost, DisplayMode::Fit, readOutcome, maxBytes));
}

PictureRef holdImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    DecodedPicture decoded;
    decoded.status = DecodedPicture::Status::Ok;
    decoded.sourceSize = image.size();
    decoded.frameCount = 1;
    const QSize most(HeldPicture::kMaxSide, HeldPicture::kMaxSide);
    QImage ready = readyToDraw(image);
    decoded.image = image.width() > most.width() || image.height() > most.height()
                        ? scaleWhole(ready, image.size().scaled(most, Qt::KeepAspectRatio))
                        : std::move(ready);
    return std::make_shared<const HeldPicture>(std::move(decoded));
}

} // namespace pelomir
