#pragma once

#include <QByteArray>
#include <QList>

namespace pelomir {

// The one place that decides which proxy a request goes through. The proxy variables
// (http_proxy, https_proxy, all_proxy), when one is set, win: libcurl reads them itself.
// Otherwise the system's own settings decide: the desktop's proxy settings on Linux, the
// user's Internet settings on Windows (a fixed proxy, a PAC file, auto-detection). A request
// to this machine itself always goes direct.
class SystemProxy {
public:
    // Bypass entries: a plain name matches only itself on Windows, itself and its subdomains
    // on the desktop.
    enum class Names { Exact, WithSubdomains };

    // The proxy variables that libcurl reads (HTTP_PROXY in capitals it ignores).
    static constexpr const char* kVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY",
                                                 "all_proxy", "ALL_PROXY"};

    // The proxy for url as libcurl takes it ("http://host:port"); empty for none from the
    // system's settings.
    static QByteArray forUrl(const QByteArray& url);

    // Whether one of the proxy variables that libcurl reads holds a proxy.
    static bool variablesSet();

    // The proxy for scheme in Windows' list form: "host:port", "http://host:port", or per
    // scheme "http=host:port;https=host:port;socks=host:port". Empty when none applies.
    static QByteArray fromServerList(const QByteArray& list, const QByteArray& scheme);

    // Whether host (lower case, an IPv6 address without brackets) is in patterns: names with
    // '*' wildcards, ".example.com", "<local>" (names without a dot), addresses and
    // address ranges ("10.0.0.0/8", "fe80::/10").
    static bool bypasses(const QList<QByteArray>& patterns, const QByteArray& host, Names names);

private:
    // From the system's own settings (SystemProxyLinux.cpp, SystemProxyWindows.cpp).
    static QByteArray fromSettings(const QByteArray& url, const QByteArray& scheme,
                                   const QByteArray& host);
};

} // namespace pelomir
