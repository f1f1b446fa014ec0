#include "platform/imaging/JxlApi.h"

#include "platform/os/LoadedLibrary.h"

namespace pelomir {

const JxlApi* JxlApi::instance() {
    static const LoadedApi<JxlApi> jxl(
#if defined(Q_OS_WIN)
        {{"libjxl"}},
#elif defined(Q_OS_MACOS)
        {{"libjxl.0.7"}, {"jxl"}},
#else
        // The soname carries the minor number while the ABI is not yet stable.
        {{"libjxl.so.0.7"}},
#endif
        [](LoadedLibrary& library, JxlApi& api) {
            bool ok = true;
#define PELOMIR_JXL_RESOLVE(name) ok = ok && library.resolve(api.name, #name);
            PELOMIR_JXL_FUNCTIONS(PELOMIR_JXL_RESOLVE)
#undef PELOMIR_JXL_RESOLVE
            return ok;
        });
    return jxl.api();
}

} // namespace pelomir
