#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace pelomir {

// Work the window hands off so that it never waits: each piece runs on a thread of its own that
// nobody joins. The program's end does not wait for one either (see backgroundWorkRunning()),
// except for a file being written (Ending::Finish), which would otherwise be lost.
enum class Ending { Abandon, Finish };
void runInBackground(std::function<void()> work, Ending ending = Ending::Abandon);
// Pieces of work started and not yet ended.
int backgroundWorkRunning();
// Blocks until every piece started with Ending::Finish has ended.
void waitForFinishingWork();

// The program's last step, whether it had a window or not: with work still running, waits for
// every file being written and then ends at once with code, tearing down nothing a worker may
// still use; with none, returns code for an ordinary end.
int endAfterWork(int code);

// Takes a worker's result to its receiver, on the receiver's thread, for as long as the
// receiver is there: one gone (forget()) drops every result still to come.
class ResultCourier {
public:
    explicit ResultCourier(QObject* receiver) : m_receiver(receiver) {}

    static std::shared_ptr<ResultCourier> to(QObject* receiver) {
        return std::make_shared<ResultCourier>(receiver);
    }
    // From the receiver's destructor.
    void forget();
    // From any thread: delivered runs later on the receiver's thread, unless it is gone.
    void deliver(std::function<void()> delivered);

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

} // namespace pelomir
