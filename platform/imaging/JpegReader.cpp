#include "platform/imaging/JpegReader.h"

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/ExifOrientation.h"
#include "platform/imaging/JpegApi.h"
#include "platform/imaging/PictureStream.h"
#include "platform/imaging/RowScaler.h"

#include <QColorSpace>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>
// jerror.h needs the types from jpeglib.h first.
#include <jerror.h>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

// Progressive and multi-scan JPEGs keep every DCT coefficient until the last scan:
// above this they are refused rather than fill the memory.
constexpr qint64 kMaxCoefficientBytes = 120 * 1024 * 1024;

struct Trap {
    jpeg_error_mgr mgr; // first member: libjpeg only sees this part
    std::jmp_buf jump;
    bool readingPixels;
    bool damaged;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Trap*>(cinfo->err)->jump, 1);
}

// Warnings that the pixel data is corrupt or missing: libjpeg fills such gaps with grey.
// Stray bytes just before the end marker, which some cameras write, cost no pixel.
bool isDamage(const jpeg_error_mgr& mgr) {
    constexpr int kEndMarker = 0xd9;
    switch (mgr.msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    case JWRN_EXTRANEOUS_DATA:
        return mgr.msg_parm.i[1] != kEndMarker;
    default:
        return false;
    }
}

// A damaging warning while the pixels are read ends the decode; after the last row, only the
// end of the file is missing or odd, and the picture is whole.
void onMessage(j_common_ptr cinfo, int level) {
    auto* trap = reinterpret_cast<Trap*>(cinfo->err);
    if (level < 0 && trap->readingPixels && isDamage(trap->mgr)) {
        trap->damaged = true;
        std::longjmp(trap->jump, 1);
    }
}

// Hands libjpeg the stream's blocks as they are, without a copy.
struct StreamSource {
    jpeg_source_mgr mgr; // first member: libjpeg only sees this part
    PictureStream* stream;
    JOCTET endMarker[2];
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

// At the end of the data, as libjpeg's own sources do: a warning, then an end marker.
boolean fillSource(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<StreamSource*>(cinfo->src);
    const QByteArrayView block = source->stream->next();
    if (block.isEmpty()) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->endMarker[0] = 0xff;
        source->endMarker[1] = JPEG_EOI;
        source->mgr.next_input_byte = source->endMarker;
        source->mgr.bytes_in_buffer = 2;
        return TRUE;
    }
    source->mgr.next_input_byte = reinterpret_cast<const JOCTET*>(block.data());
    source->mgr.bytes_in_buffer = size_t(block.size());
    return TRUE;
}

// Skipped data past the block at hand is never read.
void skipSource(j_decompress_ptr cinfo, long count) {
    auto* source = reinterpret_cast<StreamSource*>(cinfo->src);
    if (count <= 0) {
        return;
    }
    if (size_t(count) <= source->mgr.bytes_in_buffer) {
        source->mgr.next_input_byte += count;
        source->mgr.bytes_in_buffer -= size_t(count);
        return;
    }
    const qint64 past = qint64(count) - qint64(source->mgr.bytes_in_buffer);
    source->stream->seek(source->stream->pos() + past);
    source->mgr.next_input_byte = nullptr;
    source->mgr.bytes_in_buffer = 0;
}

// Owns libjpeg's state for one file.
class JpegFile {
public:
    explicit JpegFile(PictureStream& stream) {
        m_cinfo.err = libjpeg().jpeg_std_error(&m_trap.mgr);
        m_trap.mgr.error_exit = onError;
        m_trap.mgr.emit_message = onMessage;
        m_trap.readingPixels = false;
        m_trap.damaged = false;
        libjpeg().jpeg_CreateDecompress(&m_cinfo, JPEG_LIB_VERSION, sizeof(m_cinfo));
        m_source.mgr.init_source = startSource;
        m_source.mgr.fill_input_buffer = fillSource;
        m_source.mgr.skip_input_data = skipSource;
        m_source.mgr.resync_to_restart = libjpeg().jpeg_resync_to_restart;
        m_source.mgr.term_source = endSource;
        m_source.stream = &stream;
        m_cinfo.src = &m_source.mgr;
    }
    ~JpegFile() { libjpeg().jpeg_destroy_decompress(&m_cinfo); }
    JpegFile(const JpegFile&) = delete;
    JpegFile& operator=(const JpegFile&) = delete;

    jpeg_decompress_struct* cinfo() { return &m_cinfo; }
    Trap* trap() { return &m_trap; }

private:
    Trap m_trap{};
    StreamSource m_source{};
    jpeg_decompress_struct m_cinfo{};
};

// Rows from libjpeg, as QRgb values, into the scaler.
class JpegRows {
public:
    JpegRows(const jpeg_decompress_struct& cinfo, QRect used, QSize target)
        : m_cmyk(cinfo.out_color_space == JCS_CMYK), m_inverted(cinfo.saw_Adobe_marker),
          m_buffer(size_t(cinfo.output_width) * size_t(cinfo.output_components)),
          m_row(m_cmyk ? cinfo.output_width : 0), m_scaler(used, target) {}

    JSAMPROW buffer() { return m_buffer.data(); }
    void take() {
        if (!m_cmyk) {
            m_scaler.addRow(reinterpret_cast<const QRgb*>(m_buffer.data()));
            return;
        }
        const JSAMPLE* p = m_buffer.data();
        for (QRgb& out : m_row) {
            out = fromCmyk(p);
            p += 4;
        }
        m_scaler.addRow(m_row.data());
    }
    QImage result() { return m_scaler.result(); }

private:
    // Adobe's JPEGs store CMYK inverted.
    QRgb fromCmyk(const JSAMPLE* p) const {
        if (m_inverted) {
            const int k = p[3];
            return qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
        }
        const int k = 255 - p[3];
        return qRgb(k - p[0] * k / 255, k - p[1] * k / 255, k - p[2] * k / 255);
    }

    bool m_cmyk;
    bool m_inverted;
    std::vector<JSAMPLE> m_buffer;
    std::vector<QRgb> m_row;
    RowScaler m_scaler;
};

// The functions that call into libjpeg hold plain values only: an error jumps from inside
// libjpeg straight back to their setjmp, past any destructor.

bool readHeader(jpeg_decompress_struct* cinfo, Trap* trap) {
    if (setjmp(trap->jump)) {
        return false;
    }
    libjpeg().jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xffff);
    libjpeg().jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xffff);
    return libjpeg().jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK;
}

bool readProfile(jpeg_decompress_struct* cinfo, Trap* trap, JOCTET** data, unsigned* length) {
    if (setjmp(trap->jump)) {
        return false;
    }
    return libjpeg().jpeg_read_icc_profile(cinfo, data, length);
}

bool start(jpeg_decompress_struct* cinfo, Trap* trap) {
    trap->readingPixels = true; // a progressive JPEG reads its scans here
    if (setjmp(trap->jump)) {
        return false;
    }
    return libjpeg().jpeg_start_decompress(cinfo);
}

bool readRows(jpeg_decompress_struct* cinfo, Trap* trap, JpegRows* rows) {
    if (setjmp(trap->jump)) {
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = rows->buffer();
        if (libjpeg().jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            return false;
        }
        rows->take();
    }
    return true;
}

void finish(jpeg_decompress_struct* cinfo, Trap* trap) {
    trap->readingPixels = false;
    if (setjmp(trap->jump)) {
        return;
    }
    libjpeg().jpeg_finish_decompress(cinfo);
}

Transformations orientationOf(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            const auto app1 = QByteArray::fromRawData(reinterpret_cast<const char*>(m->data),
                                                      int(m->data_length));
            const Transformations t = exifOrientation(app1);
            if (t != QImageIOHandler::TransformationNone) {
                return t;
            }
        }
    }
    return QImageIOHandler::TransformationNone;
}

QColorSpace profileOf(JpegFile& file) {
    JOCTET* data = nullptr;
    unsigned length = 0;
    if (!readProfile(file.cinfo(), file.trap(), &data, &length) || !data) {
        return {};
    }
    const QColorSpace space =
        QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(data), int(length)));
    std::free(data);
    return space;
}

bool keepsAllCoefficients(const jpeg_decompress_struct& cinfo) {
    return cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
}

qint64 coefficientBytes(const jpeg_decompress_struct& cinfo) {
    qint64 bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        bytes += qint64(comp.width_in_blocks) * comp.height_in_blocks * DCTSIZE2 * 2;
    }
    return bytes;
}

// The stored size scaled by num/8, rounded up as libjpeg rounds it.
QSize scaledBy(QSize stored, unsigned num) {
    return QSize(int((qint64(stored.width()) * num + 7) / 8),
                 int((qint64(stored.height()) * num + 7) / 8));
}

// The scales libjpeg-turbo has fast code for (1/8, 1/4, 1/2), when one gives at least 90 % of
// the target on both sides without exceeding it: the picture is then taken at that size.
std::optional<QSize> nearScale(jpeg_decompress_struct* cinfo, QSize stored, QSize target) {
    for (const unsigned num : {4u, 2u, 1u}) {
        const QSize out = scaledBy(stored, num);
        if (out.width() <= target.width() && out.height() <= target.height() &&
            out.width() * 10 >= target.width() * 9 && out.height() * 10 >= target.height() * 9) {
            cinfo->scale_denom = 8;
            cinfo->scale_num = num;
            return out;
        }
    }
    return std::nullopt;
}

// The smallest DCT scale that still gives at least the target's pixels.
void chooseScale(jpeg_decompress_struct* cinfo, QSize stored, QSize target) {
    cinfo->scale_denom = 8;
    cinfo->scale_num = 8;
    for (unsigned num = 1; num < 8; ++num) {
        const QSize out = scaledBy(stored, num);
        if (out.width() >= target.width() && out.height() >= target.height()) {
            cinfo->scale_num = num;
            return;
        }
    }
}

void chooseColours(jpeg_decompress_struct* cinfo) {
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        cinfo->out_color_space = JCS_CMYK;
        return;
    }
    cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
}

DecodedPicture readPixels(JpegFile& file, QSize stored, Transformations transform,
                          const BoxPlan& plan) {
    jpeg_decompress_struct* cinfo = file.cinfo();
    const QRect used = plan.crop ? storedRect(QRect(QPoint(0, 0), plan.size), stored, transform)
                                 : QRect(QPoint(0, 0), stored);
    QSize target =
        plan.crop ? used.size() : (turnsSideways(transform) ? plan.size.transposed() : plan.size);
    const std::optional<QSize> near =
        plan.nearSize ? nearScale(cinfo, stored, target) : std::nullopt;
    if (near) {
        target = *near;
    } else if (!plan.crop) {
        chooseScale(cinfo, stored, target);
    }
    chooseColours(cinfo);
    if (!start(cinfo, file.trap())) {
        return DecodedPicture::refused(file.trap()->damaged ? Status::Damaged
                                                            : Status::NotAPicture);
    }
    const QSize output(int(cinfo->output_width), int(cinfo->output_height));
    JpegRows rows(*cinfo, plan.crop ? used : QRect(QPoint(0, 0), output), target);
    if (!readRows(cinfo, file.trap(), &rows)) {
        return DecodedPicture::refused(Status::Damaged);
    }
    finish(cinfo, file.trap());
    QImage image = rows.result();
    if (image.isNull()) {
        return DecodedPicture::refused(Status::NotAPicture);
    }
    DecodedPicture result;
    result.status = Status::Ok;
    result.sourceSize = shownSize(stored, transform);
    result.image = upright(image, transform);
    result.frameCount = 1;
    return result;
}

} // namespace

DecodedPicture decodeJpeg(PictureStream& stream, QSize boxPixels, DisplayMode mode) {
    if (!JpegApi::instance()) {
        return DecodedPicture::refused(Status::NotInstalled); // libjpeg is missing
    }
    JpegFile file(stream);
    if (!readHeader(file.cinfo(), file.trap())) {
        return DecodedPicture::refused(Status::NotAPicture);
    }
    const QSize stored(int(file.cinfo()->image_width), int(file.cinfo()->image_height));
    if (stored.isEmpty()) {
        return DecodedPicture::refused(Status::NotAPicture);
    }
    if (tooManyPixels(stored)) {
        return DecodedPicture::refused(Status::TooLarge);
    }
    if (keepsAllCoefficients(*file.cinfo()) &&
        coefficientBytes(*file.cinfo()) > kMaxCoefficientBytes) {
        return DecodedPicture::refused(Status::TooLargeForFormat);
    }
    const Transformations transform = orientationOf(*file.cinfo());
    const QColorSpace profile = profileOf(file);
    const BoxPlan plan = planFor(shownSize(stored, transform), boxPixels, mode);
    DecodedPicture result = readPixels(file, stored, transform, plan);
    if (result.ok()) {
        if (profile.isValid()) {
            result.image.setColorSpace(profile);
        }
        result.image = readyToDraw(std::move(result.image));
    }
    return result;
}

} // namespace pelomir
