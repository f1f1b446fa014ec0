/*
 * Decodes the first frame of a JPEG XL file with libjxl into one RGBA buffer, then passes its rows
 * to BoxRows, which makes the picture for the box. decodeJxl() makes sure that the library is
 * loaded before anything else runs, because the helpers call it through libjxl() without a check.
 * The decoder is driven by events that fill one shared Frame: the size comes first, as the output
 * buffer is checked against it, then the colours, then the pixels. The first status other than Ok
 * ends the work and becomes the refusal.
 */
#include "platform/imaging/JxlReader.h"

#include "platform/imaging/BoxRows.h"
#include "platform/imaging/CodedColours.h"
#include "platform/imaging/JxlApi.h"

#include <memory>
#include <vector>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

// unique_ptr calls this only for a decoder that was created, so the library is known to be loaded
// here.
struct DecoderDestroy {
    void operator()(JxlDecoder* decoder) const { libjxl().JxlDecoderDestroy(decoder); }
};

// Four channels of one byte each, rows packed without padding (alignment 0), so row y starts at
// byte y * width * 4. Byte order has no effect on samples of one byte.
constexpr JxlPixelFormat kRgba8 = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

// libjxl turns the picture upright as it decodes, and reports the upright size.
QSize uprightSize(const JxlBasicInfo& info) {
    // The sides are unsigned 32-bit numbers. Clamping keeps a side of 3,000,000,000 at INT_MAX,
    // where a plain cast would make it negative and mislead the size checks.
    return QSize(int(std::min<uint32_t>(info.xsize, INT_MAX)),
                 int(std::min<uint32_t>(info.ysize, INT_MAX)));
}

// The coordinates in white_point_xy are read only when no named white point applies; for a named
// one libjxl does not promise to fill them.
QPointF whiteOf(const JxlColorEncoding& e) {
    switch (e.white_point) {
    case JXL_WHITE_POINT_D65:
        return {0.3127, 0.3290};
    case JXL_WHITE_POINT_E:
        return {1.0 / 3, 1.0 / 3};
    case JXL_WHITE_POINT_DCI:
        return {0.314, 0.351};
    default:
        return {e.white_point_xy[0], e.white_point_xy[1]};
    }
}

void setPrimaries(const JxlColorEncoding& e, CodedColours& c) {
    switch (e.primaries) {
    case JXL_PRIMARIES_SRGB:
        c.red = {0.64, 0.33}, c.green = {0.30, 0.60}, c.blue = {0.15, 0.06};
        return;
    case JXL_PRIMARIES_2100:
        c.red = {0.708, 0.292}, c.green = {0.170, 0.797}, c.blue = {0.131, 0.046};
        return;
    case JXL_PRIMARIES_P3:
        c.red = {0.680, 0.320}, c.green = {0.265, 0.690}, c.blue = {0.150, 0.060};
        return;
    default:
        c.red = {e.primaries_red_xy[0], e.primaries_red_xy[1]};
        c.green = {e.primaries_green_xy[0], e.primaries_green_xy[1]};
        c.blue = {e.primaries_blue_xy[0], e.primaries_blue_xy[1]};
    }
}

// The colours the decoded pixels are in: a named encoding where the file has one, its ICC
// profile otherwise.
QColorSpace profileOf(const JxlDecoder* decoder) {
    JxlColorEncoding encoding{};
    // TARGET_DATA asks for the colours of the pixels put out, not those of the original picture,
    // so the answer depends on preferSrgb() having run before.
    if (libjxl().JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                    &encoding) == JXL_DEC_SUCCESS) {
        // An encoding that is not RGB, such as grey, gives an invalid colour space, and
        // decodeJxl() then sets none on the image.
        if (encoding.color_space != JXL_COLOR_SPACE_RGB) {
            return {};
        }
        CodedColours colours;
        colours.white = whiteOf(encoding);
        setPrimaries(encoding, colours);
        // libjxl numbers the transfer functions as ITU-T H.273 does, for example 13 for sRGB and
        // 16 for PQ. It adds 65535 for a pure gamma, the one case in which encoding.gamma has a
        // meaning.
        colours.transfer = int(encoding.transfer_function);
        colours.encodingGamma = encoding.gamma;
        return colours.colourSpace();
    }
    size_t size = 0;
    // The size comes from the file, so it is bounded at 16 MiB before memory is set aside for it.
    // A profile that is missing or too large costs the picture its colour space but does not
    // refuse it.
    if (libjxl().JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                             &size) != JXL_DEC_SUCCESS ||
        size == 0 || size > size_t(16 * 1024 * 1024)) {
        return {};
    }
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (libjxl().JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                reinterpret_cast<uint8_t*>(icc.data()),
                                                size) != JXL_DEC_SUCCESS) {
        return {};
    }
    return QColorSpace::fromIccProfile(icc);
}

// Pictures coded in the XYB space come as sRGB; the others as they are stored.
void preferSrgb(JxlDecoder* decoder) {
    JxlColorEncoding srgb{};
    srgb.color_space = JXL_COLOR_SPACE_RGB;
    srgb.white_point = JXL_WHITE_POINT_D65;
    srgb.primaries = JXL_PRIMARIES_SRGB;
    srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    srgb.rendering_intent = JXL_RENDERING_INTENT_RELATIVE;
    // The result can be ignored, since profileOf() afterwards asks the decoder which colours it
    // will really put out.
    libjxl().JxlDecoderSetPreferredColorProfile(decoder, &srgb);
}

// What the decoder found, gathered as its events come.
struct Frame {
    JxlBasicInfo info{};
    QSize size;
    QColorSpace profile;
    std::vector<uint8_t> pixels;
    bool complete = false;
};

// Runs before pixel memory is allocated, so an oversized picture is refused on its header alone.
Status onBasicInfo(JxlDecoder* decoder, Frame& frame, qint64 fileBytes) {
    if (libjxl().JxlDecoderGetBasicInfo(decoder, &frame.info) != JXL_DEC_SUCCESS) {
        return Status::Damaged;
    }
    frame.size = uprightSize(frame.info);
    if (const Status sized = checkStreamedSize(frame.size, fileBytes); sized != Status::Ok) {
        return sized;
    }
    // Multiplied in 64 bits: 50,000 x 50,000 is 2.5 billion, more than an int holds.
    return qint64(frame.size.width()) * frame.size.height() > limits::kMaxWholePixels
               ? Status::TooLargeWhole
               : Status::Ok;
}

Status onOutputWanted(JxlDecoder* decoder, Frame& frame) {
    size_t bytes = 0;
    // takeRows() finds its rows by width and height alone, so the size must match exactly: 100 x
    // 50 pixels need 20,000 bytes.
    if (libjxl().JxlDecoderImageOutBufferSize(decoder, &kRgba8, &bytes) != JXL_DEC_SUCCESS ||
        bytes != size_t(frame.size.width()) * size_t(frame.size.height()) * 4) {
        return Status::Damaged;
    }
    // The decoder keeps a pointer into this vector and writes to it during later calls, so it must
    // not be resized until the frame is complete.
    frame.pixels.assign(bytes, 0);
    return libjxl().JxlDecoderSetImageOutBuffer(decoder, &kRgba8, frame.pixels.data(), bytes) ==
                   JXL_DEC_SUCCESS
               ? Status::Ok
               : Status::Damaged;
}

// Runs the decoder over the whole file until the first frame is complete.
Status decodeFirstFrame(JxlDecoder* decoder, const QByteArray& bytes, Frame& frame) {
    const int events = JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE;
    if (libjxl().JxlDecoderSubscribeEvents(decoder, events) != JXL_DEC_SUCCESS ||
        libjxl().JxlDecoderSetInput(decoder, reinterpret_cast<const uint8_t*>(bytes.constData()),
                                    size_t(bytes.size())) != JXL_DEC_SUCCESS) {
        return Status::Damaged;
    }
    // With the input closed, the decoder knows that no more bytes will follow, so a file cut short
    // ends in the default case below. The decoder reads from bytes directly, which must stay
    // unchanged meanwhile.
    libjxl().JxlDecoderCloseInput(decoder);
    for (;;) {
        Status status = Status::Ok;
        switch (libjxl().JxlDecoderProcessInput(decoder)) {
        case JXL_DEC_BASIC_INFO:
            status = onBasicInfo(decoder, frame, bytes.size());
            break;
        case JXL_DEC_COLOR_ENCODING:
            // The preference has to be set at this event, before pixels are decoded, and before
            // profileOf() reads the resulting profile.
            if (!frame.info.uses_original_profile) {
                preferSrgb(decoder);
            }
            frame.profile = profileOf(decoder);
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            status = onOutputWanted(decoder, frame);
            break;
        case JXL_DEC_FULL_IMAGE:
            // Returning at the first full image leaves the later frames of an animation undecoded.
            frame.complete = !frame.pixels.empty();
            return frame.complete ? Status::Ok : Status::Damaged;
        default: // an error, input cut short, or the end without a frame
            return Status::Damaged;
        }
        if (status != Status::Ok) {
            return status;
        }
    }
}

DecodedPicture takeRows(const Frame& frame, QSize boxPixels, DisplayMode mode) {
    const int width = frame.size.width();
    // The premultiplied flag counts only when there is an alpha channel.
    const bool premultiplied = frame.info.alpha_bits > 0 && frame.info.alpha_premultiplied;
    // No transformation, as the decoder has already turned the pixels upright.
    BoxRows rows(frame.size, QImageIOHandler::TransformationNone, boxPixels, mode);
    std::vector<QRgb> row(static_cast<size_t>(width));
    for (int y = 0; y < frame.size.height(); ++y) {
        // Conversion is skipped for rows that BoxRows does not want. They are still added, with
        // whatever the row buffer holds, so that its row count stays in step with the picture.
        if (rows.wantsNextRow()) {
            rgbaToPremultiplied(frame.pixels.data() + size_t(y) * size_t(width) * 4, row.data(),
                                width, premultiplied);
        }
        rows.addRow(row.data());
    }
    return rows.finish();
}

} // namespace

DecodedPicture decodeJxl(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    if (!JxlApi::instance()) {
        return DecodedPicture::refused(Status::NotInstalled); // libjxl is missing
    }
    const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(libjxl().JxlDecoderCreate(nullptr));
    // JxlDecoderCreate gives null when it cannot allocate the decoder, hence a status about size
    // and not about damage.
    if (!decoder) {
        return DecodedPicture::refused(Status::TooLargeWhole);
    }
    Frame frame;
    if (const Status status = decodeFirstFrame(decoder.get(), bytes, frame); status != Status::Ok) {
        return DecodedPicture::refused(status);
    }
    DecodedPicture picture = takeRows(frame, boxPixels, mode);
    // setColorSpace() labels the pixels without changing them, so it has to come before
    // readyToDraw(), the last step to see the image.
    if (frame.profile.isValid()) {
        picture.image.setColorSpace(frame.profile);
    }
    picture.image = readyToDraw(std::move(picture.image));
    return picture;
}

} // namespace pelomir
