#pragma once

#include <QByteArray>
#include <QImage>

namespace pelomir {

// The quality of every JPEG the program writes: the save, the copy and the export.
inline constexpr int kJpegQuality = 95;

// Baseline JPEG through libjpeg-turbo with full-resolution chroma (4:4:4),
// which Qt's own writer cannot do. Returns empty Bytes on failure.
QByteArray encodeJpeg(const QImage& image, int quality = kJpegQuality);

// Whether libjpeg is loaded, or loads now; false when the installation lacks it.
bool jpegEncoderLoaded();

} // namespace pelomir
