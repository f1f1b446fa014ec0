/*
 * Downloads one avatar, first large and then in the smaller size, with the pace shared between the
 * workers of a batch. fetchSide() waits for its turn, transfers, and on a 429 or 503 reports to
 * the throttle, which holds back every transfer that has yet to start. The throttle's pause and
 * its cancel flag are shared under one mutex. A cancel wakes the waiting workers, reaches the
 * transfers under way, and comes back from fetchLargestAvatar() as an empty result without a
 * problem text.
 */
#include "features/AvatarFetch.h"

#include "features/Messages.h"

#include <algorithm>

namespace pelomir {

namespace {

// Tries of one picture while the server keeps asking to slow down.
constexpr int kThrottledTries = 5;

bool asksToSlowDown(const HttpResult& result) {
    return result.outcome == HttpOutcome::ErrorStatus &&
           (result.status == 429 || result.status == 503);
}

// decoded is filled only after a transfer that ended well and was not cancelled.
struct Attempt {
    HttpResult result;
    HeldDecode decoded;
    bool cancelled = false;
};

Attempt fetchSide(const QString& number, int side, HttpOptions options, FetchThrottle& throttle,
                  const QByteArray& host) {
    Attempt attempt;
    for (int tries = 0; tries < kThrottledTries; ++tries) {
        if (!throttle.waitTurn()) {
            attempt.cancelled = true;
            return attempt;
        }
        // Each try gets a cancel of its own. If the throttle was cancelled since waitTurn(), this
        // one comes back already cancelled.
        options.cancel = throttle.transferCancel();
        attempt.result = HttpClient(options).get(avatar::avatarUrl(number, host, side));
        if (!asksToSlowDown(attempt.result)) {
            break;
        }
        // Called after the last try as well: this picture gives up, but the others still keep the
        // pause.
        throttle.slowDown(attempt.result.retryAfter, tries);
    }
    // Asked again, since a cancel during the transfer would otherwise look like a failed download.
    attempt.cancelled = throttle.cancelled();
    if (attempt.result.outcome == HttpOutcome::Ok && !attempt.cancelled) {
        attempt.decoded = holdPicture(attempt.result.body, number);
    }
    return attempt;
}

QString problemOf(const Attempt& attempt) {
    QString problem = messages::downloadFailed(attempt.result);
    // The transfer went through but the body is no picture; a web page sent in its place gets its
    // own message.
    if (problem.isEmpty() && attempt.result.outcome == HttpOutcome::Ok && !attempt.decoded.ok()) {
        problem = avatar::isWebPage(attempt.result.body, attempt.result.contentType)
                      ? messages::WebPageInstead
                      : messages::downloadNotShown(attempt.decoded.status);
    }
    return problem;
}

} // namespace

bool FetchThrottle::waitTurn() {
    std::unique_lock lock(m_mutex);
    // Checked again after each wake, because another transfer may have moved m_notBefore later in
    // the meantime.
    while (!m_cancelled && Clock::now() < m_notBefore) {
        m_wake.wait_until(lock, m_notBefore);
    }
    return !m_cancelled;
}

void FetchThrottle::slowDown(const QByteArray& retryAfter, int attempt) {
    qint64 pause = retryAfterMs(retryAfter, QDateTime::currentDateTimeUtc());
    if (pause < 0) {
        // Without a readable Retry-After the pauses are 1, 2, 4, 8 and 16 seconds for tries 0 to
        // 4. The clamp keeps the shift in range for any attempt.
        pause = qint64(kFirstPauseMs) << std::clamp(attempt, 0, 10);
    }
    // The cap holds for the server's wish too: 120 seconds become 30 with the default cap. A
    // steady clock keeps the pause right when the system time is changed.
    const auto until = Clock::now() + std::chrono::milliseconds(std::min<qint64>(pause, m_capMs));
    const std::lock_guard lock(m_mutex);
    // A shorter pause never cuts a longer one that is already set.
    m_notBefore = std::max(m_notBefore, until);
}

void FetchThrottle::cancel() {
    std::vector<std::weak_ptr<HttpCancel>> transfers;
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
        // The list is taken out under the lock and worked through after it, so woken workers need
        // not wait for the transfers to be cancelled.
        transfers.swap(m_transfers);
    }
    m_wake.notify_all();
    for (const std::weak_ptr<HttpCancel>& weak : transfers) {
        if (const std::shared_ptr<HttpCancel> transfer = weak.lock()) {
            transfer->cancel();
        }
    }
}

bool FetchThrottle::cancelled() const {
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

// The throttle keeps only a weak pointer, so the caller must hold the returned one for cancel() to
// reach its transfer. The flag is tested and the entry added under one lock: a cancel either finds
// the transfer in the list or is seen here.
std::shared_ptr<HttpCancel> FetchThrottle::transferCancel() {
    auto transfer = std::make_shared<HttpCancel>();
    const std::lock_guard lock(m_mutex);
    if (m_cancelled) {
        transfer->cancel();
        return transfer;
    }
    std::erase_if(m_transfers,
                  [](const std::weak_ptr<HttpCancel>& weak) { return weak.expired(); });
    m_transfers.push_back(transfer);
    return transfer;
}

qint64 FetchThrottle::retryAfterMs(const QByteArray& value, const QDateTime& now) {
    const QByteArray text = value.trimmed();
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    if (number) {
        // A negative number counts as unreadable, and slowDown() then uses its own pause.
        return seconds >= 0 ? seconds * 1000 : -1;
    }
    // An HTTP date names its zone GMT, which RFC 2822 spells as an offset.
    QString date = QString::fromLatin1(text);
    if (date.endsWith(QLatin1String(" GMT"))) {
        // Only the three letters go and the space stays: "08:00:10 GMT" becomes "08:00:10 +0000".
        date.chop(3);
        date += QLatin1String("+0000");
    }
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    // A date already past gives 0, so the next try need not wait.
    return at.isValid() ? std::max<qint64>(0, now.msecsTo(at)) : -1;
}

FetchedAvatar fetchLargestAvatar(const QString& number, const HttpOptions& options,
                                 FetchThrottle& throttle, const QByteArray& host) {
    const Attempt large = fetchSide(number, avatar::kLargestSide, options, throttle, host);
    if (large.cancelled) {
        return {};
    }
    if (large.decoded.ok()) {
        return {large.decoded.picture, {}, false, HttpOutcome::Ok, large.result.status};
    }
    // Follows any failure of the large one, in transfer or in decoding, with a fresh count of
    // tries.
    const Attempt small = fetchSide(number, avatar::kDownloadSide, options, throttle, host);
    if (small.cancelled) {
        return {};
    }
    if (small.decoded.ok()) {
        return {small.decoded.picture, {}, true, HttpOutcome::Ok, small.result.status};
    }
    // Only the second attempt's failure is told; the first one's is dropped.
    return {nullptr, problemOf(small), false, small.result.outcome, small.result.status};
}

} // namespace pelomir
