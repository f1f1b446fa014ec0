#include "platform/imaging/JpegReader.h"

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/ExifOrientation.h"
#include "platform/imaging/IccLut.h"
#include "platform/imaging/JpegApi.h"
#include "platform/imaging/JpegSource.h"
#include "platform/imaging/PictureStream.h"
#include "platform/imaging/RowScaler.h"

#include <algorithm>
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

// Each scan is a pass over the whole picture: a progressive JPEG has some ten, and one of
// thousands would hold the decode for a minute. A large picture may have fewer: some 5 ms
// a scan at 60 megapixels, so about a second in all.
constexpr int kMaxScans = 300;
constexpr qint64 kMaxScanPixels = 4'000'000'000;

int maxScansFor(QSize stored) {
    const qint64 pixels = qint64(stored.width()) * stored.height();
    return int(std::clamp<qint64>(kMaxScanPixels / std::max<qint64>(pixels, 1), 10, kMaxScans));
}

struct Trap {
    jpeg_error_mgr mgr; // first member: libjpeg only sees this part
    std::jmp_buf jump;
    bool readingPixels;
    bool afterRows;
    bool damaged;
    bool tooManyScans;
    int maxScans;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Trap*>(cinfo->err)->jump, 1);
}

// Called between the scans' rows while the scans are read.
void onProgress(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<Trap*>(cinfo->err);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > trap->maxScans) {
        trap->tooManyScans = true;
        std::longjmp(trap->jump, 1);
    }
}

// Warnings that the pixel data is corrupt or missing: libjpeg fills such gaps with grey.
// Stray bytes just before the end marker, which some cameras write, cost no pixel.
bool isDamage(j_common_ptr cinfo) {
    constexpr int kEndMarker = 0xd9;
    const jpeg_error_mgr& mgr = *cinfo->err;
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
        return mgr.msg_parm.i[1] != kEndMarker || !skippedPadding(cinfo, mgr.msg_parm.i[0]);
    default:
        return false;
    }
}

// Errors in a header that is whole, of kinds of JPEG that libjpeg does not read.
bool isUnsupported(const jpeg_error_mgr& mgr) {
    switch (mgr.msg_code) {
    case JERR_BAD_PRECISION:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
    case JERR_ARITH_NOTIMPL:
        return true;
    default:
        return false;
    }
}

// A damaging warning while the pixels are read ends the decode. After the last row, a
// missing end is no damage, but entropy data left over is: the rows came from data read
// out of step.
void onMessage(j_common_ptr cinfo, int level) {
    auto* trap = reinterpret_cast<Trap*>(cinfo->err);
    if (level >= 0) {
        return;
    }
    const bool leftOver = trap->mgr.msg_code == JWRN_EXTRANEOUS_DATA;
    if ((trap->readingPixels || (trap->afterRows && leftOver)) && isDamage(cinfo)) {
        trap->damaged = true;
        std::longjmp(trap->jump, 1);
    }
}

// Owns libjpeg's state for one file.
class JpegFile {
public:
    explicit JpegFile(PictureStream& stream) {
        m_cinfo.err = libjpeg().jpeg_std_error(&m_trap.mgr);
        m_trap.mgr.error_exit = onError;
        m_trap.mgr.emit_message = onMessage;
        m_trap.readingPixels = false;
        m_trap.afterRows = false;
        m_trap.damaged = false;
        m_trap.tooManyScans = false;
        m_trap.maxScans = kMaxScans;
        libjpeg().jpeg_CreateDecompress(&m_cinfo, JPEG_LIB_VERSION, sizeof(m_cinfo));
        m_progress.progress_monitor = onProgress;
        m_cinfo.progress = &m_progress;
        readFrom(&m_cinfo, &m_source, stream);
    }
    ~JpegFile() { libjpeg().jpeg_destroy_decompress(&m_cinfo); }
    JpegFile(const JpegFile&) = delete;
    JpegFile& operator=(const JpegFile&) = delete;

    jpeg_decompress_struct* cinfo() { return &m_cinfo; }
    Trap* trap() { return &m_trap; }

private:
    Trap m_trap{};
    jpeg_progress_mgr m_progress{};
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

// False when data is left over after the last row.
bool finish(jpeg_decompress_struct* cinfo, Trap* trap) {
    trap->readingPixels = false;
    trap->afterRows = true;
    if (setjmp(trap->jump)) {
        return !trap->damaged;
    }
    libjpeg().jpeg_finish_decompress(cinfo);
    return true;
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

// The embedded ICC profile, put together from all its APP2 markers.
QByteArray profileOf(JpegFile& file) {
    JOCTET* data = nullptr;
    unsigned length = 0;
    if (!readProfile(file.cinfo(), file.trap(), &data, &length) || !data) {
        return {};
    }
    const QByteArray profile(reinterpret_cast<const char*>(data), qsizetype(length));
    std::free(data);
    return profile;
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
        if (out != stored && out.width() <= target.width() && out.height() <= target.height() &&
            out.width() * 10 >= target.width() * 9 && out.height() * 10 >= target.height() * 9) {
            cinfo->scale_denom = 8;
            cinfo->scale_num = num;
            return out;
        }
    }
    return std::nullopt;
}

// The smallest DCT scale that still gives at least the target's pixels. A scale that rounds
// up to the stored size (a picture of a few pixels) saves nothing and would only blur it.
void chooseScale(jpeg_decompress_struct* cinfo, QSize stored, QSize target) {
    cinfo->scale_denom = 8;
    cinfo->scale_num = 8;
    for (unsigned num = 1; num < 8; ++num) {
        const QSize out = scaledBy(stored, num);
        if (out.width() >= target.width() && out.height() >= target.height()) {
            cinfo->scale_num = out == stored ? 8 : num;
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
        const Trap* trap = file.trap();
        return DecodedPicture::refused(trap->tooManyScans ? Status::TooManyScans
                                       : trap->damaged    ? Status::Damaged
                                                          : Status::NotAPicture);
    }
    const QSize output(int(cinfo->output_width), int(cinfo->output_height));
    JpegRows rows(*cinfo, plan.crop ? used : QRect(QPoint(0, 0), output), target);
    if (!readRows(cinfo, file.trap(), &rows)) {
        return DecodedPicture::refused(Status::Damaged);
    }
    if (!finish(cinfo, file.trap())) {
        return DecodedPicture::refused(Status::Damaged);
    }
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
        return DecodedPicture::refused(isUnsupported(file.trap()->mgr) ? Status::NotAPicture
                                                                       : Status::Damaged);
    }
    const QSize stored(int(file.cinfo()->image_width), int(file.cinfo()->image_height));
    if (stored.isEmpty()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    if (tooManyPixels(stored)) {
        return DecodedPicture::refused(Status::TooLarge);
    }
    file.trap()->maxScans = maxScansFor(stored);
    if (keepsAllCoefficients(*file.cinfo()) &&
        coefficientBytes(*file.cinfo()) > kMaxCoefficientBytes) {
        return DecodedPicture::refused(Status::TooLargeProgressive);
    }
    const Transformations transform = orientationOf(*file.cinfo());
    const QByteArray profile = profileOf(file);
    const BoxPlan plan = planFor(shownSize(stored, transform), boxPixels, mode);
    DecodedPicture result = readPixels(file, stored, transform, plan);
    if (result.ok()) {
        result.image = withProfileApplied(readyToDraw(std::move(result.image)), profile);
    }
    return result;
}

} // namespace pelomir
