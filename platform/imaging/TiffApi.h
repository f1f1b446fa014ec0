#pragma once

#include <tiffio.h>

namespace pelomir {

// The libtiff functions the TIFF reader calls, each under its own name.
#define PELOMIR_TIFF_FUNCTIONS(X)                                                                  \
    X(TIFFOpenOptionsAlloc)                                                                        \
    X(TIFFOpenOptionsFree)                                                                         \
    X(TIFFOpenOptionsSetErrorHandlerExtR)                                                          \
    X(TIFFOpenOptionsSetWarningHandlerExtR)                                                        \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc)                                                         \
    X(TIFFClientOpenExt)                                                                           \
    X(TIFFClose)                                                                                   \
    X(TIFFGetField)                                                                                \
    X(TIFFGetFieldDefaulted)                                                                       \
    X(TIFFSetField)                                                                                \
    X(TIFFIsTiled)                                                                                 \
    X(TIFFReadScanline)                                                                            \
    X(TIFFReadTile)                                                                                \
    X(TIFFTileSize64)                                                                              \
    X(TIFFTileRowSize64)                                                                           \
    X(TIFFScanlineSize64)                                                                          \
    X(TIFFRGBAImageOK)                                                                             \
    X(TIFFRGBAImageBegin)                                                                          \
    X(TIFFRGBAImageGet)                                                                            \
    X(TIFFRGBAImageEnd)

// libtiff, loaded when the first TIFF is read rather than at start: it brings its codecs'
// libraries (WebP, LERC, JBIG, deflate, LZMA), whose pages no other picture needs.
struct TiffApi {
#define PELOMIR_TIFF_POINTER(name) decltype(&::name) name = nullptr;
    PELOMIR_TIFF_FUNCTIONS(PELOMIR_TIFF_POINTER)
#undef PELOMIR_TIFF_POINTER

    // The library, loaded once for the whole process (thread-safe); nullptr when it cannot be
    // loaded or lacks one of the functions.
    static const TiffApi* instance();
};

// The loaded library; only valid once instance() gave one, as for any open TiffFile.
inline const TiffApi& libtiff() {
    return *TiffApi::instance();
}

} // namespace pelomir
