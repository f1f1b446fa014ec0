// A download as the user starts it: Enter in the number box, the avatar host reached through
// a loopback proxy, until the new avatar has been painted; alternating, iteration by
// iteration, with its anchor: one libcurl transfer of the same URL through the same proxy, in
// process, from a new easy handle to the last byte in memory.
#include "bench/BenchWindow.h"
#include "bench/Samples.h"
#include "features/DownloadHandler.h"
#include "platform/http/HttpClient.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/LoopbackHttpServer.h"

#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <thread>

namespace pelomir::bench {

namespace {

using Clock = std::chrono::steady_clock;
using Server = LoopbackHttpServer;

constexpr int kTimeoutMs = 10'000;
const char* const kAvatarUrl = "http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=10001&src_uin=zelvor."
                               "example&fid=blog&spec=100";

QByteArray avatarBytes() {
    QFile file(benchDataFile(QStringLiteral("avatar100k.jpg")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

size_t collect(char* data, size_t size, size_t count, void* sink) {
    static_cast<QByteArray*>(sink)->append(data, qsizetype(size * count));
    return size * count;
}

// The anchor: seconds of one transfer through the proxy, or a negative number.
double curlTransfer(const QByteArray& proxy, qsizetype expected) {
    const Clock::time_point t0 = Clock::now();
    CURL* curl = curl_easy_init();
    QByteArray body;
    curl_easy_setopt(curl, CURLOPT_URL, kAvatarUrl);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return code == CURLE_OK && body.size() == expected ? s : -1;
}

// Enter in the number box; the seconds until the avatar box painted what arrived, or a
// negative number.
double enterToPixels(BenchWindow& w, PaintWaiter& painted, Samples* shown = nullptr) {
    const Clock::time_point t0 = Clock::now();
    const QMetaObject::Connection noted =
        QObject::connect(&w.main().download(), &DownloadHandler::finished, &painted, [t0, shown] {
            if (shown) {
                shown->add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        });
    QTest::keyClick(w.handle(), Qt::Key_Return);
    const bool ok = painted.wait(kTimeoutMs);
    QObject::disconnect(noted);
    return ok ? std::chrono::duration<double>(Clock::now() - t0).count() : -1;
}

struct Figures {
    Samples window;
    Samples anchor;
    Samples shown;   // until the handler had shown the picture, before its paint
    Samples client;  // the program's HTTP client on this thread, no worker
    Samples decode;  // the body decoded and scaled to the avatar box
    Samples handOff; // a new thread started, and its word back run by this thread's loop
};

bool handOff() {
    QEventLoop loop;
    std::thread worker(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    loop.exec();
    worker.join();
    return true;
}

double msOf(const std::function<bool()>& step) {
    const Clock::time_point t0 = Clock::now();
    const bool ok = step();
    return ok ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count() : -1;
}

// Where Enter-to-pixels goes beyond the anchor: the client itself, and the decode.
bool breakDown(const QByteArray& body, Figures& figures) {
    const double client = msOf([&] { return HttpClient().get(kAvatarUrl).body == body; });
    const double decode = msOf([&] {
        const HeldDecode held = holdPicture(body);
        return held.ok() &&
               !held.picture->scaled(held.picture->image().rect(), QSize(150, 150), 1).isNull();
    });
    figures.handOff.add(msOf(handOff));
    figures.client.add(client);
    figures.decode.add(decode);
    return client >= 0 && decode >= 0;
}

void alternate(benchmark::State& state, BenchWindow& w, PaintWaiter& painted,
               const QByteArray& proxy, const QByteArray& body, Figures& figures) {
    for (auto _ : state) {
        const double a = curlTransfer(proxy, body.size());
        const double s = enterToPixels(w, painted, &figures.shown);
        if (s < 0 || a < 0 || !breakDown(body, figures)) {
            state.SkipWithError("the avatar was not shown, or the anchor's transfer failed");
            return;
        }
        state.SetIterationTime(s);
        figures.window.add(s * 1000);
        figures.anchor.add(a * 1000);
    }
}

void download(benchmark::State& state) {
    const QByteArray body = avatarBytes();
    if (body.isEmpty()) {
        state.SkipWithError("no avatar100k.jpg under PELOMIR_BENCH_DATA");
        return;
    }
    Server server([body](const Server::Request&) {
        return Server::Reply::http(200, body, "Content-Type: image/jpeg\r\n");
    });
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(server.port());
    qputenv("http_proxy", proxy);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    BenchWindow w;
    if (!w.ready()) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    // Typed as a user does, which loads libcurl meanwhile; a user takes longer than this
    // pause to press Enter.
    w.controls().number->setFocus();
    QTest::keyClicks(w.controls().number, QStringLiteral("10001"));
    QTest::qWait(300);
    PaintWaiter painted(w.controls().avatar);
    QObject::connect(&w.main().download(), &DownloadHandler::finished, &painted,
                     [&painted] { painted.arm(); });
    // The first download of a process is reported on its own.
    const double first = enterToPixels(w, painted);
    Figures figures;
    if (first < 0) {
        state.SkipWithError("the avatar was not shown");
    } else {
        alternate(state, w, painted, proxy, body, figures);
    }
    qunsetenv("http_proxy");
    figures.window.report(state);
    figures.anchor.report(state, "anchor_");
    figures.shown.report(state, "shown_");
    figures.client.report(state, "client_");
    figures.decode.report(state, "decode_");
    figures.handOff.report(state, "handoff_");
    state.counters["first_ms"] = first * 1000;
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(download)
    ->Name("download/enter_to_pixels")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
