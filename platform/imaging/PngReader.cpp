#include "platform/imaging/PngReader.h"

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/ExifOrientation.h"
#include "platform/imaging/IccLut.h"
#include "platform/imaging/PictureStream.h"
#include "platform/imaging/PngRowSink.h"

#include <QColorSpace>
#include <cstring>
#include <png.h>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

struct Source {
    PictureStream* stream;
    bool ranOut; // the data ended, as opposed to a read that failed
};

void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->stream->read(reinterpret_cast<char*>(out), qint64(count)) != qint64(count)) {
        source->ranOut = source->stream->ok();
        png_error(png, "cut short");
    }
}

[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Per chunk other than the pixel data, and so for a colour profile once inflated.
constexpr png_alloc_size_t kMaxChunkBytes = 8'000'000;
constexpr png_uint_32 kMaxCachedChunks = 64;

// ImageMagick's EXIF, in plain text: "\nexif\n<length>\n" and the bytes in hex.
constexpr char kRawExif[] = "Raw profile type exif";

QByteArray rawExif(const png_unknown_chunk& chunk) {
    const auto text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(chunk.data), qsizetype(chunk.size));
    if (!text.startsWith(QByteArray(kRawExif, sizeof kRawExif))) {
        return {};
    }
    QByteArray body = text.sliced(qsizetype(sizeof kRawExif));
    for (int line = 0; line < 3; ++line) {
        const qsizetype end = body.indexOf('\n');
        body = end < 0 ? QByteArray() : body.sliced(end + 1);
    }
    return QByteArray::fromHex(body);
}

// Plain text chunks come here, one at a time, and are dropped; only an EXIF one is looked at.
int onTextChunk(png_structp png, png_unknown_chunkp chunk) {
    auto* turn = static_cast<Transformations*>(png_get_user_chunk_ptr(png));
    if (*turn == QImageIOHandler::TransformationNone && std::memcmp(chunk->name, "tEXt", 4) == 0) {
        *turn = exifDataOrientation(rawExif(*chunk));
    }
    return 1;
}

// Only the chunks that change the pixels are read: text, time, a histogram and unknown
// chunks are skipped unread, so that neither inflating nor keeping them can fill the memory;
// plain text is looked at for ImageMagick's EXIF orientation and dropped.
void skipUnusedChunks(png_structp png, Transformations* textTurn) {
    static constexpr png_byte kUsed[] = "gAMA\0sRGB\0iCCP\0eXIf";
    static constexpr png_byte kText[] = "tEXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsed, 4);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_IF_SAFE, kText, 1);
    png_set_read_user_chunk_fn(png, textTurn, onTextChunk);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
}

// Owns libpng's state for one file.
class PngFile {
public:
    explicit PngFile(PictureStream& stream) : m_source{&stream, false} {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        m_info = m_png ? png_create_info_struct(m_png) : nullptr;
        if (m_info) {
            png_set_read_fn(m_png, &m_source, readBytes);
            skipUnusedChunks(m_png, &m_textTurn);
        }
    }
    ~PngFile() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;

    bool valid() const { return m_info != nullptr; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }
    bool ranOut() const { return m_source.ranOut; }
    // The orientation a plain text chunk gave, if any.
    Transformations textTurn() const { return m_textTurn; }

private:
    Source m_source;
    Transformations m_textTurn = QImageIOHandler::TransformationNone;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// The functions that call into libpng hold plain values only: an error jumps from inside
// libpng straight back to their setjmp, past any destructor.

bool readInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // The sizes are checked here, not by libpng, so that a large picture is called so.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    return true;
}

// Every pixel as 8-bit RGBA; a gamma of the file's own to sRGB, unless a colour profile
// does it later. Without one the file counts as sRGB, and libpng is not asked, which would
// cost a pass over every pixel.
bool setRgba(png_structp png, png_infop info, bool byProfile) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_expand(png); // palette, low-depth grey and a transparent colour
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    if (!byProfile && png_get_valid(png, info, PNG_INFO_gAMA) &&
        !png_get_valid(png, info, PNG_INFO_sRGB)) {
        png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    }
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(png_get_image_width(png, info)) * 4;
}

// Hands the rows to the sink as they come, pass by pass for an interlaced picture.
bool readRows(png_structp png, png_uint_32 width, png_uint_32 height, bool interlaced,
              PngRowSink* sink) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const int passes = interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        const png_uint_32 cols = interlaced ? PNG_PASS_COLS(width, pass) : width;
        if (rows == 0 || cols == 0) {
            continue; // libpng skips empty passes
        }
        for (png_uint_32 y = 0; y < rows; ++y) {
            png_read_row(png, sink->buffer(), nullptr);
            sink->take(pass, int(cols));
        }
    }
    return true;
}

bool readEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_end(png, nullptr);
    return true;
}

// The embedded colour profile, unless the file says it is sRGB; empty when neither Qt nor
// IccLut can use it.
QByteArray profileOf(png_structp png, png_infop info) {
    if (png_get_valid(png, info, PNG_INFO_sRGB)) {
        return {};
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 length = 0;
    if (!png_get_iCCP(png, info, &name, &compression, &data, &length) || length == 0) {
        return {};
    }
    const QByteArray profile(reinterpret_cast<const char*>(data), qsizetype(length));
    const bool usable =
        QColorSpace::fromIccProfile(profile).isValid() || IccLut::fromProfile(profile).has_value();
    return usable ? profile : QByteArray();
}

// The orientation of an eXIf chunk before the pixels, or of ImageMagick's text.
Transformations orientationOf(const PngFile& file) {
    png_uint_32 length = 0;
    png_bytep exif = nullptr;
    if (!png_get_eXIf_1(file.png(), file.info(), &length, &exif) || !exif) {
        return file.textTurn();
    }
    return exifDataOrientation(QByteArray(reinterpret_cast<const char*>(exif), int(length)));
}

DecodedPicture readPixels(PngFile& file, QSize size, QSize boxPixels, DisplayMode mode) {
    const QByteArray profile = profileOf(file.png(), file.info());
    if (!setRgba(file.png(), file.info(), !profile.isEmpty())) {
        return DecodedPicture::refused(Status::Damaged);
    }
    const bool interlaced = png_get_interlace_type(file.png(), file.info()) != PNG_INTERLACE_NONE;
    const Transformations turn = orientationOf(file);
    const QSize shown = shownSize(size, turn);
    const BoxPlan plan = planFor(shown, boxPixels, mode);
    const auto sink =
        PngRowSink::create(size, storedRect(usedRect(shown, plan), size, turn),
                           turnsSideways(turn) ? plan.size.transposed() : plan.size, interlaced);
    if (!readRows(file.png(), png_uint_32(size.width()), png_uint_32(size.height()), interlaced,
                  sink.get())) {
        return DecodedPicture::refused(Status::Damaged);
    }
    // Only the end marker missing: every pixel has arrived.
    if (!readEnd(file.png()) && !file.ranOut()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    QImage image = sink->result();
    if (image.isNull()) {
        return DecodedPicture::refused(Status::NotAPicture);
    }
    DecodedPicture result;
    result.status = Status::Ok;
    result.sourceSize = shown;
    result.image = withProfileApplied(readyToDraw(upright(image, turn)), profile);
    result.frameCount = 1;
    return result;
}

} // namespace

DecodedPicture decodePng(PictureStream& stream, QSize boxPixels, DisplayMode mode) {
    PngFile file(stream);
    if (!file.valid()) {
        return DecodedPicture::refused(Status::NotAPicture);
    }
    // Past the signature, a header that libpng cannot read is a damaged one.
    if (!readInfo(file.png(), file.info())) {
        return DecodedPicture::refused(Status::Damaged);
    }
    const png_uint_32 width = png_get_image_width(file.png(), file.info());
    const png_uint_32 height = png_get_image_height(file.png(), file.info());
    if (width > png_uint_32(limits::kMaxSide) || height > png_uint_32(limits::kMaxSide)) {
        return DecodedPicture::refused(Status::TooLarge);
    }
    const QSize size{int(width), int(height)};
    if (size.isEmpty()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    if (tooManyPixels(size)) {
        return DecodedPicture::refused(Status::TooLarge);
    }
    return readPixels(file, size, boxPixels, mode);
}

} // namespace pelomir
