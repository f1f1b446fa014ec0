#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pelomir {

// How one HTTP read ended. Only Ok carries a complete 2xx body.
enum class HttpOutcome {
    Ok,
    InvalidUrl,       // the URL could not be parsed, is not http/https, or carries credentials
    CannotReach,      // DNS failure, refused connection, no route, garbage instead of HTTP
    TimedOut,         // connect or whole-transfer time-out
    ErrorStatus,      // the final answer's status is not 2xx (status holds it)
    CutOff,           // the body ended before its announced length, or the connection broke
    TooLarge,         // the body (announced or received) exceeds maxBodyBytes
    BadRedirect,      // redirect to a scheme other than http/https
    TooManyRedirects, // more than maxRedirects redirects (loops included)
    Cancelled,        // HttpCancel::cancel() was called during the transfer
    ProxyLogin,       // a proxy asked for credentials (407, on a request or a tunnel)
    BadCertificate,   // an https server's certificate could not be verified
    LocalRedirect,    // a redirect to this machine or its local network, refused
    NotInstalled,     // libcurl cannot be loaded: the installation lacks it
};

// Aborts a transfer from another thread. The transfer waits on its sockets and on this
// at once, so it ends as soon as cancel() is called, in whatever phase it is.
class HttpCancel {
public:
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    // For the client: what wakes the transfer now waiting; empty once it has ended.
    void setWaker(std::function<void()> wake);

private:
    std::atomic<bool> m_cancelled = false;
    std::mutex m_mutex;
    std::function<void()> m_wake;
};

struct HttpOptions {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    long maxRedirects = 5;
    qint64 maxBodyBytes = 32LL * 1024 * 1024;
    // Lets another thread abort the transfer under way.
    std::shared_ptr<HttpCancel> cancel;
    // Loopback ports that a redirect may still lead to (see RedirectGuard), for tests
    // with a second server on this machine.
    std::vector<quint16> trustedLoopbackPortsForTesting;
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::CannotReach;
    int status = 0;         // final HTTP status, 0 when no answer arrived
    QByteArray body;        // whole body for Ok; what arrived otherwise
    QByteArray contentType; // the final answer's Content-Type, as sent
    QByteArray retryAfter;  // the final answer's Retry-After, as sent; empty without one
    QString detail;         // technical detail (curl's message), never shown as the main text
};

// One synchronous HTTP/1.0 GET, knowing nothing of any window. Safe to call
// from a worker thread; each call uses its own handle.
class HttpClient {
public:
    static constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

    explicit HttpClient(HttpOptions options = {});

    HttpResult get(const QByteArray& url) const;

    // Loads and sets up libcurl now, so that the first get() need not wait for it. Blocks
    // while it loads (some 15 ms); safe from any thread.
    static void prepare();

    const HttpOptions& options() const { return m_options; }

private:
    HttpOptions m_options;
};

} // namespace pelomir
