#include "features/DownloadHandler.h"

#include "features/AvatarRequest.h"
#include "features/ControlNames.h"
#include "features/Messages.h"
#include "platform/PropertyIds.h"
#include "platform/RunTime.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>

namespace pelomir {

DownloadHandler::DownloadHandler(RunTime& runTime, HttpOptions options) : m_runTime(runTime) {
    setOptions(options);
}

DownloadHandler::~DownloadHandler() {
    // A transfer still under way is aborted; its result is never shown.
    m_cancel->store(true);
    if (m_worker.joinable()) {
        m_worker.join();
    }
    setBusy(false);
}

void DownloadHandler::setOptions(const HttpOptions& options) {
    m_options = options;
    m_options.cancel = m_cancel;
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
    // The destructor joins the worker, so this outlives it; the result comes
    // back through the event loop, which drops it if the handler is gone by then.
    m_worker = std::thread([this, client = HttpClient(m_options), url] {
        HttpResult result = client.get(url);
        QMetaObject::invokeMethod(this, [this, result = std::move(result)] { finish(result); });
    });
}

void DownloadHandler::finish(const HttpResult& result) {
    setBusy(false);
    if (result.outcome == HttpOutcome::Cancelled) {
        return;
    }
    QString problem = messages::downloadFailed(result);
    if (problem.isEmpty()) {
        auto* box = m_runTime.control<SkinPicture>(names::AvatarBox);
        const DecodedPicture::Status status = box->loadPicture(result.body);
        if (status != DecodedPicture::Status::Ok) {
            problem = messages::downloadNotShown(status);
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
        button->setText(QStringLiteral("正在获取头像…"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    } else {
        button->setText(m_caption);
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
    }
}

bool DownloadHandler::eventFilter(QObject* watched, QEvent* event) {
    // While busy, input to the window is dropped; painting goes on.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->window() == m_runTime.window();
    default:
        return false;
    }
}

} // namespace pelomir
