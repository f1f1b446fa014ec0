#pragma once

#include "features/HeldPicture.h"
#include "platform/http/HttpClient.h"

#include <QObject>
#include <functional>
#include <memory>

namespace pelomir {

class Prompts;
class ResultCourier;

// What fetching an avatar brought: the picture, or why there is none; neither when the fetch
// was cancelled.
struct AvatarFetched {
    PictureRef picture;
    QString problem; // for the user
};

// Fetches the avatar of a typed QQ number. The HTTP read and the decode run on a worker
// thread so the window keeps painting; meanwhile the window shows that it is busy
// (busyChanged) and holds back input but for Esc, which cancels the download, and the close
// button. The picture comes as arrived(); any failure or cancel leaves the user's pictures as
// they were, and a failure says why.
class DownloadHandler : public QObject {
    Q_OBJECT
public:
    explicit DownloadHandler(Prompts& prompts, HttpOptions options = {});
    ~DownloadHandler() override;

    using FetchDone = std::function<void(const AvatarFetched&)>;

    void download(const QString& typedNumber);
    // Fetches a QQ number's avatar at side pixels as download() does (the same worker, options,
    // busy state and cancel), but hands the outcome to done, on this thread, instead of
    // showing it; done is called once, on a cancel too. False, and nothing done, while busy.
    bool fetch(const QString& number, int side, FetchDone done);
    // Fetches a picture at a web address (a browser's drop) the same way; false while busy.
    bool fetchAddress(const QByteArray& url, FetchDone done);
    // Ends the download under way at once; the avatar stays as it was.
    void cancel();
    // Loads the HTTP library on the worker ahead of the first download; meant for the
    // moment the user starts typing a number. Later calls do nothing.
    void prepare();
    bool busy() const { return m_busy; }
    void setOptions(const HttpOptions& options);

Q_SIGNALS:
    void busyChanged(bool busy);
    void arrived(PictureRef picture);
    // The download ended: its outcome shown (or, for fetch(), handed to done), or cancelled.
    void finished();
    void cancelled();

private:
    // number: the QQ number the picture is the avatar of, empty for none.
    void start(const QByteArray& url, const QString& number, FetchDone done);
    void finish(unsigned generation, const HttpResult& result, const HeldDecode& decoded);
    void setBusy(bool busy);

    Prompts& m_prompts;
    HttpOptions m_options;
    std::shared_ptr<HttpCancel> m_cancel = std::make_shared<HttpCancel>();
    std::shared_ptr<ResultCourier> m_courier;
    FetchDone m_done;          // of the fetch under way
    unsigned m_generation = 0; // of the download under way; a late result of another is dropped
    bool m_busy = false;
    bool m_prepared = false;
};

} // namespace pelomir
