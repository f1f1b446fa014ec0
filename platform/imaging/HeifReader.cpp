/*
 * Decodes the primary image of a HEIF or AVIF file held in memory. decodeHeif opens a libheif
 * context on the caller's bytes, takes the primary image's handle and narrows the size limit;
 * decodePrimary then checks the size and has the whole picture decoded to 8-bit RGBA, which
 * takeRows feeds row by row to BoxRows. The colour profile is read from the handle last, and only
 * for a picture that succeeded. Each libheif object sits in a unique_ptr, so that early returns
 * free it too.
 */
#include "platform/imaging/HeifReader.h"

#include "platform/imaging/BoxRows.h"
#include "platform/imaging/CodedColours.h"
#include "platform/imaging/HeifApi.h"
#include "platform/imaging/PictureSignature.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

// The deleters call through libheif(), which dereferences the loaded table, so these pointers may
// only exist after decodeHeif has found instance() non-null.
struct ContextFree {
    void operator()(heif_context* context) const { libheif().heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const {
        libheif().heif_image_handle_release(handle);
    }
};
struct ImageRelease {
    void operator()(heif_image* image) const { libheif().heif_image_release(image); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const {
        libheif().heif_nclx_color_profile_free(nclx);
    }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const {
        libheif().heif_decoding_options_free(options);
    }
};

// The subcode is tested first because the main code alone would give another status: an exceeded
// limit reported as a memory allocation error would come out as TooLargeWhole. Codes without a
// case of their own count as damage.
Status statusOf(const heif_error& error) {
    if (error.subcode == heif_suberror_Security_limit_exceeded) {
        return Status::TooLarge;
    }
    switch (error.code) {
    case heif_error_Ok:
        return Status::Ok;
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
        return Status::NotAPicture;
    case heif_error_Memory_allocation_error:
        return Status::TooLargeWhole;
    default:
        break;
    }
    return Status::Damaged;
}

// Gives an invalid colour space when there is no profile, when it is over 16 MiB or when it cannot
// be read; decodeHeif then leaves the colours as decoded. The size is checked before the buffer is
// allocated.
QColorSpace iccProfileOf(const heif_image_handle* handle) {
    const size_t size = libheif().heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > size_t(16 * 1024 * 1024)) {
        return {};
    }
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (libheif().heif_image_handle_get_raw_color_profile(handle, icc.data()).code !=
        heif_error_Ok) {
        return {};
    }
    return QColorSpace::fromIccProfile(icc);
}

// Passes on the primaries, the white point and the transfer curve only. The matrix coefficients
// are not needed, since the picture is decoded to RGB.
QColorSpace nclxProfileOf(const heif_image_handle* handle) {
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error error = libheif().heif_image_handle_get_nclx_color_profile(handle, &nclx);
    // Freed even on an error: the profile may be allocated before its box is found wanting.
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> profile(nclx);
    if (error.code != heif_error_Ok || !profile) {
        return {};
    }
    CodedColours colours;
    colours.white = {nclx->color_primary_white_x, nclx->color_primary_white_y};
    colours.red = {nclx->color_primary_red_x, nclx->color_primary_red_y};
    colours.green = {nclx->color_primary_green_x, nclx->color_primary_green_y};
    colours.blue = {nclx->color_primary_blue_x, nclx->color_primary_blue_y};
    colours.transfer = int(nclx->transfer_characteristics);
    return colours.colourSpace();
}

QColorSpace profileOf(const heif_image_handle* handle) {
    switch (libheif().heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC:
        return iccProfileOf(handle);
    case heif_color_profile_type_nclx:
        return nclxProfileOf(handle);
    default:
        return {};
    }
}

// The decoded image's rows into the box; the image holds every pixel it reports.
DecodedPicture takeRows(const heif_image* image, QSize size, bool premultiplied, QSize boxPixels,
                        DisplayMode mode) {
    int stride = 0;
    // Rows may be padded, so the stride can exceed four bytes a pixel and must be used to step
    // from row to row.
    const uint8_t* plane =
        libheif().heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // BoxRows and the row buffer are laid out for the size the handle reported, so a decoded image
    // of another size is refused before its plane is read.
    if (!plane || stride < size.width() * 4 ||
        libheif().heif_image_get_width(image, heif_channel_interleaved) != size.width() ||
        libheif().heif_image_get_height(image, heif_channel_interleaved) != size.height()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    BoxRows rows(size, QImageIOHandler::TransformationNone, boxPixels, mode);
    std::vector<QRgb> row(size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        // The conversion is skipped for a row the box does not want, but addRow is still called
        // for each row. The buffer then holds an older row's pixels.
        if (rows.wantsNextRow()) {
            rgbaToPremultiplied(plane + qint64(y) * stride, row.data(), size.width(),
                                premultiplied);
        }
        rows.addRow(row.data());
    }
    return rows.finish();
}

// The codec a file's brand calls for; a file that needs one the library lacks is refused as
// a gap in the installation rather than as no picture.
bool hasDecoderFor(PictureFormat format) {
    // Any format other than Avif is taken to need HEVC.
    return libheif().heif_have_decoder_for_format(
        format == PictureFormat::Avif ? heif_compression_AV1 : heif_compression_HEVC);
}

DecodedPicture decodePrimary(const heif_image_handle* handle, qint64 fileBytes, QSize boxPixels,
                             DisplayMode mode) {
    const QSize size(libheif().heif_image_handle_get_width(handle),
                     libheif().heif_image_handle_get_height(handle));
    // Both size checks come before heif_decode_image, which allocates the whole picture.
    if (const Status sized = checkStreamedSize(size, fileBytes); sized != Status::Ok) {
        return DecodedPicture::refused(sized);
    }
    // Multiplied as qint64, since 65536 x 65536 = 4294967296 would not fit an int.
    if (qint64(size.width()) * size.height() > limits::kMaxWholePixels) {
        return DecodedPicture::refused(Status::TooLargeWhole);
    }
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        libheif().heif_decoding_options_alloc());
    // takeRows reads four bytes a pixel, so deeper samples must be brought down to 8 bits here.
    options->convert_hdr_to_8bit = 1;
    options->strict_decoding = 1; // a missing tile or broken stream is an error, not grey
    heif_image* decoded = nullptr;
    const heif_error error = libheif().heif_decode_image(
        handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    const std::unique_ptr<heif_image, ImageRelease> image(decoded);
    if (error.code != heif_error_Ok || !image) {
        // Past the size limit here is a part larger than the picture itself.
        const bool tooLarge = error.subcode == heif_suberror_Security_limit_exceeded;
        // An Ok code at this point means that no image came back. statusOf would turn it into
        // Status::Ok, so it is refused as damaged directly.
        return DecodedPicture::refused(error.code == heif_error_Ok || tooLarge ? Status::Damaged
                                                                               : statusOf(error));
    }
    const bool premultiplied = libheif().heif_image_handle_has_alpha_channel(handle) &&
                               libheif().heif_image_handle_is_premultiplied_alpha(handle);
    return takeRows(image.get(), size, premultiplied, boxPixels, mode);
}

} // namespace

DecodedPicture decodeHeif(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    // Must come before any other use of libheif(), which dereferences this pointer.
    if (!HeifApi::instance()) {
        return DecodedPicture::refused(Status::NotInstalled); // libheif is missing
    }
    const PictureFormat format = PictureSignature::of(bytes.left(PictureSignature::kHeadBytes));
    // Declared before the handle, so that it is destroyed after it on every return.
    const std::unique_ptr<heif_context, ContextFree> context(libheif().heif_context_alloc());
    libheif().heif_context_set_maximum_image_size_limit(context.get(), limits::kMaxSide);
    // The context goes on reading from bytes while it decodes, so the array must stay unchanged
    // until the context is freed.
    heif_error error = libheif().heif_context_read_from_memory_without_copy(
        context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok) {
        return DecodedPicture::refused(statusOf(error));
    }
    heif_image_handle* primary = nullptr;
    error = libheif().heif_context_get_primary_image_handle(context.get(), &primary);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
    if (error.code != heif_error_Ok || !handle) {
        return DecodedPicture::refused(Status::Damaged);
    }
    // Asked only once the file has been parsed, so that a damaged file is reported as damaged even
    // where the codec is missing too.
    if (!hasDecoderFor(format)) {
        return DecodedPicture::refused(Status::NotInstalled);
    }
    // No part of the picture (a tile grid's or an overlay's canvas, its alpha) is larger on a
    // side than the picture: a crafted canvas would otherwise take gigabytes.
    const int side = std::max(libheif().heif_image_handle_get_width(handle.get()),
                              libheif().heif_image_handle_get_height(handle.get()));
    // A 4000 x 3000 picture gives side 4000 and a limit of 4001, if kMaxSide allows that much. The
    // clamp keeps the limit at 1 or more for a side of 0.
    libheif().heif_context_set_maximum_image_size_limit(context.get(),
                                                        std::clamp(side + 1, 1, limits::kMaxSide));
    DecodedPicture picture = decodePrimary(handle.get(), bytes.size(), boxPixels, mode);
    if (picture.ok()) {
        const QColorSpace profile = profileOf(handle.get());
        if (profile.isValid()) {
            // This only attaches the profile and leaves the pixel values alone; the conversion is
            // left to readyToDraw.
            picture.image.setColorSpace(profile);
        }
        picture.image = readyToDraw(std::move(picture.image));
    }
    return picture;
}

} // namespace pelomir
