#pragma once

#include "platform/imaging/TiffApi.h"

#include <QByteArray>

namespace pelomir {

// A TIFF file in memory opened with libtiff, whose errors are recorded instead of printed.
class TiffFile {
public:
    explicit TiffFile(const QByteArray& bytes);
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
    static int map(thandle_t file, tdata_t* base, toff_t* size);
    static void unmap(thandle_t, tdata_t, toff_t);
    static int onError(TIFF*, void* self, const char*, const char*, va_list);
    static int onWarning(TIFF*, void*, const char*, const char*, va_list);

    QByteArray m_bytes;
    qint64 m_at = 0;
    bool m_failed = false;
    TIFF* m_tiff = nullptr;
};

} // namespace pelomir
