#include "support/LoopbackHttpServer.h"

// Without OpenSSL the port is only reserved: a connection to it is refused. The tests that
// need the handshake are left out on Windows.
namespace pelomir {

struct LoopbackHttpServer::UntrustedTlsPort::Tls {};

LoopbackHttpServer::UntrustedTlsPort::UntrustedTlsPort() : m_port(unusedPort()) {}

LoopbackHttpServer::UntrustedTlsPort::~UntrustedTlsPort() = default;

QByteArray LoopbackHttpServer::UntrustedTlsPort::url(const QByteArray& pathAndQuery) const {
    return "https://127.0.0.1:" + QByteArray::number(m_port) + pathAndQuery;
}

} // namespace pelomir
