#include "platform/imaging/JpegApi.h"

#include "platform/os/LoadedLibrary.h"

namespace pelomir {

namespace {

// The ABI the headers were built for: libjpeg.so.62 (libjpeg-62.dll) for the libjpeg 6b
// interface, libjpeg.so.8 for the libjpeg 8 one.
constexpr int kAbi = JPEG_LIB_VERSION >= 70 ? JPEG_LIB_VERSION / 10 : JPEG_LIB_VERSION;

} // namespace

const JpegApi* JpegApi::instance() {
    static const LoadedApi<JpegApi> jpeg(
#if defined(Q_OS_WIN)
        {{kAbi == 62  ? "libjpeg-62"
          : kAbi == 8 ? "libjpeg-8"
                      : "libjpeg-7"},
         {"libjpeg"}},
#else
        {{"jpeg", kAbi}},
#endif
        [](LoadedLibrary& library, JpegApi& api) {
            bool ok = true;
#define PELOMIR_JPEG_RESOLVE(name) ok = ok && library.resolve(api.name, #name);
            PELOMIR_JPEG_FUNCTIONS(PELOMIR_JPEG_RESOLVE)
#undef PELOMIR_JPEG_RESOLVE
            return ok;
        });
    return jpeg.api();
}

} // namespace pelomir
