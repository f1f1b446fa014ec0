#pragma once

#include "platform/imaging/JpegApi.h"

namespace pelomir {

class PictureStream;

// Hands libjpeg the stream's blocks as they are, without a copy.
struct StreamSource {
    jpeg_source_mgr mgr; // first member: libjpeg only sees this part
    PictureStream* stream;
    const JOCTET* blockStart; // of the block at hand
    JOCTET endMarker[2];
};

// Makes the decoder read the stream through the source, which must outlive the decoding.
void readFrom(jpeg_decompress_struct* cinfo, StreamSource* source, PictureStream& stream);

// Whether the count bytes that libjpeg skipped to reach the marker it has just read, as far
// as they are still at hand, are padding: zeros or fill bytes, as some cameras write before
// the end marker. Entropy data left over means that the decoder lost its way in damaged data.
bool skippedPadding(j_common_ptr cinfo, int count);

} // namespace pelomir
