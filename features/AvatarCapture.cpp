#include "features/AvatarCapture.h"

#include "features/ControlNames.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/os/RunTime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pelomir {

namespace {

constexpr int kJpegQuality = 95;

} // namespace

QImage captureAvatar(const RunTime& runTime) {
    return runTime.screenImage(runTime.windowHandle(names::AvatarBox));
}

QByteArray avatarJpeg(const QImage& capture) {
    return encodeJpeg(capture, kJpegQuality);
}

bool copyAvatar(const RunTime& runTime) {
    const QImage shot = captureAvatar(runTime);
    const QByteArray jpeg = avatarJpeg(shot);
    if (shot.isNull() || jpeg.isEmpty()) {
        return false;
    }
    auto* data = new QMimeData;
    data->setImageData(shot);
    data->setData(QStringLiteral("image/jpeg"), jpeg);
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

} // namespace pelomir
