#include "features/DownloadHandler.h"

#include "features/AvatarRequest.h"
#include "features/ControlNames.h"
#include "features/Messages.h"
#include "platform/os/PropertyIds.h"
#include "platform/os/RunTime.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>

namespace pelomir {

DownloadHandler::DownloadHandler(RunTime& runTime, HttpOptions options)
    : m_runTime(runTime), m_options(std::move(options)), m_hold(runTime) {
    // The program's end aborts a transfer under way, so that nothing waits for it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_cancel->cancel(); });
}

DownloadHandler::~DownloadHandler() {
    // A transfer still under way is aborted; it ends at once and its result is never shown.
    m_cancel->cancel();
    if (m_worker.joinable()) {
        m_worker.join();
    }
    setBusy(false);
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

void DownloadHandler::download() {
    if (m_busy) {
        return;
    }
    const QString typed = m_runTime.readProperty(names::NumberBox, prop::EditText).toString();
    const std::optional<QString> number = avatar::qqNumber(typed);
    if (!number) {
        m_runTime.messageBox(messages::invalidNumber(), mb::IconWarning,
                             messages::DownloadFailedTitle);
        Q_EMIT finished();
        return;
    }
    start(avatar::avatarUrl(*number));
}

void DownloadHandler::prepare() {
    if (m_prepared || m_busy || m_worker.joinable()) {
        return;
    }
    m_prepared = true;
    m_worker = std::thread([] { HttpClient::prepare(); });
}

void DownloadHandler::start(const QByteArray& url) {
    setBusy(true);
    if (m_worker.joinable()) {
        m_worker.join(); // the previous transfer has ended; a preparation may still run
    }
    m_cancel = std::make_shared<HttpCancel>();
    HttpOptions options = m_options;
    options.cancel = m_cancel;
    const unsigned generation = ++m_generation;
    const SkinPicture::BoxDecode decode =
        m_runTime.control<SkinPicture>(names::AvatarBox)->boxDecode();
    // The destructor joins the worker, so this outlives it; the result comes
    // back through the event loop, which drops it if the handler is gone by then.
    // The picture is decoded here too: a server's picture may take seconds to decode.
    m_worker = std::thread(
        [this, client = HttpClient(options), url, generation, decode, cancel = m_cancel] {
            HttpResult result = client.get(url);
            ShownPicture shown;
            if (result.outcome == HttpOutcome::Ok && !cancel->cancelled()) {
                shown = decode.decode(result.body);
            }
            QMetaObject::invokeMethod(
                this, [this, generation, result = std::move(result), shown = std::move(shown)] {
                    finish(generation, result, shown);
                });
        });
}

void DownloadHandler::finish(unsigned generation, const HttpResult& result,
                             const ShownPicture& shown) {
    if (generation != m_generation) {
        return; // cancelled, and ended, already
    }
    setBusy(false);
    QString problem = messages::downloadFailed(result);
    if (problem.isEmpty() && result.outcome == HttpOutcome::Ok) {
        auto* box = m_runTime.control<SkinPicture>(names::AvatarBox);
        const DecodedPicture::Status status = box->showDecoded(shown);
        if (status != DecodedPicture::Status::Ok) {
            problem = avatar::isWebPage(result.body, result.contentType)
                          ? messages::WebPageInstead
                          : messages::downloadNotShown(status);
        }
    }
    if (!problem.isEmpty()) {
        m_runTime.messageBox(problem, mb::IconWarning, messages::DownloadFailedTitle);
    }
    Q_EMIT finished();
}

void DownloadHandler::setBusy(bool busy) {
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    auto* button = m_runTime.control<SkinButton>(names::DownloadButton);
    if (busy) {
        m_caption = button->text();
        button->setText(messages::DownloadBusyCaption);
        m_hold.begin([this] { cancel(); }); // Esc cancels; 关闭 still works
    } else {
        button->setText(m_caption);
        m_hold.end();
    }
}

} // namespace pelomir
