#pragma once

#include <QByteArray>
#include <curl/curl.h>
#include <vector>

namespace pelomir {

// Keeps a transfer's redirects away from this machine and its local network (loopback,
// private, link-local and unique-local addresses, and the IPv4-mapped forms of these), so
// that an answer cannot make the program fetch from services the user never asked for.
// The URL asked for is trusted wherever it is, and so is what its first hop connected to
// (the server itself, or its proxy) and every proxy the user configured. A redirect hop is checked
// on the address it is about to connect to, whatever name led there. Through a proxy the program
// connects only to the proxy, which resolves the names; then a redirect is checked on its host as
// written, an address or "localhost".
class RedirectGuard {
public:
    // trustedLoopbackPorts: loopback ports a redirect may reach, for tests whose second
    // server runs on this machine too. systemProxy: the proxy the system's settings chose
    // (SystemProxy), if any.
    RedirectGuard(const QByteArray& url, std::vector<quint16> trustedLoopbackPorts,
                  const QByteArray& systemProxy = {});

    // Before a connection to address is opened for hop (0: the URL asked for).
    bool allowsConnection(int hop, const curl_sockaddr& address);
    // Before the request of a redirect hop to url is sent.
    bool allowsRequest(const QByteArray& url);

    bool refused() const { return m_refused; }

private:
    struct Endpoint {
        QByteArray address; // 4 or 16 bytes, IPv4-mapped IPv6 as IPv4
        quint16 port = 0;
        bool operator==(const Endpoint&) const = default;
    };

    bool allows(const Endpoint& endpoint) const;
    void trustProxies(const QByteArray& systemProxy);

    QByteArray m_host; // of the URL asked for, as curl writes it
    quint16 m_port = 0;
    std::vector<quint16> m_trustedPorts;
    std::vector<Endpoint> m_firstHop;
    // From the environment and the system's settings; a proxy given by a host name has no address
    // and is trusted on its port, as it is not looked up here.
    std::vector<Endpoint> m_proxies;
    bool m_refused = false;
};

} // namespace pelomir
