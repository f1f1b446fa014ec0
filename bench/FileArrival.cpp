/*
 * A background thread blocks in poll on an inotify descriptor and a stop pipe, and records a
 * steady-clock time for names that match the prefix. Callers watch count() for a rise, then ask
 * last() for the moment. The destructor wakes the thread through the pipe and joins it before
 * closing the descriptors.
 */
#include "bench/FileArrival.h"

#include <QFile>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace pelomir::bench {

FileArrival::FileArrival(const QString& folder, const QString& prefix)
    : m_prefix(prefix.toStdString()) {
    m_fd = inotify_init1(IN_CLOEXEC);
    if (m_fd < 0 || pipe(m_stopPipe) != 0 ||
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE) <
            0) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

FileArrival::~FileArrival() {
    if (m_thread.joinable()) {
        (void)::write(m_stopPipe[1], "x", 1);
        m_thread.join();
    }
    for (int fd : {m_fd, m_stopPipe[0], m_stopPipe[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

FileArrival::Clock::time_point FileArrival::last() const {
    std::lock_guard lock(m_mutex);
    return m_last;
}

void FileArrival::run() {
    alignas(inotify_event) char buffer[4096];
    pollfd fds[] = {{m_fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN)) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // Taken once per read, before parsing, so events delivered in one buffer share a time.
        const Clock::time_point now = Clock::now();
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name).rfind(m_prefix, 0) == 0) {
                std::lock_guard lock(m_mutex);
                m_last = now;
                // Raised after m_last is set: whoever sees the new count gets a time at least that
                // recent.
                ++m_count;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace pelomir::bench
