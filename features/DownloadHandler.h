#pragma once

#include "platform/HttpClient.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

namespace pelomir {

class RunTime;

// Fetches the avatar of the typed QQ number into the avatar box. The HTTP
// read runs on a worker thread so the window keeps painting; meanwhile the
// window shows that it is busy and ignores input. Any failure leaves the
// avatar box as it was and says why.
class DownloadHandler : public QObject {
    Q_OBJECT
public:
    explicit DownloadHandler(RunTime& runTime, HttpOptions options = {});
    ~DownloadHandler() override;

    void download();
    // Loads the HTTP library on the worker ahead of the first download; meant for the
    // moment the user starts typing a number. Later calls do nothing.
    void prepare();
    bool busy() const { return m_busy; }
    void setOptions(const HttpOptions& options);

Q_SIGNALS:
    // The download ended and its outcome was shown.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start(const QByteArray& url);
    void finish(const HttpResult& result);
    void setBusy(bool busy);

    RunTime& m_runTime;
    HttpOptions m_options;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::thread m_worker;
    bool m_busy = false;
    bool m_prepared = false;
    QString m_caption;
};

} // namespace pelomir
