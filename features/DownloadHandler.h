#pragma once

#include "platform/HttpClient.h"

#include <QObject>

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
    bool busy() const { return m_busy; }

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
    HttpClient m_client;
    bool m_busy = false;
    QString m_caption;
};

} // namespace pelomir
