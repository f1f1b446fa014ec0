#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace pelomir {

class AvatarDocument;

enum class ExportFormat { Png, Jpeg };

// The format a file name asks for by its ending (.png, .jpg or .jpeg, in any case); nothing
// for another ending or none.
std::optional<ExportFormat> exportFormatOf(const QString& path);

// The document drawn at side × side pixels from the pictures' own pixels, as the box shows it
// enlarged; with round, what lies outside the inscribed circle is transparent, its edge
// smoothed. Premultiplied ARGB.
QImage exportImage(const AvatarDocument& document, int side, bool round);

// The file's bytes: a PNG (with an alpha channel only when a pixel is not opaque), or a JPEG
// of quality 95 without chroma subsampling, over white. Empty when it cannot be made.
QByteArray encodeExport(const QImage& image, ExportFormat format);

} // namespace pelomir
