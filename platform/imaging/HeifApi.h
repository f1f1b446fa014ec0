#pragma once

#include <libheif/heif.h>

namespace pelomir {

// The libheif functions the HEIF reader calls, each under its own name.
#define PELOMIR_HEIF_FUNCTIONS(X)                                                                  \
    X(heif_init)                                                                                   \
    X(heif_have_decoder_for_format)                                                                \
    X(heif_context_alloc)                                                                          \
    X(heif_context_free)                                                                           \
    X(heif_context_read_from_memory_without_copy)                                                  \
    X(heif_context_set_maximum_image_size_limit)                                                   \
    X(heif_context_get_primary_image_handle)                                                       \
    X(heif_image_handle_release)                                                                   \
    X(heif_image_handle_get_width)                                                                 \
    X(heif_image_handle_get_height)                                                                \
    X(heif_image_handle_has_alpha_channel)                                                         \
    X(heif_image_handle_is_premultiplied_alpha)                                                    \
    X(heif_image_handle_get_color_profile_type)                                                    \
    X(heif_image_handle_get_raw_color_profile_size)                                                \
    X(heif_image_handle_get_raw_color_profile)                                                     \
    X(heif_image_handle_get_nclx_color_profile)                                                    \
    X(heif_nclx_color_profile_free)                                                                \
    X(heif_decoding_options_alloc)                                                                 \
    X(heif_decoding_options_free)                                                                  \
    X(heif_decode_image)                                                                           \
    X(heif_image_release)                                                                          \
    X(heif_image_get_width)                                                                        \
    X(heif_image_get_height)                                                                       \
    X(heif_image_get_plane_readonly)

// libheif (with its HEVC and AV1 decoders), loaded when the first HEIF or AVIF picture is read.
struct HeifApi {
#define PELOMIR_HEIF_POINTER(name) decltype(&::name) name = nullptr;
    PELOMIR_HEIF_FUNCTIONS(PELOMIR_HEIF_POINTER)
#undef PELOMIR_HEIF_POINTER

    // The library, loaded and initialised once for the whole process (thread-safe); nullptr
    // when it cannot be loaded or lacks one of the functions.
    static const HeifApi* instance();
};

// The loaded library; only valid once instance() gave one.
inline const HeifApi& libheif() {
    return *HeifApi::instance();
}

} // namespace pelomir
