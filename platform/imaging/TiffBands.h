#pragma once

#include "platform/imaging/BoxRows.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffSamples.h"

namespace pelomir {

// What a TIFF reader may hold of the pixels at once (a strip, a row of tiles, libtiff's
// buffers for them); a picture needing more is refused for its layout.
constexpr qint64 kMaxTiffBandBytes = 96 * 1024 * 1024;

// The layouts TiffSamples converts, read into rows for the box. Strips go a scanline at a
// time (libtiff reads a large strip of an unmapped file a part at a time), planes apart a
// scanline of each plane at a time through a handle of their own on the same stream, and
// tiles a row of tiles at a time.
DecodedPicture readTiffScanlines(const TiffFile& file, const TiffSamples& samples, BoxRows& rows);
DecodedPicture readTiffPlanes(PictureStream& stream, const TiffFile& file,
                              const TiffSamples& samples, BoxRows& rows);
DecodedPicture readTiffTiles(const TiffFile& file, const TiffSamples& samples, BoxRows& rows);

} // namespace pelomir
