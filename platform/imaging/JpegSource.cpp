/*
 * Feeds libjpeg's decompressor from a PictureStream, one block at a time. readFrom installs the
 * callbacks; libjpeg then calls fillSource whenever its buffer is empty, and skipSource to pass
 * over data. The shared StreamSource also remembers where the current block begins, so that
 * skippedPadding can look back over bytes already consumed.
 */
#include "platform/imaging/JpegSource.h"

#include "platform/imaging/PictureStream.h"

#include <algorithm>
// jerror.h needs the types from jpeglib.h first.
#include <jerror.h>

namespace pelomir {

namespace {

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

// At the end of the data, as libjpeg's own sources do: a warning, then an end marker.
boolean fillSource(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<StreamSource*>(cinfo->src);
    const QByteArrayView block = source->stream->next();
    if (block.isEmpty()) {
        // While pixels are read, JpegReader's onMessage jumps out here, so the end marker below
        // serves only the other phases.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->endMarker[0] = 0xff;
        source->endMarker[1] = JPEG_EOI;
        source->mgr.next_input_byte = source->endMarker;
        source->blockStart = source->endMarker;
        source->mgr.bytes_in_buffer = 2;
        return TRUE;
    }
    source->mgr.next_input_byte = reinterpret_cast<const JOCTET*>(block.data());
    source->mgr.bytes_in_buffer = size_t(block.size());
    source->blockStart = source->mgr.next_input_byte;
    return TRUE;
}

// Skipped data past the block at hand is never read.
void skipSource(j_decompress_ptr cinfo, long count) {
    auto* source = reinterpret_cast<StreamSource*>(cinfo->src);
    // A negative count would turn into a huge size_t below and seek backwards.
    if (count <= 0) {
        return;
    }
    if (size_t(count) <= source->mgr.bytes_in_buffer) {
        source->mgr.next_input_byte += count;
        source->mgr.bytes_in_buffer -= size_t(count);
        return;
    }
    // The stream already stands after the current block: with 10 bytes left, skipping 25 seeks 15
    // further. The emptied buffer makes libjpeg call fillSource next.
    const qint64 past = qint64(count) - qint64(source->mgr.bytes_in_buffer);
    source->stream->seek(source->stream->pos() + past);
    source->mgr.next_input_byte = nullptr;
    source->mgr.bytes_in_buffer = 0;
}

} // namespace

// The source must start zeroed, since bytes_in_buffer is not set here, and must outlive cinfo's
// use of it.
void readFrom(jpeg_decompress_struct* cinfo, StreamSource* source, PictureStream& stream) {
    source->mgr.init_source = startSource;
    source->mgr.fill_input_buffer = fillSource;
    source->mgr.skip_input_data = skipSource;
    source->mgr.resync_to_restart = libjpeg().jpeg_resync_to_restart;
    source->mgr.term_source = endSource;
    source->stream = &stream;
    source->blockStart = nullptr;
    cinfo->src = &source->mgr;
}

bool skippedPadding(j_common_ptr common, int count) {
    const auto* source =
        reinterpret_cast<const StreamSource*>(reinterpret_cast<j_decompress_ptr>(common)->src);
    const JOCTET* at = source->mgr.next_input_byte; // the marker's 0xff
    if (!at || !source->blockStart) {
        return true;
    }
    // Stays inside the block: with count 5 but only 3 bytes before the marker, just those 3 are
    // checked.
    const JOCTET* from = at - source->blockStart > count ? at - count : source->blockStart;
    return std::all_of(from, at, [](JOCTET b) { return b == 0x00 || b == 0xff; });
}

} // namespace pelomir
