#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace pelomir::bench {

// A picture with the traits of a photograph: smooth shading, fine texture and sensor-like
// noise, so that its compressed size and decoding cost come near those of a real photo.
QImage photoLike(QSize size);

// The image in a Qt format ("jpeg", "png", "ppm"); empty when it cannot be encoded.
QByteArray encodePicture(const QImage& image, const char* format, int quality = -1);

// The JPEG of the highest quality whose file stays within maxBytes.
QByteArray jpegWithin(const QImage& image, qsizetype maxBytes);

} // namespace pelomir::bench
