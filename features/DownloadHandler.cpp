#include "features/DownloadHandler.h"

#include "features/AvatarRequest.h"
#include "features/Messages.h"
#include "platform/ui/Prompts.h"

#include <QCoreApplication>

namespace pelomir {

DownloadHandler::DownloadHandler(Prompts& prompts, HttpOptions options)
    : m_prompts(prompts), m_options(std::move(options)) {
    // The program's end aborts a transfer under way, so that nothing waits for it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_cancel->cancel(); });
}

DownloadHandler::~DownloadHandler() {
    // A transfer still under way is aborted; it ends at once and its result is never shown.
    m_cancel->cancel();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void DownloadHandler::setOptions(const HttpOptions& options) {
    m_options = options;
}

void DownloadHandler::cancel() {
    if (!m_busy) {
        return;
    }
    m_cancel->cancel();
    ++m_generation;
    setBusy(false);
    Q_EMIT cancelled();
    Q_EMIT finished();
}

void DownloadHandler::download(const QString& typedNumber) {
    if (m_busy) {
        return;
    }
    const std::optional<QString> number = avatar::qqNumber(typedNumber);
    if (!number) {
        m_prompts.message(messages::invalidNumber(), mb::IconWarning,
                          messages::DownloadFailedTitle);
        Q_EMIT finished();
        return;
    }
    start(*number);
}

void DownloadHandler::prepare() {
    if (m_prepared || m_busy || m_worker.joinable()) {
        return;
    }
    m_prepared = true;
    m_worker = std::thread([] { HttpClient::prepare(); });
}

void DownloadHandler::start(const QString& number) {
    const QByteArray url = avatar::avatarUrl(number);
    setBusy(true);
    if (m_worker.joinable()) {
        m_worker.join(); // the previous transfer has ended; a preparation may still run
    }
    m_cancel = std::make_shared<HttpCancel>();
    HttpOptions options = m_options;
    options.cancel = m_cancel;
    const unsigned generation = ++m_generation;
    // The destructor joins the worker, so this outlives it; the result comes
    // back through the event loop, which drops it if the handler is gone by then.
    // The picture is decoded here too: a server's picture may take seconds to decode.
    m_worker = std::thread(
        [this, client = HttpClient(options), url, number, generation, cancel = m_cancel] {
            HttpResult result = client.get(url);
            HeldDecode decoded;
            if (result.outcome == HttpOutcome::Ok && !cancel->cancelled()) {
                decoded = holdPicture(result.body, number);
            }
            QMetaObject::invokeMethod(
                this, [this, generation, result = std::move(result), decoded = std::move(decoded)] {
                    finish(generation, result, decoded);
                });
        });
}

void DownloadHandler::finish(unsigned generation, const HttpResult& result,
                             const HeldDecode& decoded) {
    if (generation != m_generation) {
        return; // cancelled, and ended, already
    }
    setBusy(false);
    QString problem = messages::downloadFailed(result);
    if (problem.isEmpty() && result.outcome == HttpOutcome::Ok) {
        if (decoded.ok()) {
            Q_EMIT arrived(decoded.picture);
        } else {
            problem = avatar::isWebPage(result.body, result.contentType)
                          ? messages::WebPageInstead
                          : messages::downloadNotShown(decoded.status);
        }
    }
    if (!problem.isEmpty()) {
        m_prompts.message(problem, mb::IconWarning, messages::DownloadFailedTitle);
    }
    Q_EMIT finished();
}

void DownloadHandler::setBusy(bool busy) {
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

} // namespace pelomir
