/*
 * Answers one question: which proxy a request should use, with an empty answer meaning a direct
 * connection. SystemProxy::fromSettings gathers the user's settings into a Fixed, merging what
 * WinHTTP reports with the registry. If detection or a PAC address is set, automaticProxy asks
 * WinHTTP about this URL, and an answer from it is final. Otherwise the fixed server list applies,
 * unless the host is on the bypass list. A missing WinHTTP rules out only the automatic step, as
 * the registry can still supply a fixed proxy.
 */
#include "platform/http/SystemProxy.h"
#include "platform/os/LoadedLibrary.h"

#include <QString>
#include <windows.h>
#include <winhttp.h>

// The user's Internet settings, as WinHTTP reads them for WinINet's programs: auto-detection
// (WPAD) and a PAC file first, then the fixed proxy with its bypass list. WinHTTP is loaded on
// the first request, like libcurl.
namespace pelomir {

namespace {

// The types come from the Windows header through decltype, so a pointer cannot drift from its
// function's signature. The leading :: names the header's function and not the member of the same
// name.
struct WinHttpApi {
    decltype(&::WinHttpGetIEProxyConfigForCurrentUser) WinHttpGetIEProxyConfigForCurrentUser =
        nullptr;
    decltype(&::WinHttpOpen) WinHttpOpen = nullptr;
    decltype(&::WinHttpSetTimeouts) WinHttpSetTimeouts = nullptr;
    decltype(&::WinHttpGetProxyForUrl) WinHttpGetProxyForUrl = nullptr;
    decltype(&::WinHttpCloseHandle) WinHttpCloseHandle = nullptr;
};

// Stops at the first name that does not resolve, so the table is complete only when this returns
// true.
bool resolveAll(LoadedLibrary& library, WinHttpApi& api) {
    return library.resolve(api.WinHttpGetIEProxyConfigForCurrentUser,
                           "WinHttpGetIEProxyConfigForCurrentUser") &&
           library.resolve(api.WinHttpOpen, "WinHttpOpen") &&
           library.resolve(api.WinHttpSetTimeouts, "WinHttpSetTimeouts") &&
           library.resolve(api.WinHttpGetProxyForUrl, "WinHttpGetProxyForUrl") &&
           library.resolve(api.WinHttpCloseHandle, "WinHttpCloseHandle");
}

// The static is built once, on the first call, and later calls share it. The result can be null,
// which callers must test.
const WinHttpApi* winHttp() {
    static const LoadedApi<WinHttpApi> api({{"winhttp"}}, resolveAll);
    return api.api();
}

constexpr const wchar_t* kInternetSettings =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Longest wait for auto-detection and a PAC file, per request.
constexpr int kAutoProxyTimeoutMs = 5000;

// Takes ownership of a string that WinHTTP allocated: it is copied out first and then released
// with GlobalFree, so the pointer must not be used again. Null gives an empty result.
QByteArray takeText(LPWSTR text) {
    const QByteArray result =
        text ? QString::fromWCharArray(text).toUtf8().trimmed() : QByteArray();
    if (text)
        ::GlobalFree(text);
    return result;
}

// Brings blanks and line ends to one separator. Neighbouring separators leave empty entries: "a;
// b" becomes "a", "" and "b".
QList<QByteArray> bypassList(const QByteArray& text) {
    QByteArray list = text;
    list.replace(' ', ';').replace('\t', ';').replace('\r', ';').replace('\n', ';');
    return list.split(';');
}

struct Fixed {
    QByteArray servers;
    QByteArray bypass;
    QByteArray autoConfigUrl;
    bool autoDetect = false;
};

// The size passed is in bytes, not characters. A value that is missing, not text or too long for
// the buffer gives an empty result.
QByteArray registryText(const wchar_t* name) {
    wchar_t value[2048] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, value,
                       &size) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(value).toUtf8().trimmed();
}

// WinHTTP's view of the settings, or the registry's values where it has no fixed proxy
// (older systems and Wine keep only those).
Fixed currentSettings(const WinHttpApi* api) {
    Fixed fixed;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    if (api && api->WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        fixed.autoDetect = config.fAutoDetect;
        fixed.autoConfigUrl = takeText(config.lpszAutoConfigUrl);
        fixed.servers = takeText(config.lpszProxy);
        fixed.bypass = takeText(config.lpszProxyBypass);
    }
    DWORD enabled = 0;
    DWORD size = sizeof enabled;
    // ProxyServer can keep its text while the proxy is switched off, so ProxyEnable decides
    // whether it counts. The bypass list is replaced together with the servers, so that both come
    // from one source.
    if (fixed.servers.isEmpty() &&
        ::RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, L"ProxyEnable", RRF_RT_REG_DWORD,
                       nullptr, &enabled, &size) == ERROR_SUCCESS &&
        enabled != 0) {
        fixed.servers = registryText(L"ProxyServer");
        fixed.bypass = registryText(L"ProxyOverride");
    }
    // Filled in separately from the fixed proxy, whatever ProxyEnable says.
    if (fixed.autoConfigUrl.isEmpty())
        fixed.autoConfigUrl = registryText(L"AutoConfigURL");
    return fixed;
}

// What auto-detection or the PAC file says: true with proxy (empty: direct) when it answered.
bool automaticProxy(const WinHttpApi& api, const Fixed& settings, const QByteArray& url,
                    const QByteArray& scheme, QByteArray& proxy) {
    HINTERNET session = api.WinHttpOpen(L"Pelomir", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        return false;
    // The four limits are for resolving, connecting, sending and receiving.
    api.WinHttpSetTimeouts(session, kAutoProxyTimeoutMs, kAutoProxyTimeoutMs, kAutoProxyTimeoutMs,
                           kAutoProxyTimeoutMs);
    // The options hold a bare pointer into this string, so it must live until
    // WinHttpGetProxyForUrl returns.
    const std::wstring configUrl = QString::fromUtf8(settings.autoConfigUrl).toStdWString();
    WINHTTP_AUTOPROXY_OPTIONS options = {};
    if (settings.autoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (!configUrl.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = configUrl.c_str();
    }
    options.fAutoLogonIfChallenged = TRUE;
    const std::wstring target = QString::fromUtf8(url).toStdWString();
    WINHTTP_PROXY_INFO info = {};
    const bool answered = api.WinHttpGetProxyForUrl(session, target.c_str(), &options, &info);
    api.WinHttpCloseHandle(session);
    if (!answered)
        return false;
    const QByteArray servers = takeText(info.lpszProxy);
    // Called just to free the text: the answer is already for this one URL, so its bypass list is
    // not consulted.
    takeText(info.lpszProxyBypass);
    proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY
                ? SystemProxy::fromServerList(servers, scheme)
                : QByteArray();
    return true;
}

} // namespace

QByteArray SystemProxy::fromSettings(const QByteArray& url, const QByteArray& scheme,
                                     const QByteArray& host) {
    const WinHttpApi* api = winHttp();
    const Fixed settings = currentSettings(api);
    QByteArray proxy;
    // False means there was no answer, and the fixed proxy below gets its turn. An answer of
    // "direct" returns here with an empty proxy, so the fixed one is not used against it.
    if (api && (settings.autoDetect || !settings.autoConfigUrl.isEmpty()) &&
        automaticProxy(*api, settings, url, scheme, proxy))
        return proxy;
    if (settings.servers.isEmpty() || bypasses(bypassList(settings.bypass), host, Names::Exact))
        return {};
    return fromServerList(settings.servers, scheme);
}

} // namespace pelomir
