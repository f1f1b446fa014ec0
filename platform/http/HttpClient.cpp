#include "platform/http/HttpClient.h"

#include "platform/http/CurlApi.h"
#include "platform/http/RedirectGuard.h"
#include "platform/http/SystemProxy.h"
#include "platform/os/LogCategories.h"

#include <QUrl>
#include <algorithm>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#endif

namespace pelomir {
namespace {

// Never reserve more than this up front, whatever Content-Length claims.
constexpr qint64 kMaxReserve = 4LL * 1024 * 1024;

// Only reached once HttpClient::get() has found the library loaded.
const CurlApi& curl() {
    return *CurlApi::instance();
}

using EasyHandle = std::unique_ptr<CURL, decltype(CurlApi::curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(CurlApi::curl_slist_free_all)>;
using ParsedUrl = std::unique_ptr<CURLU, decltype(CurlApi::curl_url_cleanup)>;
using MultiHandle = std::unique_ptr<CURLM, decltype(CurlApi::curl_multi_cleanup)>;

// Longest wait on the sockets between two looks at the cancel flag, should a wake-up be lost.
constexpr int kPollMs = 250;

// What the callbacks learn during one transfer.
struct Transfer {
    CURL* handle = nullptr;
    const HttpCancel* cancel = nullptr;
    RedirectGuard* guard = nullptr;
    qint64 limit = 0;
    QByteArray body;
    bool overLimit = false;
    int requests = 0;      // requests sent, one per hop
    int answers = 0;       // final (non-1xx) status lines received
    QByteArray retryAfter; // of the latest answer
};

int onRequest(void* userdata, char*, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(userdata);
    if (transfer.requests > 0) { // a redirect: through a proxy, only its URL tells where
        const char* url = nullptr;
        curl().curl_easy_getinfo(transfer.handle, CURLINFO_EFFECTIVE_URL, &url);
        if (!url || !transfer.guard->allowsRequest(url))
            return CURL_PREREQFUNC_ABORT;
    }
    ++transfer.requests;
    return CURL_PREREQFUNC_OK;
}

// Every connection is opened here, so that a redirect's is refused before it is made.
curl_socket_t onOpenSocket(void* userdata, curlsocktype, curl_sockaddr* address) {
    auto& transfer = *static_cast<Transfer*>(userdata);
    if (!transfer.guard->allowsConnection(transfer.requests, *address))
        return CURL_SOCKET_BAD;
#ifdef SOCK_CLOEXEC
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
#else
    return ::socket(address->family, address->socktype, address->protocol);
#endif
}

int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const HttpCancel* cancel = static_cast<Transfer*>(userdata)->cancel;
    return cancel && cancel->cancelled() ? 1 : 0;
}

size_t onBody(char* data, size_t size, size_t count, void* userdata) {
    auto& transfer = *static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    if (transfer.body.size() + qint64(bytes) > transfer.limit) {
        transfer.overLimit = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (transfer.body.capacity() == 0) {
        curl_off_t announced = -1;
        curl().curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > 0)
            transfer.body.reserve(std::min({qint64(announced), transfer.limit, kMaxReserve}));
    }
    transfer.body.append(data, qsizetype(bytes));
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* userdata) {
    auto& transfer = *static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray::fromRawData(data, qsizetype(bytes));
    if (line.startsWith("HTTP/")) {
        const qsizetype space = line.indexOf(' ');
        const int code = space < 0 ? 0 : line.mid(space + 1, 3).toInt();
        if (code >= 200)
            ++transfer.answers;
        transfer.retryAfter.clear();
    } else if (line.size() > 12 && qstrnicmp(line.constData(), "retry-after:", 12) == 0) {
        transfer.retryAfter = line.mid(12).trimmed();
    }
    return bytes;
}

bool isHttpScheme(const char* scheme) {
    return qstricmp(scheme, "http") == 0 || qstricmp(scheme, "https") == 0;
}

bool hasPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    const bool present = curl().curl_url_get(url, part, &text, 0) == CURLUE_OK;
    curl().curl_free(text);
    return present;
}

// Empty when the URL is an absolute http or https URL without credentials.
QString urlProblem(const QByteArray& url) {
    if (url.isEmpty() || url.contains('\0'))
        return QStringLiteral("empty or binary URL");
    ParsedUrl parsed(curl().curl_url(), curl().curl_url_cleanup);
    if (!parsed)
        return QStringLiteral("out of memory");
    if (const CURLUcode rc = curl().curl_url_set(parsed.get(), CURLUPART_URL, url.constData(), 0))
        return QString::fromUtf8(curl().curl_url_strerror(rc));
    char* scheme = nullptr;
    curl().curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    const bool httpScheme = scheme && isHttpScheme(scheme);
    curl().curl_free(scheme);
    if (!httpScheme)
        return QStringLiteral("not an http or https URL");
    if (hasPart(parsed.get(), CURLUPART_USER) || hasPart(parsed.get(), CURLUPART_PASSWORD))
        return QStringLiteral("credentials in the URL are not sent");
    return {};
}

// Sets options in order and remembers the first failure.
class Options {
public:
    explicit Options(CURL* handle) : m_handle(handle) {}

    template <typename Value> Options& set(CURLoption option, Value value) {
        if (m_result == CURLE_OK)
            m_result = curl().curl_easy_setopt(m_handle, option, value);
        return *this;
    }
    CURLcode result() const { return m_result; }

private:
    CURL* m_handle;
    CURLcode m_result = CURLE_OK;
};

CURLcode configure(Transfer& transfer, const QByteArray& url, const HttpOptions& options,
                   curl_slist* headers, curl_slist* proxyHeaders, char* errorText) {
    Options set(transfer.handle);
    set.set(CURLOPT_URL, url.constData())
        .set(CURLOPT_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0))
        .set(CURLOPT_HTTPGET, 1L)
        .set(CURLOPT_USERAGENT, HttpClient::kUserAgent)
        .set(CURLOPT_HTTPHEADER, headers)
        .set(CURLOPT_PROXYHEADER, proxyHeaders)
        .set(CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE))
        .set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        .set(CURLOPT_FOLLOWLOCATION, 1L)
        .set(CURLOPT_MAXREDIRS, long(options.maxRedirects))
        .set(CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs))
        .set(CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMs))
        .set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(std::max<qint64>(options.maxBodyBytes, 0)))
        .set(CURLOPT_NOSIGNAL, 1L)
        .set(CURLOPT_ERRORBUFFER, errorText)
        .set(CURLOPT_WRITEFUNCTION, &onBody)
        .set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer))
        .set(CURLOPT_HEADERFUNCTION, &onHeader)
        .set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer))
        .set(CURLOPT_PREREQFUNCTION, &onRequest)
        .set(CURLOPT_PREREQDATA, static_cast<void*>(&transfer))
        .set(CURLOPT_OPENSOCKETFUNCTION, &onOpenSocket)
        .set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(&transfer))
        .set(CURLOPT_NOPROGRESS, 0L)
        .set(CURLOPT_XFERINFOFUNCTION, &onProgress)
        .set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
#if LIBCURL_VERSION_NUM >= 0x075700
    // A cancelled name look-up is left to finish on its own instead of being waited for.
    // Older libraries lack the option; they wait.
    curl().curl_easy_setopt(transfer.handle, CURLOPT_QUICK_EXIT, 1L);
#endif
    return set.result();
}

bool isSuccess(long status) {
    return status >= 200 && status < 300;
}

// The outcome of an answer that is no success. Without a status of at least 100 there was no
// real status line to report: libcurl took something else for headers, or a proxy refused the
// tunnel to a redirect's https host.
HttpOutcome failedAnswer(long status) {
    return status >= 100 ? HttpOutcome::ErrorStatus : HttpOutcome::CannotReach;
}

HttpOutcome outcomeOf(CURLcode code, const Transfer& transfer, bool answered, long status,
                      long tunnelStatus) {
    // A name with several addresses may have reached a public one after a refused one.
    const bool refusedLast = code == CURLE_COULDNT_CONNECT || code == CURLE_ABORTED_BY_CALLBACK;
    if (refusedLast && transfer.guard->refused())
        return HttpOutcome::LocalRedirect;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return HttpOutcome::Cancelled;
    if (status == 407 || tunnelStatus == 407)
        return HttpOutcome::ProxyLogin;
    switch (code) {
    case CURLE_OK:
        return isSuccess(status) ? HttpOutcome::Ok : failedAnswer(status);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpOutcome::TimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpOutcome::TooManyRedirects;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: // nothing to verify against
        return HttpOutcome::BadCertificate;
    case CURLE_URL_MALFORMAT: // the initial URL was checked, so a Location was bad
        return HttpOutcome::BadRedirect;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // After a complete answer this can only be its Location; otherwise the answer
        // was garbage (HTTP/0.9) or an unknown HTTP version.
        return answered ? HttpOutcome::BadRedirect : HttpOutcome::CannotReach;
    default:
        break;
    }
    const bool tooLarge =
        code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && transfer.overLimit);
    const bool cutOff = code == CURLE_PARTIAL_FILE || (code == CURLE_RECV_ERROR && answered);
    if (!tooLarge && !cutOff)
        return HttpOutcome::CannotReach;
    // An error page that also broke off is still, first of all, an error page.
    if (!isSuccess(status))
        return failedAnswer(status);
    return tooLarge ? HttpOutcome::TooLarge : HttpOutcome::CutOff;
}

QString detailOf(CURLcode code, const char* errorText, HttpOutcome outcome, long status,
                 qint64 limit) {
    if (outcome == HttpOutcome::TooLarge && code == CURLE_WRITE_ERROR)
        return QStringLiteral("body exceeds %1 bytes").arg(limit);
    if (code == CURLE_OK && outcome == HttpOutcome::CannotReach)
        return QStringLiteral("no HTTP status line in the answer");
    if (code == CURLE_OK)
        return outcome == HttpOutcome::Ok ? QString()
                                          : QStringLiteral("HTTP status %1").arg(status);
    if (errorText[0] != '\0')
        return QString::fromUtf8(errorText);
    return QString::fromUtf8(curl().curl_easy_strerror(code));
}

QByteArray withoutFragment(const QByteArray& url) {
    const qsizetype hash = url.indexOf('#');
    return hash < 0 ? url : url.left(hash);
}

const char* outcomeName(HttpOutcome outcome) {
    switch (outcome) {
    case HttpOutcome::Ok:
        return "ok";
    case HttpOutcome::InvalidUrl:
        return "invalid URL";
    case HttpOutcome::CannotReach:
        return "cannot reach";
    case HttpOutcome::TimedOut:
        return "timed out";
    case HttpOutcome::ErrorStatus:
        return "error status";
    case HttpOutcome::CutOff:
        return "cut off";
    case HttpOutcome::TooLarge:
        return "too large";
    case HttpOutcome::BadRedirect:
        return "bad redirect";
    case HttpOutcome::TooManyRedirects:
        return "too many redirects";
    case HttpOutcome::Cancelled:
        return "cancelled";
    case HttpOutcome::ProxyLogin:
        return "proxy login";
    case HttpOutcome::BadCertificate:
        return "bad certificate";
    case HttpOutcome::LocalRedirect:
        return "local redirect";
    case HttpOutcome::NotInstalled:
        break;
    }
    return "not installed";
}

// A proxy as the log shows it: without user name and password.
QString shownProxy(const QByteArray& proxy) {
    const QUrl url = QUrl::fromUserInput(QString::fromLatin1(proxy.trimmed()));
    return url.adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
}

// Which proxy a request takes: the proxy variables that libcurl reads, the system's, or none.
QString proxyChoice(const QByteArray& systemProxy) {
    if (!systemProxy.isEmpty())
        return QStringLiteral("proxy %1 from the system's settings").arg(shownProxy(systemProxy));
    QStringList set;
    for (const char* name : SystemProxy::kVariables) {
        if (const QByteArray value = qgetenv(name); !value.trimmed().isEmpty())
            set.append(QLatin1String(name) + u'=' + shownProxy(value));
    }
    return set.isEmpty() ? QStringLiteral("no proxy")
                         : QStringLiteral("proxy variables %1").arg(set.join(u' '));
}

void logOutcome(const QByteArray& url, const HttpResult& result, const QString& proxy) {
    if (result.outcome == HttpOutcome::Ok || result.outcome == HttpOutcome::Cancelled) {
        qCDebug(logHttp).noquote() << "GET" << url << outcomeName(result.outcome);
        return;
    }
    qCWarning(logHttp).noquote() << QStringLiteral("GET %1 failed: %2, status %3: %4%5")
                                        .arg(QString::fromLatin1(url),
                                             QLatin1String(outcomeName(result.outcome)),
                                             QString::number(result.status), result.detail,
                                             proxy.isEmpty() ? QString() : u" (" + proxy + u')');
}

// The transfer on a multi handle, so that a cancel wakes it from any wait at once.
CURLcode run(CURL* handle, HttpCancel* cancel) {
    MultiHandle multi(curl().curl_multi_init(), curl().curl_multi_cleanup);
    if (!multi || curl().curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    if (cancel)
        cancel->setWaker([m = multi.get()] { curl().curl_multi_wakeup(m); });
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        if (cancel && cancel->cancelled())
            break;
        int running = 0;
        if (curl().curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        int left = 0;
        if (const CURLMsg* message = curl().curl_multi_info_read(multi.get(), &left);
            message && message->msg == CURLMSG_DONE) {
            code = message->data.result;
            break;
        }
        if (curl().curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    if (cancel)
        cancel->setWaker({});
    curl().curl_multi_remove_handle(multi.get(), handle);
    return code;
}

HttpResult perform(const QByteArray& url, const HttpOptions& options) {
    // Everything the handle points at is declared before it, so outlives it.
    Transfer transfer;
    char errorText[CURL_ERROR_SIZE] = {};
    HeaderList headers(curl().curl_slist_append(nullptr, "Accept: */*"),
                       curl().curl_slist_free_all);
    // An empty value stops libcurl from adding the header at all.
    HeaderList proxyHeaders(curl().curl_slist_append(nullptr, "Proxy-Connection:"),
                            curl().curl_slist_free_all);
    EasyHandle handle(curl().curl_easy_init(), curl().curl_easy_cleanup);
    HttpResult result;
    if (!handle || !headers || !proxyHeaders) {
        result.detail = QStringLiteral("cannot set up the transfer");
        return result;
    }
    transfer.handle = handle.get();
    transfer.limit = options.maxBodyBytes;
    transfer.cancel = options.cancel.get();
    const QByteArray systemProxy = SystemProxy::forUrl(url);
    const QString proxy = proxyChoice(systemProxy);
    qCInfo(logHttp).noquote() << "GET" << url << "through" << proxy;
    RedirectGuard guard(url, options.trustedLoopbackPortsForTesting, systemProxy);
    transfer.guard = &guard;
    CURLcode code = configure(transfer, url, options, headers.get(), proxyHeaders.get(), errorText);
    if (code == CURLE_OK && !systemProxy.isEmpty())
        code = curl().curl_easy_setopt(handle.get(), CURLOPT_PROXY, systemProxy.constData());
    if (code == CURLE_OK)
        code = run(handle.get(), options.cancel.get());

    long status = 0;
    long tunnelStatus = 0;
    const char* contentType = nullptr;
    curl().curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    curl().curl_easy_getinfo(handle.get(), CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    curl().curl_easy_getinfo(handle.get(), CURLINFO_CONTENT_TYPE, &contentType);
    // Whether the last request sent got at least a status line back.
    const bool answered = transfer.requests > 0 && transfer.answers >= transfer.requests;
    result.outcome = outcomeOf(code, transfer, answered, status, tunnelStatus);
    result.contentType = contentType ? QByteArray(contentType) : QByteArray();
    // A hop that could not be reached leaves the status of the hop before it behind, and so
    // does a tunnel that the proxy refused.
    if (result.outcome == HttpOutcome::CannotReach)
        status = 0;
    else if (result.outcome == HttpOutcome::ProxyLogin)
        status = 407;
    result.status = int(status);
    result.body = std::move(transfer.body);
    result.retryAfter = std::move(transfer.retryAfter);
    result.detail = detailOf(code, errorText, result.outcome, status, options.maxBodyBytes);
    logOutcome(url, result, proxy);
    return result;
}

} // namespace

void HttpCancel::cancel() {
    m_cancelled = true;
    const std::lock_guard lock(m_mutex);
    if (m_wake)
        m_wake();
}

void HttpCancel::setWaker(std::function<void()> wake) {
    const std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
}

HttpClient::HttpClient(HttpOptions options) : m_options(options) {}

void HttpClient::prepare() {
    CurlApi::instance();
}

HttpResult HttpClient::get(const QByteArray& url) const {
    if (!CurlApi::instance()) {
        HttpResult result;
        result.outcome = HttpOutcome::NotInstalled;
        result.detail = CurlApi::loadError();
        logOutcome(url, result, {});
        return result;
    }
    const QByteArray target = withoutFragment(url);
    if (QString problem = urlProblem(target); !problem.isEmpty()) {
        HttpResult result;
        result.outcome = HttpOutcome::InvalidUrl;
        result.detail = std::move(problem);
        logOutcome(target, result, {});
        return result;
    }
    return perform(target, m_options);
}

} // namespace pelomir
