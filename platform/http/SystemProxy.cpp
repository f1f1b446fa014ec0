/*
 * Works out whether a URL needs a proxy from the system's settings, and holds the parsing and
 * matching that reading those settings calls for. forUrl() first gives way to the environment
 * variables, then sends loopback hosts direct, and only then asks fromSettings(). bypasses() tests
 * a host against a list of exceptions, and fromServerList() picks one proxy from a list. Both
 * compare text byte by byte, so host and scheme must already be in lower case, as forUrl() makes
 * them.
 */
#include "platform/http/SystemProxy.h"

#include <QUrl>
#include <cstring>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <sys/socket.h>
#endif

namespace pelomir {

namespace {

// The bytes of an IPv4 or IPv6 address written as text; empty for a name.
QByteArray addressOf(const QByteArray& text) {
    unsigned char bytes[16] = {};
    if (::inet_pton(AF_INET, text.constData(), bytes) == 1)
        return QByteArray(reinterpret_cast<const char*>(bytes), 4);
    if (::inet_pton(AF_INET6, text.constData(), bytes) == 1)
        return QByteArray(reinterpret_cast<const char*>(bytes), 16);
    return {};
}

bool isLoopbackHost(const QByteArray& host) {
    if (host == "localhost" || host.endsWith(".localhost"))
        return true;
    const QByteArray address = addressOf(host);
    return (address.size() == 4 && address[0] == 127) ||
           address == QByteArray(15, '\0') + QByteArray(1, '\1');
}

// '*' matches any run of characters, everything else itself.
// '*' stands for any run of characters. In one pass: after a '*', a mismatch only moves the
// place that star stands for on by one, so a pattern of many stars takes no longer.
bool wildcardMatch(const char* pattern, const char* text) {
    // star is the last '*' seen and resume the place where its run now ends. For "*.lan" and
    // "a.b.lan", the first '.' matches but 'b' is not 'l', so the run grows until ".lan" fits at
    // the end.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == *text) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool inRange(const QByteArray& range, const QByteArray& address) {
    const qsizetype slash = range.indexOf('/');
    const QByteArray network = addressOf(range.left(slash));
    bool ok = false;
    const int bits = range.mid(slash + 1).toInt(&ok);
    // A host given as a name has an empty address and fails on the size, as does an IPv4 address
    // against an IPv6 range.
    if (network.isEmpty() || network.size() != address.size() || !ok || bits < 0 ||
        bits > network.size() * 8)
        return false;
    const int whole = bits / 8;
    if (std::memcmp(network.constData(), address.constData(), size_t(whole)) != 0)
        return false;
    const int rest = bits % 8;
    const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
    // rest is tested first because a full-length prefix, such as /32 for IPv4, has no byte left at
    // index whole.
    return rest == 0 || ((network[whole] ^ address[whole]) & mask) == 0;
}

bool matches(QByteArray pattern, const QByteArray& host, SystemProxy::Names names) {
    pattern = pattern.trimmed().toLower();
    if (pattern.startsWith('[') && pattern.endsWith(']'))
        pattern = pattern.mid(1, pattern.size() - 2);
    if (pattern.isEmpty())
        return false;
    if (pattern == "<local>")
        return !host.contains('.') && !host.contains(':');
    if (pattern.contains('/'))
        return inRange(pattern, addressOf(host));
    if (pattern.contains('*'))
        return wildcardMatch(pattern.constData(), host.constData());
    if (pattern.startsWith('.'))
        return host.endsWith(pattern) || host == pattern.mid(1);
    const bool subdomain = names == SystemProxy::Names::WithSubdomains &&
                           addressOf(pattern).isEmpty() && host.endsWith(QByteArray('.' + pattern));
    return host == pattern || subdomain;
}

} // namespace

QByteArray SystemProxy::forUrl(const QByteArray& url) {
    // One variable is enough to set the system's settings aside, even if it is meant for another
    // scheme.
    if (variablesSet())
        return {};
    const QUrl parsed = QUrl::fromEncoded(url);
    const QByteArray scheme = parsed.scheme().toLatin1().toLower();
    const QByteArray host = parsed.host(QUrl::FullyEncoded).toLatin1().toLower();
    if (host.isEmpty() || isLoopbackHost(host))
        return {};
    return fromSettings(url, scheme, host);
}

bool SystemProxy::variablesSet() {
    for (const char* name : kVariables) {
        if (!qgetenv(name).trimmed().isEmpty())
            return true;
    }
    return false;
}

QByteArray SystemProxy::fromServerList(const QByteArray& list, const QByteArray& scheme) {
    QByteArray any;
    QByteArray socks;
    for (QByteArray entry : list.split(';')) {
        entry = entry.trimmed();
        const qsizetype equals = entry.indexOf('=');
        const QByteArray tag = equals < 0 ? QByteArray() : entry.left(equals).trimmed().toLower();
        const QByteArray server = entry.mid(equals + 1).trimmed();
        if (server.isEmpty())
            continue;
        const QByteArray proxy = server.contains("://") ? server : "http://" + server;
        if (tag == scheme)
            return proxy;
        if (tag.isEmpty() && any.isEmpty())
            any = proxy;
        else if (tag == "socks" && socks.isEmpty())
            socks = "socks4a://" + server;
    }
    return any.isEmpty() ? socks : any;
}

bool SystemProxy::bypasses(const QList<QByteArray>& patterns, const QByteArray& host, Names names) {
    for (const QByteArray& pattern : patterns) {
        if (matches(pattern, host, names))
            return true;
    }
    return false;
}

} // namespace pelomir
