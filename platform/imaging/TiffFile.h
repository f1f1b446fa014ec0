#pragma once

#include "platform/imaging/PictureStream.h"
#include "platform/imaging/TiffApi.h"

namespace pelomir {

// A TIFF file opened with libtiff over a picture stream, whose errors are recorded instead of
// printed. libtiff reads through the stream as it needs the data, never mapping the file, so
// that only what it decodes at once is held; several TiffFiles may share one stream.
class TiffFile {
public:
    explicit TiffFile(PictureStream& stream);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* handle() const { return m_tiff; }
    // Whether libtiff has reported an error since the file was opened.
    bool failed() const { return m_failed || !m_tiff; }

private:
    static tsize_t read(thandle_t file, tdata_t buffer, tsize_t size);
    static tsize_t write(thandle_t, tdata_t, tsize_t);
    static toff_t seek(thandle_t file, toff_t offset, int whence);
    static int close(thandle_t);
    static toff_t size(thandle_t file);
    static int map(thandle_t, tdata_t*, toff_t*);
    static void unmap(thandle_t, tdata_t, toff_t);
    static int onError(TIFF*, void* self, const char*, const char*, va_list);
    static int onWarning(TIFF*, void* self, const char* module, const char* format,
                         va_list arguments);

    PictureStream& m_stream;
    qint64 m_at = 0;
    bool m_failed = false;
    TIFF* m_tiff = nullptr;
};

} // namespace pelomir
