#pragma once

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace pelomir::test {

// A gate for a worker's test seam: a hook calling hold() waits there until the test calls
// release(), or until a time limit ends, so that a fault's hold ends too.
class HeldHook {
public:
    explicit HeldHook(std::chrono::milliseconds limit) : m_limit(limit) {}

    // In the hook: waits, holding(), until released.
    void hold() {
        ++m_holding;
        m_released.wait_for(m_limit);
        --m_holding;
    }
    // In the hook: holds the first call only; later ones pass.
    void holdFirst() {
        if (m_calls++ == 0) {
            hold();
        }
    }
    bool holding() const { return m_holding > 0; }
    // From the test: lets the held worker go; later calls do nothing.
    void release() {
        std::call_once(m_once, [this] { m_letGo.set_value(); });
    }
    // On leaving the scope, failed or not: lets the worker go, waits up to endsWithinMs while
    // working(), then unhook(), so that no worker is left with the hook's state.
    template <class Working, class Unhook>
    [[nodiscard]] auto releaseOnExit(Working working, int endsWithinMs, Unhook unhook) {
        return qScopeGuard([this, working, endsWithinMs, unhook] {
            release();
            for (QDeadlineTimer end(endsWithinMs); working() && !end.hasExpired();) {
                QTest::qWait(10);
            }
            unhook();
        });
    }

private:
    const std::chrono::milliseconds m_limit;
    std::promise<void> m_letGo;
    const std::shared_future<void> m_released = m_letGo.get_future().share();
    std::once_flag m_once;
    std::atomic<int> m_holding{0};
    std::atomic<int> m_calls{0};
};

} // namespace pelomir::test
