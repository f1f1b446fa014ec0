#include "features/DownloadHandler.h"

#include "features/AvatarRequest.h"
#include "features/BackgroundWork.h"
#include "features/Messages.h"
#include "platform/ui/Prompts.h"

#include <QCoreApplication>
#include <utility>

namespace pelomir {

DownloadHandler::DownloadHandler(Prompts& prompts, HttpOptions options)
    : m_prompts(prompts), m_options(std::move(options)), m_courier(ResultCourier::to(this)) {
    // The program's end aborts a transfer under way, so that nothing waits for it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_cancel->cancel(); });
}

DownloadHandler::~DownloadHandler() {
    // A transfer still under way is aborted and its result never shown; a decode still under
    // way ends on its own, unwaited for.
    m_cancel->cancel();
    m_courier->forget();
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
    if (FetchDone done = std::exchange(m_done, {})) {
        done({});
    }
    Q_EMIT cancelled();
    Q_EMIT finished();
}

void DownloadHandler::download(const QString& typedNumber) {
    if (m_busy) {
        return;
    }
    const std::optional<QString> number = avatar::qqNumber(typedNumber);
    if (!number) {
        m_prompts.message(messages::invalidNumber(), MessageKind::Refusal,
                          messages::DownloadFailedTitle);
        Q_EMIT finished();
        return;
    }
    start(avatar::avatarUrl(*number, avatar::kHost, avatar::kDownloadSide), *number,
          [this](const AvatarFetched& fetched) {
              if (fetched.picture) {
                  Q_EMIT arrived(fetched.picture);
              } else if (!fetched.problem.isEmpty()) {
                  m_prompts.message(fetched.problem, MessageKind::Failure,
                                    messages::DownloadFailedTitle);
              }
          });
}

bool DownloadHandler::fetch(const QString& number, int side, FetchDone done) {
    if (m_busy) {
        return false;
    }
    start(avatar::avatarUrl(number, avatar::kHost, side), number, std::move(done));
    return true;
}

bool DownloadHandler::fetchAddress(const QByteArray& url, FetchDone done) {
    if (m_busy) {
        return false;
    }
    start(url, {}, std::move(done));
    return true;
}

void DownloadHandler::prepare() {
    if (m_prepared || m_busy) {
        return;
    }
    m_prepared = true;
    runInBackground([] { HttpClient::prepare(); });
}

void DownloadHandler::start(const QByteArray& url, const QString& number, FetchDone done) {
    m_done = std::move(done);
    setBusy(true);
    m_cancel = std::make_shared<HttpCancel>();
    HttpOptions options = m_options;
    options.cancel = m_cancel;
    const unsigned generation = ++m_generation;
    // The worker is never waited for: the courier delivers only while this handler is there,
    // and finish() drops the result of a download cancelled or replaced meanwhile. The picture
    // is decoded here too: a server's picture may take seconds to decode.
    runInBackground([this, courier = m_courier, client = HttpClient(options), url, number,
                     generation, cancel = m_cancel] {
        HttpResult result = client.get(url);
        HeldDecode decoded;
        if (result.outcome == HttpOutcome::Ok && !cancel->cancelled()) {
            decoded = holdPicture(result.body, number);
        }
        courier->deliver([this, generation, result = std::move(result),
                          decoded = std::move(decoded)] { finish(generation, result, decoded); });
    });
}

namespace {

QString problemOf(const HttpResult& result, const HeldDecode& decoded) {
    QString problem = messages::downloadFailed(result);
    if (problem.isEmpty() && result.outcome == HttpOutcome::Ok && !decoded.ok()) {
        problem = avatar::isWebPage(result.body, result.contentType)
                      ? messages::WebPageInstead
                      : messages::downloadNotShown(decoded.status);
    }
    return problem;
}

} // namespace

void DownloadHandler::finish(unsigned generation, const HttpResult& result,
                             const HeldDecode& decoded) {
    if (generation != m_generation) {
        return; // cancelled, and ended, already
    }
    setBusy(false);
    const bool ok = result.outcome == HttpOutcome::Ok && decoded.ok();
    const AvatarFetched fetched{ok ? decoded.picture : nullptr, problemOf(result, decoded)};
    if (FetchDone done = std::exchange(m_done, {})) {
        done(fetched);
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
