#pragma once

#include "features/InputHold.h"
#include "platform/http/HttpClient.h"

#include <QObject>
#include <memory>
#include <thread>

namespace pelomir {

class RunTime;
struct ShownPicture;

// Fetches the avatar of the typed QQ number into the avatar box. The HTTP
// read runs on a worker thread so the window keeps painting; meanwhile the
// window shows that it is busy and holds back input but for Esc, which
// cancels the download, and the close button. Any failure or cancel leaves
// the avatar box as it was; a failure says why.
class DownloadHandler : public QObject {
    Q_OBJECT
public:
    explicit DownloadHandler(RunTime& runTime, HttpOptions options = {});
    ~DownloadHandler() override;

    void download();
    // Ends the download under way at once; the avatar box stays as it was.
    void cancel();
    // Loads the HTTP library on the worker ahead of the first download; meant for the
    // moment the user starts typing a number. Later calls do nothing.
    void prepare();
    bool busy() const { return m_busy; }
    void setOptions(const HttpOptions& options);

Q_SIGNALS:
    // The download ended and its outcome was shown, or it was cancelled.
    void finished();
    void cancelled();

private:
    void start(const QByteArray& url);
    void finish(unsigned generation, const HttpResult& result, const ShownPicture& shown);
    void setBusy(bool busy);

    RunTime& m_runTime;
    HttpOptions m_options;
    InputHold m_hold;
    std::shared_ptr<HttpCancel> m_cancel = std::make_shared<HttpCancel>();
    std::thread m_worker;
    unsigned m_generation = 0; // of the download under way; a late result of another is dropped
    bool m_busy = false;
    bool m_prepared = false;
    QString m_caption;
};

} // namespace pelomir
