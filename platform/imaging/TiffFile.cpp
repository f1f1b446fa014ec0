#include "platform/imaging/TiffFile.h"

#include "platform/imaging/PictureStream.h"

#include <cstdio>
#include <limits>

namespace pelomir {

namespace {

// No single buffer libtiff takes for one picture needs more; a file asking for more is refused.
constexpr tmsize_t kMaxAllocation = 256 * 1024 * 1024;

} // namespace

TiffFile::TiffFile(PictureStream& stream) : m_stream(stream) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
    m_tiff = TIFFClientOpenExt("picture", "r", this, read, write, seek, close, size, map, unmap,
                               options);
    TIFFOpenOptionsFree(options);
}

TiffFile::~TiffFile() {
    if (m_tiff) {
        TIFFClose(m_tiff);
    }
}

bool TiffFile::failed() const {
    return m_failed || !m_tiff || !m_stream.ok();
}

tsize_t TiffFile::read(thandle_t file, tdata_t buffer, tsize_t size) {
    auto* self = static_cast<TiffFile*>(file);
    return tsize_t(self->m_stream.read(static_cast<char*>(buffer), qint64(size)));
}

tsize_t TiffFile::write(thandle_t, tdata_t, tsize_t) {
    return 0;
}

toff_t TiffFile::seek(thandle_t file, toff_t offset, int whence) {
    PictureStream& stream = static_cast<TiffFile*>(file)->m_stream;
    const qint64 base = whence == SEEK_CUR ? stream.pos() : whence == SEEK_END ? stream.size() : 0;
    const qint64 to = base + qint64(offset);
    if (offset > toff_t(std::numeric_limits<qint64>::max()) || to < 0 || !stream.seek(to)) {
        return toff_t(-1);
    }
    return toff_t(to);
}

int TiffFile::close(thandle_t) {
    return 0;
}

toff_t TiffFile::size(thandle_t file) {
    return toff_t(static_cast<TiffFile*>(file)->m_stream.size());
}

// Data in memory is read in place; libtiff only reads through the mapping of a file opened
// for reading. A file is read through the stream instead, which never holds it whole.
int TiffFile::map(thandle_t file, tdata_t* base, toff_t* size) {
    const PictureStream& stream = static_cast<TiffFile*>(file)->m_stream;
    if (!stream.inMemory()) {
        return 0;
    }
    *base = const_cast<char*>(stream.memoryBytes().constData());
    *size = toff_t(stream.memoryBytes().size());
    return 1;
}

void TiffFile::unmap(thandle_t, tdata_t, toff_t) {}

int TiffFile::onError(TIFF*, void* self, const char*, const char*, va_list) {
    static_cast<TiffFile*>(self)->m_failed = true;
    return 1;
}

int TiffFile::onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // unknown tags and the like: nothing the picture depends on
}

} // namespace pelomir
