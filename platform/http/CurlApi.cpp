/*
 * Binds libcurl at run time and offers it as a table of function pointers. The first call to
 * either public function builds one process-wide object, which opens the library, resolves the
 * symbols and then runs the global initialisation. The table is handed out only if all three steps
 * succeeded; otherwise the caller gets nullptr and can read the stored reason.
 */
#include "platform/http/CurlApi.h"

#include "platform/os/LoadedLibrary.h"

static_assert(LIBCURL_VERSION_NUM >= 0x075500, "libcurl 7.85 or newer is needed");

namespace pelomir {

namespace {

#if defined(PELOMIR_CURL_LIBRARY)
constexpr const char* kLibraryName = PELOMIR_CURL_LIBRARY; // set by the build
constexpr int kLibraryMajor = -1;                          // the whole file name
#else
constexpr const char* kLibraryName = "curl";
constexpr int kLibraryMajor = 4; // libcurl's ABI version since 7.16: libcurl.so.4
#endif

class LoadedCurl {
public:
    LoadedCurl() : m_library({{kLibraryName, kLibraryMajor}}) {
        if (!m_library.loaded() || !resolveAll()) {
            m_error = m_library.error();
            return;
        }
        if (m_api.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            m_error = QStringLiteral("libcurl could not be initialised");
            return;
        }
        m_ready = true;
    }
    ~LoadedCurl() {
        // Until m_ready is set, the cleanup pointer may be null and no initialisation has
        // succeeded that needs undoing.
        if (m_ready) {
            m_api.curl_global_cleanup();
        }
        // The library stays mapped: threads of its TLS back end may still be winding down.
    }
    LoadedCurl(const LoadedCurl&) = delete;
    LoadedCurl& operator=(const LoadedCurl&) = delete;

    const CurlApi* api() const { return m_ready ? &m_api : nullptr; }
    const QString& error() const { return m_error; }

private:
    bool resolveAll() {
        bool ok = true;
// Once one look-up fails, ok stays false and && skips the rest.
#define PELOMIR_CURL_RESOLVE(name) ok = ok && m_library.resolve(m_api.name, #name);
        PELOMIR_CURL_FUNCTIONS(PELOMIR_CURL_RESOLVE)
#undef PELOMIR_CURL_RESOLVE
        return ok;
    }

    LoadedLibrary m_library;
    CurlApi m_api;
    QString m_error;
    bool m_ready = false;
};

const LoadedCurl& loaded() {
    // A function-local static is built once even when threads race here. A failed load is kept
    // too, so later calls do not retry.
    static const LoadedCurl curl;
    return curl;
}

} // namespace

const CurlApi* CurlApi::instance() {
    return loaded().api();
}

QString CurlApi::loadError() {
    return loaded().error();
}

} // namespace pelomir
