#include "platform/imaging/TiffFile.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace pelomir {

namespace {

// No single buffer libtiff takes for one picture needs more; a file asking for more is refused.
constexpr tmsize_t kMaxAllocation = 256 * 1024 * 1024;

} // namespace

// Only made once libtiff is loaded (decodeTiff).
TiffFile::TiffFile(PictureStream& stream) : m_stream(stream) {
    TIFFOpenOptions* options = libtiff().TIFFOpenOptionsAlloc();
    libtiff().TIFFOpenOptionsSetErrorHandlerExtR(options, onError, this);
    libtiff().TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, this);
    libtiff().TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
    m_tiff = libtiff().TIFFClientOpenExt("picture", "r", this, read, write, seek, close, size, map,
                                         unmap, options);
    libtiff().TIFFOpenOptionsFree(options);
}

TiffFile::~TiffFile() {
    if (m_tiff) {
        libtiff().TIFFClose(m_tiff);
    }
}

tsize_t TiffFile::read(thandle_t file, tdata_t buffer, tsize_t size) {
    auto* self = static_cast<TiffFile*>(file);
    if (size < 0 || !self->m_stream.seek(self->m_at)) {
        return 0;
    }
    const qint64 count = self->m_stream.read(static_cast<char*>(buffer), size);
    self->m_at += count;
    return tsize_t(count);
}

tsize_t TiffFile::write(thandle_t, tdata_t, tsize_t) {
    return 0;
}

toff_t TiffFile::seek(thandle_t file, toff_t offset, int whence) {
    auto* self = static_cast<TiffFile*>(file);
    const qint64 base = whence == SEEK_CUR   ? self->m_at
                        : whence == SEEK_END ? self->m_stream.size()
                                             : 0;
    const qint64 to = base + qint64(offset);
    if (offset > toff_t(std::numeric_limits<qint64>::max()) || to < 0) {
        return toff_t(-1);
    }
    self->m_at = to;
    return toff_t(to);
}

int TiffFile::close(thandle_t) {
    return 0;
}

toff_t TiffFile::size(thandle_t file) {
    return toff_t(std::max<qint64>(static_cast<TiffFile*>(file)->m_stream.size(), 0));
}

// Never mapped: libtiff then reads a large strip a part at a time.
int TiffFile::map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void TiffFile::unmap(thandle_t, tdata_t, toff_t) {}

int TiffFile::onError(TIFF*, void* self, const char*, const char*, va_list) {
    static_cast<TiffFile*>(self)->m_failed = true;
    return 1;
}

// Unknown tags and the like are nothing the picture depends on; libjpeg's reports of corrupt
// or missing data (new- and old-style JPEG strips) are damage, which it would fill with grey.
int TiffFile::onWarning(TIFF*, void* self, const char* module, const char* format,
                        va_list arguments) {
    const QByteArrayView from(module ? module : "");
    if (from != "JPEGLib" && from != "LibJpeg") {
        return 1;
    }
    char message[256] = {};
    std::vsnprintf(message, sizeof message, format, arguments);
    const QByteArrayView text(message);
    if (text.startsWith("Corrupt JPEG data") || text.startsWith("Premature end")) {
        static_cast<TiffFile*>(self)->m_failed = true;
    }
    return 1;
}

} // namespace pelomir
