#pragma once

#include <jxl/decode.h>

namespace pelomir {

// The libjxl functions the JPEG XL reader calls, each under its own name.
#define PELOMIR_JXL_FUNCTIONS(X)                                                                   \
    X(JxlDecoderCreate)                                                                            \
    X(JxlDecoderDestroy)                                                                           \
    X(JxlDecoderSubscribeEvents)                                                                   \
    X(JxlDecoderSetInput)                                                                          \
    X(JxlDecoderCloseInput)                                                                        \
    X(JxlDecoderProcessInput)                                                                      \
    X(JxlDecoderGetBasicInfo)                                                                      \
    X(JxlDecoderSetPreferredColorProfile)                                                          \
    X(JxlDecoderGetColorAsEncodedProfile)                                                          \
    X(JxlDecoderGetICCProfileSize)                                                                 \
    X(JxlDecoderGetColorAsICCProfile)                                                              \
    X(JxlDecoderImageOutBufferSize)                                                                \
    X(JxlDecoderSetImageOutBuffer)

// libjxl, loaded when the first JPEG XL picture is read.
struct JxlApi {
#define PELOMIR_JXL_POINTER(name) decltype(&::name) name = nullptr;
    PELOMIR_JXL_FUNCTIONS(PELOMIR_JXL_POINTER)
#undef PELOMIR_JXL_POINTER

    // The library, loaded once for the whole process (thread-safe); nullptr when it cannot be
    // loaded or lacks one of the functions.
    static const JxlApi* instance();
};

// The loaded library; only valid once instance() gave one.
inline const JxlApi& libjxl() {
    return *JxlApi::instance();
}

} // namespace pelomir
