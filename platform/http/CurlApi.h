#pragma once

#include <QString>
#include <curl/curl.h>

namespace pelomir {

// The libcurl functions the HTTP client calls, each under its own name.
#define PELOMIR_CURL_FUNCTIONS(X)                                                                  \
    X(curl_global_init)                                                                            \
    X(curl_global_cleanup)                                                                         \
    X(curl_easy_init)                                                                              \
    X(curl_easy_cleanup)                                                                           \
    X(curl_easy_setopt)                                                                            \
    X(curl_easy_getinfo)                                                                           \
    X(curl_easy_strerror)                                                                          \
    X(curl_slist_append)                                                                           \
    X(curl_slist_free_all)                                                                         \
    X(curl_url)                                                                                    \
    X(curl_url_cleanup)                                                                            \
    X(curl_url_set)                                                                                \
    X(curl_url_get)                                                                                \
    X(curl_url_strerror)                                                                           \
    X(curl_free)                                                                                   \
    X(curl_multi_init)                                                                             \
    X(curl_multi_cleanup)                                                                          \
    X(curl_multi_add_handle)                                                                       \
    X(curl_multi_remove_handle)                                                                    \
    X(curl_multi_perform)                                                                          \
    X(curl_multi_poll)                                                                             \
    X(curl_multi_wakeup)                                                                           \
    X(curl_multi_info_read)

// libcurl, loaded when first needed (HttpClient::prepare() or the first get()) rather than at
// start: it brings two dozen libraries (TLS, Kerberos, LDAP, SSH…) that the window does not
// need to appear.
struct CurlApi {
#define PELOMIR_CURL_POINTER(name) decltype(&::name) name = nullptr;
    PELOMIR_CURL_FUNCTIONS(PELOMIR_CURL_POINTER)
#undef PELOMIR_CURL_POINTER

    // The library, loaded and initialised once for the whole process (thread-safe);
    // nullptr when it cannot be loaded, with the reason in loadError().
    static const CurlApi* instance();
    static QString loadError();
};

} // namespace pelomir
