#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace pelomir::bench {

// Watches a folder (inotify) and notes when the last file whose name starts with a prefix
// got its name there, from a thread of its own, so the moment is known while the GUI thread
// is still busy.
class FileArrival {
public:
    using Clock = std::chrono::steady_clock;

    FileArrival(const QString& folder, const QString& prefix);
    ~FileArrival();
    FileArrival(const FileArrival&) = delete;
    FileArrival& operator=(const FileArrival&) = delete;

    bool watching() const { return m_fd >= 0; }
    int count() const { return m_count; }
    Clock::time_point last() const;

private:
    void run();

    int m_fd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::string m_prefix;
    std::atomic<int> m_count{0};
    mutable std::mutex m_mutex;
    Clock::time_point m_last;
    std::thread m_thread;
};

} // namespace pelomir::bench
