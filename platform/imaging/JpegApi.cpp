#include "platform/imaging/JpegApi.h"

#include <QLibrary>

namespace pelomir {

namespace {

// The ABI the headers were built for: libjpeg.so.62 (libjpeg-62.dll) for the libjpeg 6b
// interface, libjpeg.so.8 for the libjpeg 8 one.
constexpr int kAbi = JPEG_LIB_VERSION >= 70 ? JPEG_LIB_VERSION / 10 : JPEG_LIB_VERSION;

bool load(QLibrary& library) {
#if defined(Q_OS_WIN)
    library.setFileName(QStringLiteral("libjpeg-%1").arg(kAbi));
    if (library.load()) {
        return true;
    }
    library.setFileName(QStringLiteral("libjpeg"));
#else
    library.setFileNameAndVersion(QStringLiteral("jpeg"), kAbi);
#endif
    return library.load();
}

class LoadedJpeg {
public:
    LoadedJpeg() {
        if (!load(m_library)) {
            return;
        }
        bool ok = true;
#define PELOMIR_JPEG_RESOLVE(name) ok = ok && resolve(m_api.name, #name);
        PELOMIR_JPEG_FUNCTIONS(PELOMIR_JPEG_RESOLVE)
#undef PELOMIR_JPEG_RESOLVE
        m_ready = ok;
    }
    LoadedJpeg(const LoadedJpeg&) = delete;
    LoadedJpeg& operator=(const LoadedJpeg&) = delete;

    const JpegApi* api() const {
        return m_ready ? &m_api : nullptr;
    }

private:
    template <typename Pointer> bool resolve(Pointer& pointer, const char* name) {
        pointer = reinterpret_cast<Pointer>(m_library.resolve(name));
        return pointer != nullptr;
    }

    QLibrary m_library;
    JpegApi m_api;
    bool m_ready = false;
};

} // namespace

const JpegApi* JpegApi::instance() {
    static const LoadedJpeg jpeg;
    return jpeg.api();
}

} // namespace pelomir
