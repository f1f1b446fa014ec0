#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace pelomir {
namespace {

using Socket = LoopbackHttpServer::Socket;

#if defined(Q_OS_WIN)
constexpr int kNoSignal = 0;

Socket openSocket() {
    // The static runs WSAStartup once per process, even when several threads open their first
    // socket together.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    const SOCKET s = started ? ::socket(AF_INET, SOCK_STREAM, 0) : INVALID_SOCKET;
    // INVALID_SOCKET becomes -1, so shared code can test for fd < 0 on both platforms.
    return s == INVALID_SOCKET ? -1 : Socket(s);
}

void closeSocket(Socket fd) {
    ::closesocket(SOCKET(fd));
}

bool setNonBlocking(Socket fd) {
    u_long on = 1;
    return ::ioctlsocket(SOCKET(fd), FIONBIO, &on) == 0;
}

int pollSockets(pollfd* fds, int count, int timeoutMs) {
    return ::WSAPoll(fds, ULONG(count), timeoutMs);
}

// The last call failed only for the moment.
bool transient() {
    // Winsock reports socket errors through WSAGetLastError(), not errno, so this must be called
    // directly after the failed call.
    const int err = WSAGetLastError();
    return err == WSAEWOULDBLOCK || err == WSAEINTR;
}
#else
// Without this flag, sending to a client that has gone would raise SIGPIPE and end the test
// process; with it, send() just fails.
constexpr int kNoSignal = MSG_NOSIGNAL;

Socket openSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

void closeSocket(Socket fd) {
    ::close(int(fd));
}

bool setNonBlocking(Socket fd) {
    const int flags = ::fcntl(int(fd), F_GETFL);
    // The flags already set are kept and O_NONBLOCK is added to them.
    return flags >= 0 && ::fcntl(int(fd), F_SETFL, flags | O_NONBLOCK) == 0;
}

int pollSockets(pollfd* fds, int count, int timeoutMs) {
    return ::poll(fds, nfds_t(count), timeoutMs);
}

bool transient() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
#endif

pollfd pollEntry(Socket fd, short events) {
    pollfd entry{};
    // The descriptor field is an int on POSIX and a SOCKET on Windows; decltype picks the right
    // cast.
    entry.fd = decltype(entry.fd)(fd);
    entry.events = events;
    return entry;
}

qint64 receiveSome(Socket fd, char* buffer, int size) {
    return ::recv(decltype(pollfd::fd)(fd), buffer, size, 0);
}

// Ends a request whose blank line never comes. The size is checked before each read of up to 4096
// bytes, so the buffer may reach 65536 + 4096 = 69632 bytes.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

sockaddr_in loopbackAddress(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds a fresh socket to 127.0.0.1:0 and reports the port chosen.
Socket bindEphemeral(quint16& port) {
    // Port 0 lets the system pick a free port, and getsockname() reads back which one it was. On
    // failure the socket is closed before the throw, so callers receive either a bound socket or
    // an exception.
    const Socket fd = openSocket();
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            closeSocket(fd);
        throw std::runtime_error("cannot bind a loopback socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Two connected sockets, for waking the server's threads: [1] writes, [0] reads.
bool connectedPair(Socket (&pair)[2]) {
    // Winsock has no socketpair(), so the pair is made over loopback TCP. One thread can do both
    // ends, because connect() completes against the listen queue before accept() is called.
    // Closing the listener afterwards leaves the accepted connection intact.
    quint16 port = 0;
    const Socket listener = bindEphemeral(port);
    const sockaddr_in address = loopbackAddress(port);
    pair[1] = openSocket();
    bool ok = ::listen(listener, 1) == 0 && pair[1] >= 0 &&
              ::connect(pair[1], reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    pair[0] = ok ? Socket(::accept(listener, nullptr, nullptr)) : -1;
    closeSocket(listener);
    return ok && pair[0] >= 0;
}

void resetAndClose(Socket fd) {
    // Linger switched on with a timeout of 0 makes close drop unsent data and send a RST instead
    // of a FIN.
    const linger abortive{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                 sizeof abortive);
    closeSocket(fd);
}

} // namespace

QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const {
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::http(int status, const QByteArray& body,
                                                          const QByteArray& extraHeaders) {
    // The length is that of the body alone: http(404, "no handler") sends "HTTP/1.0 404 Not Found"
    // with Content-Length 10.
    return raw("HTTP/1.0 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
               "\r\n" + body);
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::raw(const QByteArray& bytes) {
    Reply reply;
    reply.bytes = bytes;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::closeWithoutAnswer() {
    // With no bytes, sendReply() has nothing to loop over, and the default ending closes the
    // socket.
    return Reply{};
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::neverAnswer() {
    Reply reply;
    reply.ending = Ending::Hang;
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listenFd = bindEphemeral(m_port);
    if (::listen(m_listenFd, 16) != 0 || !connectedPair(m_wakeFds)) {
        closeSocket(m_listenFd);
        throw std::runtime_error("cannot start the loopback server");
    }
    // The thread starts last, because run() uses the listening and wake sockets at once.
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The flag is set before the byte is sent, so a thread that wakes finds it set. No one reads
    // the byte, so the wake socket stays readable and ends every wait. The sockets are closed only
    // after join(), when no thread polls them any more.
    m_stopping = true;
    const char wake = 'x';
    ::send(m_wakeFds[1], &wake, 1, kNoSignal);
    m_thread.join();
    closeSocket(m_listenFd);
    closeSocket(m_wakeFds[0]);
    closeSocket(m_wakeFds[1]);
}

QByteArray LoopbackHttpServer::url(const QByteArray& pathAndQuery) const {
    return "http://127.0.0.1:" + QByteArray::number(m_port) + pathAndQuery;
}

void LoopbackHttpServer::setHandler(Handler handler) {
    // A connection already being answered goes on with the copy of the old handler that answer()
    // took.
    const std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

quint16 LoopbackHttpServer::unusedPort() {
    quint16 port = 0;
    closeSocket(bindEphemeral(port));
    return port;
}

bool LoopbackHttpServer::resetsConnections() {
#if defined(Q_OS_WIN)
    // Wine's ntdll exports this function and the Windows one does not, which tells the two apart.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return !(ntdll && ::GetProcAddress(ntdll, "wine_get_version"));
#else
    return true;
#endif
}

LoopbackHttpServer::StalledPort::StalledPort() {
    m_listenFd = bindEphemeral(m_port);
    // A backlog of 0 queues one connection, the filler's; the kernel drops the handshakes
    // of those that follow for as long as nobody accepts.
    m_fillerFd = openSocket();
    const sockaddr_in address = loopbackAddress(m_port);
    // connect() succeeds although nobody accepts, because the kernel finishes the handshake for a
    // queued connection.
    if (::listen(m_listenFd, 0) != 0 || m_fillerFd < 0 ||
        ::connect(m_fillerFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closeSocket(m_listenFd);
        if (m_fillerFd >= 0)
            closeSocket(m_fillerFd);
        throw std::runtime_error("cannot set up a stalled loopback port");
    }
}

LoopbackHttpServer::StalledPort::~StalledPort() {
    closeSocket(m_fillerFd);
    closeSocket(m_listenFd);
}

QByteArray LoopbackHttpServer::StalledPort::url() const {
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

void LoopbackHttpServer::run() {
    std::vector<std::thread> connections;
    while (waitFor(m_listenFd, POLLIN, -1) == Wait::Ready) {
        const Socket fd = Socket(::accept(m_listenFd, nullptr, nullptr));
        // Sockets must not block: a recv() or send() stuck in the kernel would not notice the wake
        // byte, and the destructor would wait forever.
        if (fd >= 0 && setNonBlocking(fd))
            connections.emplace_back([this, fd] { serve(fd); });
        else if (fd >= 0)
            closeSocket(fd);
    }
    // Connection threads use the server's members, so run() returns only after all have ended, and
    // the destructor's join() covers them too.
    for (std::thread& connection : connections)
        connection.join();
}

void LoopbackHttpServer::serve(Socket fd) {
    Request request;
    // A client that leaves before its headers are complete is not recorded and the handler is not
    // called.
    if (!readRequest(fd, request)) {
        closeSocket(fd);
        return;
    }
    const Reply reply = answer(request);
    sendReply(fd, reply);
    // With -1 for the socket, waitFor() is a sleep that a stopping server can cut short.
    if (reply.pauseBeforeEndingMs > 0 && waitFor(-1, 0, reply.pauseBeforeEndingMs) == Wait::Stop) {
        resetAndClose(fd);
        return;
    }
    switch (reply.ending) {
    case Reply::Ending::Close:
        closeSocket(fd);
        break;
    case Reply::Ending::Reset:
        resetAndClose(fd);
        break;
    case Reply::Ending::Hang:
        waitForClientToLeave(fd);
        resetAndClose(fd);
        break;
    }
}

LoopbackHttpServer::Reply LoopbackHttpServer::answer(const Request& request) {
    Handler handler;
    {
        // The request is recorded before the handler runs, so a client holding its answer will
        // find it in requests(). The handler is copied and called without the lock, so it may call
        // requests() or setHandler() itself, and a slow one delays no other connection.
        const std::lock_guard lock(m_mutex);
        m_requests.append(request);
        handler = m_handler;
    }
    return handler ? handler(request) : Reply::http(404, "no handler");
}

bool LoopbackHttpServer::readRequest(Socket fd, Request& request) {
    QByteArray received;
    qsizetype end = -1;
    // The whole buffer is searched after each read, since the blank line may arrive split over
    // two.
    while ((end = received.indexOf("\r\n\r\n")) < 0) {
        if (received.size() > kMaxRequestBytes || waitFor(fd, POLLIN, -1) != Wait::Ready)
            return false;
        char buffer[4096];
        const qint64 got = receiveSome(fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && !transient()))
            return false;
        if (got > 0)
            received.append(buffer, got);
    }
    // The 4 keeps the blank line in raw. Anything received after it, such as a body, is dropped.
    request.raw = received.left(end + 4);
    QList<QByteArray> lines = received.left(end).split('\n');
    // Splitting at '\n' leaves a '\r' at the end of lines, which trimming removes.
    for (QByteArray& line : lines)
        line = line.trimmed();
    const QList<QByteArray> words = lines.takeFirst().split(' ');
    // value() gives an empty string for a missing word, so a malformed request line still reaches
    // the handler.
    request.method = words.value(0);
    request.target = words.value(1);
    request.version = words.value(2);
    request.headerLines = lines;
    return true;
}

bool LoopbackHttpServer::sendAll(Socket fd, const char* data, qsizetype size) {
    while (size > 0) {
        // send() takes an int length on Windows, so large replies go in parts of at most 1 MiB.
        const int part = int(std::min<qsizetype>(size, 1 << 20));
        const qint64 sent = ::send(decltype(pollfd::fd)(fd), data, part, kNoSignal);
        if (sent > 0) {
            data += sent;
            size -= sent;
        } else if (!transient()) {
            return false; // the client has gone
        } else if (waitFor(fd, POLLOUT, -1) != Wait::Ready) {
            return false;
        }
    }
    return true;
}

void LoopbackHttpServer::sendReply(Socket fd, const Reply& reply) {
    // Ten bytes with a chunkSize of 4 go out as 4, 4 and 2. For an empty reply the step is 0, but
    // the loop is never entered.
    const qsizetype chunk = reply.chunkSize > 0 ? reply.chunkSize : reply.bytes.size();
    for (qsizetype offset = 0; offset < reply.bytes.size(); offset += chunk) {
        const qsizetype size = std::min(chunk, reply.bytes.size() - offset);
        if (!sendAll(fd, reply.bytes.constData() + offset, size))
            return;
        if (reply.chunkDelayMs > 0 && waitFor(-1, 0, reply.chunkDelayMs) == Wait::Stop)
            return;
    }
}

void LoopbackHttpServer::waitForClientToLeave(Socket fd) {
    char buffer[4096];
    // What the client still sends is read and thrown away; only so does its closing show up, as a
    // read of 0 bytes.
    while (waitFor(fd, POLLIN, -1) == Wait::Ready) {
        const qint64 got = receiveSome(fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && !transient()))
            return;
    }
}

// Waits for fd (or only for time, when fd is -1) unless the server is stopping.
LoopbackHttpServer::Wait LoopbackHttpServer::waitFor(Socket fd, short events, int timeoutMs) {
    // The wake socket comes first so that a count of 1 leaves out the unused second entry when fd
    // is -1.
    pollfd fds[2] = {pollEntry(m_wakeFds[0], POLLIN), pollEntry(fd, events)};
    for (;;) {
        if (m_stopping)
            return Wait::Stop;
        const int ready = pollSockets(fds, fd < 0 ? 1 : 2, timeoutMs);
        // A wait broken by a signal starts again with the full timeout.
        if (ready < 0 && transient())
            continue;
        // The wake socket outranks a ready client, and a failed poll also counts as a stop, which
        // ends the caller's loop.
        if (ready < 0 || fds[0].revents != 0)
            return Wait::Stop;
        if (ready == 0)
            return Wait::TimedOut;
        // A hang-up or socket error arrives here as well; the caller's next recv() or send()
        // reports it.
        return Wait::Ready;
    }
}

} // namespace pelomir
