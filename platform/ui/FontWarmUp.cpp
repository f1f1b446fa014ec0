#include "platform/ui/FontWarmUp.h"

#if defined(PELOMIR_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace pelomir {

FontWarmUp::FontWarmUp() {
#if defined(PELOMIR_HAVE_FONTCONFIG)
    // fontconfig is thread-safe; Qt's own FcInit() later finds the configuration loaded.
    m_worker = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

} // namespace pelomir
