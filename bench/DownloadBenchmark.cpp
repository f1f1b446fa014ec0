// A download as the user starts it: click on the button, the avatar host reached through a
// loopback proxy, until the new avatar has been painted.
#include "bench/BenchWindow.h"
#include "bench/Samples.h"
#include "features/ControlNames.h"
#include "features/DownloadHandler.h"
#include "platform/skin/SkinWindow.h"
#include "support/LoopbackHttpServer.h"

#include <QFile>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>

namespace pelomir::bench {

namespace {

using Clock = std::chrono::steady_clock;
using Server = LoopbackHttpServer;

constexpr int kTimeoutMs = 10'000;
const QPoint kDownloadButton(228, 140);

QByteArray avatarBytes() {
    QFile file(benchDataFile(QStringLiteral("avatar100k.jpg")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One click; the seconds until the avatar box painted what arrived, or a negative number.
double clickToPixels(BenchWindow& w, PaintWaiter& painted) {
    const Clock::time_point t0 = Clock::now();
    QTest::mouseClick(w.handle(), Qt::LeftButton, {}, kDownloadButton);
    if (!painted.wait(kTimeoutMs)) {
        return -1;
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One click an iteration, each timed until its avatar was painted.
void clickRepeatedly(benchmark::State& state, BenchWindow& w, PaintWaiter& painted,
                     Samples& samples) {
    for (auto _ : state) {
        const double s = clickToPixels(w, painted);
        if (s < 0) {
            state.SkipWithError("the avatar was not shown");
            return;
        }
        state.SetIterationTime(s);
        samples.add(s * 1000);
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
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(server.port()));
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    BenchWindow w;
    if (!w.ready()) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    // Typed as a user does, which loads libcurl meanwhile; a user takes longer than this
    // pause to reach the button.
    QTest::keyClicks(w.widget(names::NumberBox), QStringLiteral("10001"));
    QTest::qWait(300);
    PaintWaiter painted(w.widget(names::AvatarBox));
    QObject::connect(&w.main().downloadHandler(), &DownloadHandler::finished, &painted,
                     [&painted] { painted.arm(); });
    // The first click of a process is reported on its own.
    const double first = clickToPixels(w, painted);
    Samples samples;
    if (first < 0) {
        state.SkipWithError("the avatar was not shown");
    } else {
        clickRepeatedly(state, w, painted, samples);
    }
    qunsetenv("http_proxy");
    samples.report(state);
    state.counters["first_ms"] = first * 1000;
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(download)
    ->Name("download/click_to_pixels")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
