#pragma once

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

namespace pelomir {

// The libjpeg functions the JPEG reader and encoder call, each under its own name.
#define PELOMIR_JPEG_FUNCTIONS(X)                                                                  \
    X(jpeg_std_error)                                                                              \
    X(jpeg_CreateCompress)                                                                         \
    X(jpeg_CreateDecompress)                                                                       \
    X(jpeg_destroy_compress)                                                                       \
    X(jpeg_destroy_decompress)                                                                     \
    X(jpeg_set_defaults)                                                                           \
    X(jpeg_set_quality)                                                                            \
    X(jpeg_start_compress)                                                                         \
    X(jpeg_write_scanlines)                                                                        \
    X(jpeg_finish_compress)                                                                        \
    X(jpeg_resync_to_restart)                                                                      \
    X(jpeg_save_markers)                                                                           \
    X(jpeg_read_header)                                                                            \
    X(jpeg_read_icc_profile)                                                                       \
    X(jpeg_start_decompress)                                                                       \
    X(jpeg_read_scanlines)                                                                         \
    X(jpeg_finish_decompress)

// libjpeg, loaded when the first JPEG is read or written rather than at start: no picture the
// window shows at start is a JPEG, and a library mapped at start keeps pages in memory.
struct JpegApi {
#define PELOMIR_JPEG_POINTER(name) decltype(&::name) name = nullptr;
    PELOMIR_JPEG_FUNCTIONS(PELOMIR_JPEG_POINTER)
#undef PELOMIR_JPEG_POINTER

    // The library, loaded once for the whole process (thread-safe); nullptr when it cannot be
    // loaded or lacks one of the functions.
    static const JpegApi* instance();
};

// The loaded library; only valid once instance() gave one.
inline const JpegApi& libjpeg() {
    return *JpegApi::instance();
}

} // namespace pelomir
