#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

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
    Cancelled,        // the cancel flag was raised during the transfer
};

struct HttpOptions {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    long maxRedirects = 5;
    qint64 maxBodyBytes = 32LL * 1024 * 1024;
    // Raised by another thread to abort a transfer under way.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::CannotReach;
    int status = 0;  // final HTTP status, 0 when no answer arrived
    QByteArray body; // whole body for Ok; what arrived otherwise
    QString detail;  // technical detail (curl's message), never shown as the main text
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
