/*
 * Renders the document as an image and turns it into the JPEG that is saved or copied.
 * copyAvatar() runs the same two steps as a save, so both give the same bytes for the same look.
 * The two reason functions ask whether the JPEG library is loaded now, so they make sense only
 * after a failure.
 */
#include "features/AvatarCapture.h"

#include "features/AvatarRenderer.h"
#include "features/Messages.h"
#include "platform/imaging/JpegEncoder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pelomir {

QImage captureAvatar(const AvatarDocument& document, const ScreenLook& look) {
    return AvatarRenderer::render(document, look.devicePixelRatio, look.backdrop);
}

QByteArray avatarJpeg(const QImage& capture) {
    return encodeJpeg(capture, kJpegQuality);
}

QString pictureNotMadeReason() {
    return jpegEncoderLoaded() ? messages::PictureNotMade
                               : messages::installationIncomplete(QStringLiteral("libjpeg"));
}

QString copyFailedReason() {
    return jpegEncoderLoaded() ? messages::CopyFailed
                               : messages::installationIncomplete(QStringLiteral("libjpeg"));
}

bool copyAvatar(const AvatarDocument& document, const ScreenLook& look) {
    QImage shot = captureAvatar(document, look);
    const QByteArray jpeg = avatarJpeg(shot);
    // Both forms must exist before the clipboard is touched, so a failed copy leaves its old
    // contents alone.
    if (shot.isNull() || jpeg.isEmpty()) {
        return false;
    }
    // The image keeps its pixels; with a ratio of 1 its logical size equals its pixel size.
    shot.setDevicePixelRatio(1);
    auto* data = new QMimeData;
    data->setImageData(shot);
    data->setData(QStringLiteral("image/jpeg"), jpeg);
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

} // namespace pelomir
