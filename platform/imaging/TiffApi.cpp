#include "platform/imaging/TiffApi.h"

#include "platform/os/LoadedLibrary.h"

namespace pelomir {

const TiffApi* TiffApi::instance() {
    static const LoadedApi<TiffApi> tiff(
#if defined(Q_OS_WIN)
        // libtiff's own build names the DLL libtiff.dll, MSYS2's libtiff-6.dll.
        {{"libtiff"}, {"libtiff-6"}},
#else
        {{"tiff", 6}}, // libtiff 4.5 and newer
#endif
        [](LoadedLibrary& library, TiffApi& api) {
            bool ok = true;
#define PELOMIR_TIFF_RESOLVE(name) ok = ok && library.resolve(api.name, #name);
            PELOMIR_TIFF_FUNCTIONS(PELOMIR_TIFF_RESOLVE)
#undef PELOMIR_TIFF_RESOLVE
            return ok;
        });
    return tiff.api();
}

} // namespace pelomir
