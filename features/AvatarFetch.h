#pragma once

#include "features/AvatarRequest.h"
#include "features/HeldPicture.h"
#include "platform/http/HttpClient.h"

#include <QDateTime>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace pelomir {

// Shared by the transfers of one batch: after the server asks them to slow down (429 or 503),
// none starts until the pause it asked for (Retry-After, capped) is over. A cancel ends every
// wait and every transfer under way at once.
class FetchThrottle {
public:
    static constexpr int kDefaultCapMs = 30'000;
    // Without Retry-After, the first pause; each further try doubles it.
    static constexpr int kFirstPauseMs = 1'000;

    explicit FetchThrottle(int capMs = kDefaultCapMs) : m_capMs(capMs) {}

    // Blocks until a transfer may start; false once cancelled.
    bool waitTurn();
    // The server answered 429 or 503 to the attempt-th try (from 0).
    void slowDown(const QByteArray& retryAfter, int attempt);
    void cancel();
    bool cancelled() const;
    // A cancel for one transfer, cancelled with the throttle.
    std::shared_ptr<HttpCancel> transferCancel();

    // Retry-After (seconds, or an HTTP date) in milliseconds from now; -1 when unreadable.
    static qint64 retryAfterMs(const QByteArray& value, const QDateTime& now);

private:
    using Clock = std::chrono::steady_clock;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Clock::time_point m_notBefore = Clock::now();
    bool m_cancelled = false;
    int m_capMs;
    std::vector<std::weak_ptr<HttpCancel>> m_transfers;
};

// A QQ number's avatar as a batch takes it: the picture, or why there is none.
struct FetchedAvatar {
    PictureRef picture;
    QString problem;    // for the user; empty when cancelled
    bool small = false; // the large picture failed and the download-sized one came
    // How the last transfer ended, and its status: Ok when the failure came after it.
    HttpOutcome outcome = HttpOutcome::Ok;
    int status = 0;
};

// Fetches and decodes a QQ number's largest avatar (kLargestSide pixels), or, when that fails,
// the download-sized one; a 429 or 503 answer is tried again after the pause it asks for, a
// few times. Blocks; for a worker thread.
FetchedAvatar fetchLargestAvatar(const QString& number, const HttpOptions& options,
                                 FetchThrottle& throttle, const QByteArray& host = avatar::kHost);

} // namespace pelomir
