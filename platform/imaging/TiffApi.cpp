#include "platform/imaging/TiffApi.h"

#include <QLibrary>

namespace pelomir {

namespace {

bool load(QLibrary& library) {
#if defined(Q_OS_WIN)
    // libtiff's own build names the DLL libtiff.dll, MSYS2's libtiff-6.dll.
    for (const char* name : {"libtiff", "libtiff-6"}) {
        library.setFileName(QString::fromLatin1(name));
        if (library.load()) {
            return true;
        }
    }
    return false;
#else
    library.setFileNameAndVersion(QStringLiteral("tiff"), 6); // libtiff 4.5 and newer
    return library.load();
#endif
}

class LoadedTiff {
public:
    LoadedTiff() {
        if (!load(m_library)) {
            return;
        }
        bool ok = true;
#define PELOMIR_TIFF_RESOLVE(name) ok = ok && resolve(m_api.name, #name);
        PELOMIR_TIFF_FUNCTIONS(PELOMIR_TIFF_RESOLVE)
#undef PELOMIR_TIFF_RESOLVE
        m_ready = ok;
    }
    LoadedTiff(const LoadedTiff&) = delete;
    LoadedTiff& operator=(const LoadedTiff&) = delete;

    const TiffApi* api() const {
        return m_ready ? &m_api : nullptr;
    }

private:
    template <typename Pointer> bool resolve(Pointer& pointer, const char* name) {
        pointer = reinterpret_cast<Pointer>(m_library.resolve(name));
        return pointer != nullptr;
    }

    QLibrary m_library;
    TiffApi m_api;
    bool m_ready = false;
};

} // namespace

const TiffApi* TiffApi::instance() {
    static const LoadedTiff tiff;
    return tiff.api();
}

} // namespace pelomir
