#include "platform/imaging/JpegEncoder.h"

#include "platform/imaging/JpegApi.h"
#include "platform/os/LogCategories.h"

#include <QtGlobal>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
// jerror.h needs the types from jpeglib.h first.
#include <jerror.h>

namespace pelomir {

namespace {

constexpr size_t kInitialOutputBytes = 64 * 1024;

struct ErrorTrap {
    jpeg_error_mgr mgr; // first member: libjpeg only sees this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Output buffer grown with realloc. libjpeg's own memory destination cannot
// be used here: after it has grown, an error leaves the caller's pointer
// dangling at a freed block, so the result could neither be freed nor kept.
struct MemorySink {
    jpeg_destination_mgr mgr; // first member, as above
    unsigned char* data;
    size_t capacity;
    size_t size;
};

// Everything one compression touches. It lives in the caller of
// compressRows(), so nothing the longjmp skips over owns resources.
struct CompressJob {
    jpeg_compress_struct cinfo;
    ErrorTrap trap;
    MemorySink sink;
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

void dropMessage(j_common_ptr) {}

[[noreturn]] void failOutOfMemory(j_compress_ptr cinfo) {
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    std::abort(); // error_exit never returns
}

MemorySink* sinkOf(j_compress_ptr cinfo) {
    return reinterpret_cast<MemorySink*>(cinfo->dest);
}

void startSink(j_compress_ptr cinfo) {
    MemorySink* sink = sinkOf(cinfo);
    sink->data = static_cast<unsigned char*>(std::malloc(kInitialOutputBytes));
    if (sink->data == nullptr) {
        failOutOfMemory(cinfo);
    }
    sink->capacity = kInitialOutputBytes;
    sink->mgr.next_output_byte = sink->data;
    sink->mgr.free_in_buffer = sink->capacity;
}

// Called when the whole buffer is full, whatever next_output_byte says.
boolean growSink(j_compress_ptr cinfo) {
    MemorySink* sink = sinkOf(cinfo);
    const size_t larger = sink->capacity * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(sink->data, larger));
    if (grown == nullptr) {
        failOutOfMemory(cinfo); // sink->data is still valid and gets freed
    }
    sink->data = grown;
    sink->mgr.next_output_byte = grown + sink->capacity;
    sink->mgr.free_in_buffer = larger - sink->capacity;
    sink->capacity = larger;
    return TRUE;
}

void finishSink(j_compress_ptr cinfo) {
    MemorySink* sink = sinkOf(cinfo);
    sink->size = sink->capacity - sink->mgr.free_in_buffer;
}

void setUpCompression(CompressJob& job, const QImage& rgb, int quality) {
    jpeg_compress_struct& cinfo = job.cinfo;
    job.sink.mgr.init_destination = startSink;
    job.sink.mgr.empty_output_buffer = growSink;
    job.sink.mgr.term_destination = finishSink;
    cinfo.dest = &job.sink.mgr;

    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    libjpeg().jpeg_set_defaults(&cinfo); // sequential Huffman, YCbCr, JFIF marker
    libjpeg().jpeg_set_quality(&cinfo, quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    // Standard Huffman tables: one pass, a quarter of the time that optimised tables take
    // (which libjpeg-turbo cannot speed up with SIMD), for files some 8 % larger.
    cinfo.optimize_coding = FALSE;
    cinfo.write_JFIF_header = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
}

// C-style on purpose: setjmp/longjmp must not cross objects with destructors.
bool compressRows(CompressJob& job, const QImage& rgb, int quality) {
    job.cinfo.err = libjpeg().jpeg_std_error(&job.trap.mgr);
    job.trap.mgr.error_exit = jumpOnError;
    job.trap.mgr.output_message = dropMessage;
    if (setjmp(job.trap.jump) != 0) {
        return false;
    }
    libjpeg().jpeg_CreateCompress(&job.cinfo, JPEG_LIB_VERSION, sizeof(job.cinfo));
    setUpCompression(job, rgb, quality);
    libjpeg().jpeg_start_compress(&job.cinfo, TRUE);
    while (job.cinfo.next_scanline < job.cinfo.image_height) {
        // libjpeg only reads the rows; the pointer type is not const-correct.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(job.cinfo.next_scanline)));
        libjpeg().jpeg_write_scanlines(&job.cinfo, &row, 1);
    }
    libjpeg().jpeg_finish_compress(&job.cinfo);
    return true;
}

} // namespace

bool jpegEncoderLoaded() {
    return JpegApi::instance() != nullptr;
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) {
        return {};
    }
    if (!JpegApi::instance()) {
        qCWarning(logImaging, "JPEG encoding failed: libjpeg cannot be loaded");
        return {};
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        return {};
    }
    CompressJob job{};
    const bool ok = compressRows(job, rgb, std::clamp(quality, 1, 100));
    libjpeg().jpeg_destroy_compress(&job.cinfo);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(job.sink.data, &std::free);
    if (!ok) {
        qCWarning(logImaging, "JPEG encoding failed: %s", job.trap.message);
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(owned.get()), qsizetype(job.sink.size));
}

} // namespace pelomir
