#include "features/BackgroundWork.h"

#include <atomic>
#include <thread>

namespace pelomir {

namespace {

std::atomic<int> g_running{0};

} // namespace

void runInBackground(std::function<void()> work) {
    ++g_running;
    std::thread([work = std::move(work)]() mutable {
        work();
        work = {}; // what it held goes before the piece counts as ended
        --g_running;
    }).detach();
}

int backgroundWorkRunning() {
    return g_running.load();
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
