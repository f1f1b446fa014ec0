#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pelomir {

// A scripted HTTP server on 127.0.0.1 with an ephemeral port. It accepts on its
// own thread and serves each connection on another, so a test may block inside
// a synchronous client call or run a Qt event loop meanwhile, and one stalled
// connection holds up no other. It also stands in for an HTTP proxy: requests
// with an absolute-form target are recorded and answered alike.
// Every connection is closed after its one answer.
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray raw;     // request line and headers, up to and including the blank line
        QByteArray method;  // from the request line
        QByteArray target;  // as sent: "/path?query", or "http://host/..." through a proxy
        QByteArray version; // "HTTP/1.0"
        QList<QByteArray> headerLines; // "Name: value", in arrival order

        // The first value of a header, the name compared case-insensitively.
        QByteArray header(const QByteArray& name) const;
    };

    // What to do with one connection once its request has been read.
    struct Reply {
        enum class Ending {
            Close, // orderly close (FIN)
            Reset, // abortive close (RST)
            Hang,  // keep the connection open until the client leaves
        };

        QByteArray bytes;            // sent verbatim
        qsizetype chunkSize = 0;     // 0 sends everything at once
        int chunkDelayMs = 0;        // pause after each chunk
        int pauseBeforeEndingMs = 0; // lets the client read what was sent before a Reset
        Ending ending = Ending::Close;

        // A complete answer with Content-Length and the given extra header lines
        // ("Name: value\r\n" each).
        static Reply http(int status, const QByteArray& body, const QByteArray& extraHeaders = {});
        static Reply raw(const QByteArray& bytes);
        static Reply closeWithoutAnswer();
        static Reply neverAnswer();
    };

    using Handler = std::function<Reply(const Request&)>;

    // Without a handler every request gets a 404.
    explicit LoopbackHttpServer(Handler handler = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery (which starts with "/").
    QByteArray url(const QByteArray& pathAndQuery) const;

    // The handler runs on the connection's thread, possibly on several at once.
    void setHandler(Handler handler);
    // Every request received so far, oldest first.
    QList<Request> requests() const;

    // A loopback port that nothing listens on: bound once, then released.
    static quint16 unusedPort();
    // Whether Ending::Reset reaches the client as a reset. Wine closes such a socket
    // in order, so there a reset looks like an ordinary end.
    static bool resetsConnections();

    // A socket: a descriptor, or a Winsock SOCKET; -1 for none.
    using Socket = qintptr;

    // A loopback port where a connection never gets through, as with a host that drops
    // packets: its listening queue is kept full, so a client's connection attempt waits.
    class StalledPort {
    public:
        StalledPort();
        ~StalledPort();
        StalledPort(const StalledPort&) = delete;
        StalledPort& operator=(const StalledPort&) = delete;

        quint16 port() const { return m_port; }
        QByteArray url() const;

    private:
        Socket m_listenFd = -1;
        Socket m_fillerFd = -1;
        quint16 m_port = 0;
    };

    // A loopback https port whose certificate no client can verify: it is self-signed,
    // made afresh at start. Each connection gets the TLS handshake and is closed after it.
    class UntrustedTlsPort {
    public:
        UntrustedTlsPort();
        ~UntrustedTlsPort();
        UntrustedTlsPort(const UntrustedTlsPort&) = delete;
        UntrustedTlsPort& operator=(const UntrustedTlsPort&) = delete;

        // "https://127.0.0.1:<port>" followed by pathAndQuery.
        QByteArray url(const QByteArray& pathAndQuery) const;
        // Handshakes begun so far.
        int connections() const { return m_connections; }

    private:
        void run();

        struct Tls;
        std::unique_ptr<Tls> m_tls;
        int m_listenFd = -1;
        int m_wakeFds[2] = {-1, -1};
        quint16 m_port = 0;
        std::atomic<int> m_connections = 0;
        std::thread m_thread;
    };

private:
    enum class Wait { Ready, TimedOut, Stop };

    void run();
    void serve(Socket fd);
    bool readRequest(Socket fd, Request& request);
    bool sendAll(Socket fd, const char* data, qsizetype size);
    void sendReply(Socket fd, const Reply& reply);
    void waitForClientToLeave(Socket fd);
    Wait waitFor(Socket fd, short events, int timeoutMs);
    Reply answer(const Request& request);

    Socket m_listenFd = -1;
    Socket m_wakeFds[2] = {-1, -1}; // a connected pair: a byte on [1] wakes the threads
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    Handler m_handler;
    QList<Request> m_requests;
    std::thread m_thread;
};

} // namespace pelomir
