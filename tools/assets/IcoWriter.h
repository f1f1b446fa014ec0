#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace pelomir::assets {

// A Windows .ico holding `images` (square, 1..256 px). Entries up to 128 px are stored as
// 32-bit BMP with an AND mask, which every reader understands; 256 px as PNG, which keeps
// the file small. Returns empty bytes for an image outside that range.
QByteArray encodeIco(const QList<QImage>& images);

} // namespace pelomir::assets
