#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

namespace pelomir::fuzz {

// One connection's answer: raw bytes, sent in pieces, then a close or a reset.
struct ScriptedAnswer {
    QByteArray bytes;
    qsizetype pieceSize = 0; // 0 sends everything in one write
    bool reset = false;      // abortive close (RST) instead of FIN
};

// A bare HTTP server (and proxy) on 127.0.0.1 for fuzzing: one thread, one connection at a
// time. It reads a request up to its blank line, sends the next scripted answer (the last one
// again once they run out) and ends the connection; an answer that would grant a CONNECT
// tunnel is not sent. Nothing is kept from one script to the next, so it can serve millions of
// inputs in one process.
class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    quint16 port() const { return m_port; }

    // Replaces the answers; the next connection gets the first of them.
    void script(QList<ScriptedAnswer> answers);
    // Connections served since the last script().
    int connections() const;

private:
    void run();
    void serve(int fd);
    ScriptedAnswer nextAnswer();

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    QList<ScriptedAnswer> m_answers;
    int m_served = 0;
    std::thread m_thread;
};

} // namespace pelomir::fuzz
