/*
 * Runs a loopback TLS server whose certificate is signed by its own key, so a client that verifies
 * certificates has no known issuer to accept. The constructor makes the key and certificate, opens
 * a listening socket on a port the system picks, and starts a thread. That thread accepts
 * connections, counts them and attempts a handshake, but serves no HTTP. A pipe links the
 * destructor to the thread: one byte in it ends the loop.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace pelomir {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Context = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

// A certificate for 127.0.0.1, valid for a day, signed by its own key.
Certificate selfSigned(EVP_PKEY* key) {
    Certificate certificate(X509_new(), X509_free);
    if (!certificate)
        return certificate;
    X509* x = certificate.get();
    // The version field counts from zero, so 2 means X.509 version 3.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Both offsets are seconds from now; starting an hour back puts the certificate in force at
    // once.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    // Signing comes last because the signature covers the fields set above. On failure the caller
    // gets a null certificate.
    if (X509_sign(x, key, EVP_sha256()) == 0)
        certificate.reset();
    return certificate;
}

} // namespace

// Members are initialised in the order declared, so key must stay ahead of certificate, which is
// signed with it. A failed step leaves a null pointer that setUp() reports as false.
struct LoopbackHttpServer::UntrustedTlsPort::Tls {
    Key key{EVP_EC_gen("P-256"), EVP_PKEY_free};
    Certificate certificate{key ? selfSigned(key.get()) : Certificate(nullptr, X509_free)};
    Context context{SSL_CTX_new(TLS_server_method()), SSL_CTX_free};

    bool setUp() {
        return certificate && context &&
               SSL_CTX_use_certificate(context.get(), certificate.get()) &&
               SSL_CTX_use_PrivateKey(context.get(), key.get());
    }
};

LoopbackHttpServer::UntrustedTlsPort::UntrustedTlsPort() : m_tls(std::make_unique<Tls>()) {
    if (!m_tls->setUp())
        throw std::runtime_error("cannot make a TLS certificate");
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, so bind picks a free one and getsockname reads it back for
    // url().
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        listen(m_listenFd, 16) != 0 || pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here. The
        // pipe is the last step tried, so on failure there is none to close.
        if (m_listenFd >= 0)
            close(m_listenFd);
        throw std::runtime_error("cannot start the loopback TLS port");
    }
    m_port = ntohs(address.sin_port);
    // Started last, since run() uses the descriptors and the TLS context.
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::UntrustedTlsPort::~UntrustedTlsPort() {
    const char wake = 'x';
    [[maybe_unused]] const ssize_t written = write(m_wakeFds[1], &wake, 1);
    // The thread polls these descriptors, so it must have ended before they are closed.
    m_thread.join();
    close(m_listenFd);
    close(m_wakeFds[0]);
    close(m_wakeFds[1]);
}

QByteArray LoopbackHttpServer::UntrustedTlsPort::url(const QByteArray& pathAndQuery) const {
    return "https://127.0.0.1:" + QByteArray::number(m_port) + pathAndQuery;
}

// One handshake at a time; the client gives up on it once it has seen the certificate.
void LoopbackHttpServer::UntrustedTlsPort::run() {
    pollfd fds[2] = {{m_wakeFds[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}};
    // Waits without a time limit; anything on the pipe ends the loop, even if a connection is
    // waiting too.
    while (poll(fds, 2, -1) >= 0 && fds[0].revents == 0) {
        if (!(fds[1].revents & POLLIN))
            continue;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Counted before the handshake, so failed handshakes are included.
        ++m_connections;
        // Limits each wait for data to five seconds; otherwise a silent client would hold up this
        // thread and the destructor that joins it.
        const timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (SSL* ssl = SSL_new(m_tls->context.get())) {
            SSL_set_fd(ssl, fd);
            SSL_accept(ssl);
            SSL_free(ssl);
        }
        close(fd);
    }
}

} // namespace pelomir
