#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace pelomir {

class AvatarDocument;

enum class ExportFormat { Png, Jpeg, Gif, WebP };

// The format a file name asks for by its ending (.png, .jpg, .jpeg, .gif or .webp, in any
// case); nothing for another ending or none.
std::optional<ExportFormat> exportFormatOf(const QString& path);

// The document drawn at side × side pixels from the pictures' own pixels, as the box shows it
// enlarged; with round, what lies outside the inscribed circle is transparent, its edge
// smoothed. Premultiplied ARGB.
QImage exportImage(const AvatarDocument& document, int side, bool round);

// The file's bytes: a PNG (with an alpha channel only when a pixel is not opaque), or a JPEG
// of quality 95 without chroma subsampling, over white; a GIF of one frame (pixels under half
// opaque transparent) or a lossy WebP of quality 90. Empty when it cannot be made.
QByteArray encodeExport(const QImage& image, ExportFormat format);

// Whether the format holds an animation.
bool animatedFormat(ExportFormat format);

} // namespace pelomir
