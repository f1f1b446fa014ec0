#pragma once

#include "support/LoopbackHttpServer.h"
#include "support/TestPictures.h"

#include <QColor>
#include <QElapsedTimer>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace pelomir::test {

// The avatar host on loopback (reached as a proxy): each number's avatar is a square of its own
// colour, as large as the spec asked for. Numbers starting with 404 or 500 get that status; one
// starting with 429 gets a 429 with Retry-After first; one starting with 640 has no large
// avatar (404 for spec=640). Each answer comes after delayMs, and the most answers prepared at
// once is counted.
class AvatarServer {
public:
    struct Arrival {
        QString number;
        int side = 0;
        qint64 atMs = 0;
        int status = 200;
    };

    explicit AvatarServer(int delayMs = 0, QByteArray retryAfter = "1")
        : m_delayMs(delayMs), m_retryAfter(std::move(retryAfter)) {
        m_clock.start();
        m_server.setHandler([this](const LoopbackHttpServer::Request& r) { return answer(r); });
    }

    QByteArray proxy() const { return m_server.url({}); }
    int mostAtOnce() const { return m_most; }
    QList<Arrival> arrivals() const {
        const std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    // Hold every answer for a number starting with this until the client leaves.
    void hangFor(const QString& prefix) { m_hang = prefix; }

    static QColor colourOf(const QString& number) {
        const uint hash = qHash(number);
        return QColor::fromRgb(40 + hash % 180, 40 + (hash / 180) % 180, 40 + (hash / 32400) % 180);
    }

private:
    LoopbackHttpServer::Reply answer(const LoopbackHttpServer::Request& request) {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
        const QString number = query.queryItemValue(QStringLiteral("dst_uin"));
        const int side = query.queryItemValue(QStringLiteral("spec")).toInt();
        const int now = ++m_atOnce;
        for (int most = m_most; now > most && !m_most.compare_exchange_weak(most, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        --m_atOnce;
        int status = 200;
        if (number.startsWith(QLatin1String("404")) || number.startsWith(QLatin1String("500"))) {
            status = number.left(3).toInt();
        } else if (number.startsWith(QLatin1String("640")) && side == 640) {
            status = 404;
        } else if (number.startsWith(QLatin1String("429")) && firstTime(number)) {
            status = 429;
        }
        note({number, side, m_clock.elapsed(), status});
        if (!m_hang.isEmpty() && number.startsWith(m_hang)) {
            return LoopbackHttpServer::Reply::neverAnswer();
        }
        if (status == 429) {
            return LoopbackHttpServer::Reply::http(429, "slow down",
                                                   "Retry-After: " + m_retryAfter + "\r\n");
        }
        if (status != 200) {
            return LoopbackHttpServer::Reply::http(status, "no");
        }
        return LoopbackHttpServer::Reply::http(
            200, encoded(filled({side, side}, colourOf(number)), "PNG"),
            "Content-Type: image/png\r\n");
    }
    bool firstTime(const QString& number) {
        const std::lock_guard lock(m_mutex);
        for (const Arrival& a : m_arrivals) {
            if (a.number == number) {
                return false;
            }
        }
        return true;
    }
    void note(const Arrival& arrival) {
        const std::lock_guard lock(m_mutex);
        m_arrivals << arrival;
    }

    int m_delayMs;
    QByteArray m_retryAfter;
    QString m_hang;
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    QList<Arrival> m_arrivals;
    std::atomic<int> m_atOnce = 0;
    std::atomic<int> m_most = 0;
    LoopbackHttpServer m_server; // last: it goes first, before what its handler uses
};

} // namespace pelomir::test
