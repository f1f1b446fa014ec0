/*
 * Fills a table of pointers to the libheif functions on the first call and hands it out
 * afterwards, or nullptr when loading failed.
 */
#include "platform/imaging/HeifApi.h"

#include "platform/os/LoadedLibrary.h"

namespace pelomir {

const HeifApi* HeifApi::instance() {
    static const LoadedApi<HeifApi> heif(
#if defined(Q_OS_WIN)
        {{"libheif"}, {"libheif-1"}},
#else
        {{"heif", 1}},
#endif
        [](LoadedLibrary& library, HeifApi& api) {
            bool ok = true;
// Stops at the first missing name, so heif_init is not called through a null pointer.
#define PELOMIR_HEIF_RESOLVE(name) ok = ok && library.resolve(api.name, #name);
            PELOMIR_HEIF_FUNCTIONS(PELOMIR_HEIF_RESOLVE)
#undef PELOMIR_HEIF_RESOLVE
            // Registers the built-in decoders; never undone, as the library stays loaded.
            return ok && api.heif_init(nullptr).code == heif_error_Ok;
        });
    return heif.api();
}

} // namespace pelomir
