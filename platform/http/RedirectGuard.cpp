/*
 * Decides whether a redirect may reach an address on this machine or its local network. The
 * constructor records what is trusted beforehand: the requested URL's host and port, the proxies'
 * addresses and the test ports. During the transfer allowsConnection() judges the socket address
 * about to be used, and allowsRequest() the host written in the URL. Both rely on allows(), which
 * compares raw bytes, so addressBytes() first gives IPv4 a single form. Hop 0 has to be reported
 * first, since it fills the list of endpoints that later hops may reuse.
 */
#include "platform/http/RedirectGuard.h"

#include "platform/http/CurlApi.h"
#include "platform/http/SystemProxy.h"

#include <algorithm>
#include <cstring>
#include <memory>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace pelomir {

namespace {

using ParsedUrl = std::unique_ptr<CURLU, decltype(CurlApi::curl_url_cleanup)>;

// ::1
const QByteArray& loopbackV6() {
    static const QByteArray address = QByteArray(15, '\0') + QByteArray(1, '\1');
    return address;
}

bool isLocalV4(const unsigned char* a) {
    return a[0] == 0 || a[0] == 10 || a[0] == 127 || (a[0] == 169 && a[1] == 254) ||
           (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168);
}

// Takes exactly 4 or 16 bytes: any size but 4 is read as 16, so an empty address must be sorted
// out by the caller, as allowsRequest() does.
bool isLocal(const QByteArray& address) {
    const auto* a = reinterpret_cast<const unsigned char*>(address.constData());
    if (address.size() == 4) {
        return isLocalV4(a);
    }
    static const unsigned char unspecified[16] = {};
    return std::memcmp(a, unspecified, 16) == 0 || address == loopbackV6() ||
           (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) || // link-local fe80::/10
           (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0) || // site-local fec0::/10, long retired
           (a[0] & 0xfe) == 0xfc;                     // unique local fc00::/7
}

bool isLoopback(const QByteArray& address) {
    return address.size() == 4 ? quint8(address[0]) == 127 : address == loopbackV6();
}

// The address's bytes; an IPv4 address in IPv6 form (mapped or compatible) as IPv4.
QByteArray addressBytes(const unsigned char* bytes, int size) {
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    static const unsigned char compatible[12] = {};
    if (size == 16 && (std::memcmp(bytes, mapped, 12) == 0 ||
                       (std::memcmp(bytes, compatible, 12) == 0 && (bytes[12] | bytes[13]) != 0))) {
        return QByteArray(reinterpret_cast<const char*>(bytes) + 12, 4);
    }
    return QByteArray(reinterpret_cast<const char*>(bytes), size);
}

// An address written as a URL's host ("10.0.0.1", "[::1]"); empty for a name.
QByteArray literalAddress(QByteArray host) {
    // curl writes an IPv6 host in brackets, which inet_pton does not accept.
    if (host.startsWith('[') && host.endsWith(']')) {
        host = host.mid(1, host.size() - 2);
    }
    unsigned char bytes[16] = {};
    if (::inet_pton(AF_INET, host.constData(), bytes) == 1) {
        return addressBytes(bytes, 4);
    }
    if (::inet_pton(AF_INET6, host.constData(), bytes) == 1) {
        return addressBytes(bytes, 16);
    }
    return {};
}

// The addresses a name stands for now; none when it cannot be looked up.
std::vector<QByteArray> addressesOf(const QByteArray& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<QByteArray> addresses;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* each = found; each; each = each->ai_next) {
        if (each->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(each->ai_addr);
            addresses.push_back(
                addressBytes(reinterpret_cast<const unsigned char*>(&in->sin_addr), 4));
        } else if (each->ai_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(each->ai_addr);
            addresses.push_back(addressBytes(in6->sin6_addr.s6_addr, 16));
        }
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool isLocalName(const QByteArray& host) {
    const QByteArray name = host.toLower();
    return name == "localhost" || name.endsWith(".localhost") || name == "localhost.";
}

// The host and port of a URL; false when it does not parse. A proxy's may lack the scheme.
bool hostAndPort(const QByteArray& url, QByteArray& host, quint16& port, bool proxy = false) {
    // The pointer is used unchecked, so libcurl has to be loaded before a guard is built.
    const CurlApi& curl = *CurlApi::instance();
    ParsedUrl parsed(curl.curl_url(), curl.curl_url_cleanup);
    const unsigned int flags = proxy ? CURLU_GUESS_SCHEME : 0;
    if (!parsed ||
        curl.curl_url_set(parsed.get(), CURLUPART_URL, url.constData(), flags) != CURLUE_OK) {
        return false;
    }
    char* text = nullptr;
    if (curl.curl_url_get(parsed.get(), CURLUPART_HOST, &text, 0) != CURLUE_OK) {
        return false;
    }
    host = QByteArray(text);
    curl.curl_free(text);
    text = nullptr;
    // Asked first without the default-port flag, so that a missing port shows up as an error: a
    // proxy then gets 1080, any other URL its scheme's default, such as 443 for https.
    if (curl.curl_url_get(parsed.get(), CURLUPART_PORT, &text, 0) == CURLUE_OK) {
        port = quint16(QByteArray(text).toUInt());
    } else if (proxy) {
        port = 1080; // libcurl's port for a proxy that names none
    } else if (curl.curl_url_get(parsed.get(), CURLUPART_PORT, &text, CURLU_DEFAULT_PORT) ==
               CURLUE_OK) {
        port = quint16(QByteArray(text).toUInt());
    } else {
        return false;
    }
    curl.curl_free(text);
    return true;
}

} // namespace

RedirectGuard::RedirectGuard(const QByteArray& url, std::vector<quint16> trustedLoopbackPorts,
                             const QByteArray& systemProxy)
    : m_trustedPorts(std::move(trustedLoopbackPorts)) {
    hostAndPort(url, m_host, m_port);
    trustProxies(systemProxy);
}

// The proxies libcurl takes from the environment and the one the system's settings gave.
void RedirectGuard::trustProxies(const QByteArray& systemProxy) {
    // Every variable counts, whatever the first URL's scheme, because a redirect from http to
    // https can change the proxy libcurl uses.
    std::vector<QByteArray> proxies{systemProxy};
    for (const char* name : SystemProxy::kVariables) {
        proxies.push_back(qgetenv(name));
    }
    for (const QByteArray& proxy : proxies) {
        const QByteArray value = proxy.trimmed();
        QByteArray host;
        quint16 port = 0;
        if (value.isEmpty() || !hostAndPort(value, host, port, true)) {
            continue;
        }
        // A proxy given by name is trusted at the addresses it has now, and nowhere else.
        const QByteArray literal = literalAddress(host);
        for (const QByteArray& address :
             literal.isEmpty() ? addressesOf(host) : std::vector<QByteArray>{literal}) {
            m_proxies.push_back({address, port});
        }
    }
}

bool RedirectGuard::allows(const Endpoint& endpoint) const {
    if (!isLocal(endpoint.address)) {
        return true;
    }
    const bool trustedPort = std::find(m_trustedPorts.begin(), m_trustedPorts.end(),
                                       endpoint.port) != m_trustedPorts.end();
    const bool proxy = std::any_of(m_proxies.begin(), m_proxies.end(), [&](const Endpoint& p) {
        return p.port == endpoint.port && p.address == endpoint.address;
    });
    return proxy || (isLoopback(endpoint.address) && trustedPort) ||
           std::find(m_firstHop.begin(), m_firstHop.end(), endpoint) != m_firstHop.end();
}

bool RedirectGuard::allowsConnection(int hop, const curl_sockaddr& address) {
    Endpoint endpoint;
    const auto* raw = reinterpret_cast<const unsigned char*>(&address.addr);
    // The length is checked before the copy so that memcpy does not read past the address libcurl
    // supplied.
    if (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) {
        sockaddr_in in{};
        std::memcpy(&in, raw, sizeof in);
        endpoint.address = addressBytes(reinterpret_cast<const unsigned char*>(&in.sin_addr), 4);
        endpoint.port = ntohs(in.sin_port);
    } else if (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6)) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, raw, sizeof in6);
        endpoint.address = addressBytes(in6.sin6_addr.s6_addr, 16);
        endpoint.port = ntohs(in6.sin6_port);
    } else {
        // Another address family cannot be judged by its address, so it passes for the URL asked
        // for and is refused for a redirect.
        m_refused = hop > 0;
        return !m_refused;
    }
    if (hop == 0) {
        // Recorded before the connection is made, so a name with several addresses leaves one
        // entry for each address tried.
        m_firstHop.push_back(endpoint);
        return true;
    }
    if (!allows(endpoint)) {
        m_refused = true;
        return false;
    }
    return true;
}

bool RedirectGuard::allowsRequest(const QByteArray& url) {
    QByteArray host;
    quint16 port = 0;
    if (!hostAndPort(url, host, port)) {
        m_refused = true;
        return false;
    }
    // The port counts too: going from http to https on the same host changes 80 to 443 and falls
    // through to the address check.
    if (host.compare(m_host, Qt::CaseInsensitive) == 0 && port == m_port) {
        return true; // the server asked for, wherever it is
    }
    Endpoint endpoint{literalAddress(host), port};
    // localhost is judged as ::1, so it gets through only when its port is trusted or that very
    // endpoint is a proxy or a first hop.
    if (isLocalName(host)) {
        endpoint.address = loopbackV6();
    }
    // Other names have no address here and pass; on a direct connection allowsConnection() still
    // checks where they lead.
    if (endpoint.address.isEmpty() || allows(endpoint)) {
        return true;
    }
    m_refused = true;
    return false;
}

} // namespace pelomir
