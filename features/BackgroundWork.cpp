#include "features/BackgroundWork.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace pelomir {

namespace {

std::atomic<int> g_running{0};

std::mutex g_finishingMutex;
std::condition_variable g_finishingEnded;
int g_finishing = 0;

void countFinishing(int step) {
    const std::lock_guard lock(g_finishingMutex);
    g_finishing += step;
    if (g_finishing == 0) {
        g_finishingEnded.notify_all();
    }
}

} // namespace

void runInBackground(std::function<void()> work, Ending ending) {
    ++g_running;
    const int finishing = ending == Ending::Finish ? 1 : 0;
    countFinishing(finishing);
    std::thread([work = std::move(work), finishing]() mutable {
        work();
        work = {}; // what it held goes before the piece counts as ended
        countFinishing(-finishing);
        --g_running;
    }).detach();
}

void waitForFinishingWork() {
    std::unique_lock lock(g_finishingMutex);
    g_finishingEnded.wait(lock, [] { return g_finishing == 0; });
}

int backgroundWorkRunning() {
    return g_running.load();
}

int endAfterWork(int code) {
    if (backgroundWorkRunning() > 0) {
        // A file being written is finished, or the picture would be lost; a decode or a
        // download cannot be stopped midway and its outcome is no longer wanted.
        waitForFinishingWork();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

void ResultCourier::forget() {
    const std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

void ResultCourier::deliver(std::function<void()> delivered) {
    const std::lock_guard lock(m_mutex);
    if (m_receiver) {
        QMetaObject::invokeMethod(m_receiver, std::move(delivered));
    }
}

} // namespace pelomir
