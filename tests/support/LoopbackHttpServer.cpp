#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace pelomir {
namespace {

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
int bindEphemeral(quint16& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("cannot bind a loopback socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

void resetAndClose(int fd) {
    const linger abortive{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(fd);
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
    return Reply{};
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::neverAnswer() {
    Reply reply;
    reply.ending = Ending::Hang;
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listenFd = bindEphemeral(m_port);
    if (listen(m_listenFd, 16) != 0 || pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        close(m_listenFd);
        throw std::runtime_error("cannot start the loopback server");
    }
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_stopping = true;
    const char wake = 'x';
    [[maybe_unused]] const ssize_t written = write(m_wakeFds[1], &wake, 1);
    m_thread.join();
    close(m_listenFd);
    close(m_wakeFds[0]);
    close(m_wakeFds[1]);
}

QByteArray LoopbackHttpServer::url(const QByteArray& pathAndQuery) const {
    return "http://127.0.0.1:" + QByteArray::number(m_port) + pathAndQuery;
}

void LoopbackHttpServer::setHandler(Handler handler) {
    const std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

quint16 LoopbackHttpServer::unusedPort() {
    quint16 port = 0;
    close(bindEphemeral(port));
    return port;
}

LoopbackHttpServer::StalledPort::StalledPort() {
    m_listenFd = bindEphemeral(m_port);
    // A backlog of 0 queues one connection, the filler's; the kernel drops the handshakes
    // of those that follow for as long as nobody accepts.
    m_fillerFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(m_port);
    if (listen(m_listenFd, 0) != 0 || m_fillerFd < 0 ||
        connect(m_fillerFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(m_listenFd);
        if (m_fillerFd >= 0)
            close(m_fillerFd);
        throw std::runtime_error("cannot set up a stalled loopback port");
    }
}

LoopbackHttpServer::StalledPort::~StalledPort() {
    close(m_fillerFd);
    close(m_listenFd);
}

QByteArray LoopbackHttpServer::StalledPort::url() const {
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

void LoopbackHttpServer::run() {
    std::vector<std::thread> connections;
    while (waitFor(m_listenFd, POLLIN, -1) == Wait::Ready) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
            connections.emplace_back([this, fd] { serve(fd); });
    }
    for (std::thread& connection : connections)
        connection.join();
}

void LoopbackHttpServer::serve(int fd) {
    Request request;
    if (!readRequest(fd, request)) {
        close(fd);
        return;
    }
    const Reply reply = answer(request);
    sendReply(fd, reply);
    if (reply.pauseBeforeEndingMs > 0 && waitFor(-1, 0, reply.pauseBeforeEndingMs) == Wait::Stop) {
        resetAndClose(fd);
        return;
    }
    switch (reply.ending) {
    case Reply::Ending::Close:
        close(fd);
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
        const std::lock_guard lock(m_mutex);
        m_requests.append(request);
        handler = m_handler;
    }
    return handler ? handler(request) : Reply::http(404, "no handler");
}

bool LoopbackHttpServer::readRequest(int fd, Request& request) {
    QByteArray received;
    qsizetype end = -1;
    while ((end = received.indexOf("\r\n\r\n")) < 0) {
        if (received.size() > kMaxRequestBytes || waitFor(fd, POLLIN, -1) != Wait::Ready)
            return false;
        char buffer[4096];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            received.append(buffer, got);
    }
    request.raw = received.left(end + 4);
    QList<QByteArray> lines = received.left(end).split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    const QList<QByteArray> words = lines.takeFirst().split(' ');
    request.method = words.value(0);
    request.target = words.value(1);
    request.version = words.value(2);
    request.headerLines = lines;
    return true;
}

bool LoopbackHttpServer::sendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t sent = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= sent;
        } else if (errno != EAGAIN && errno != EINTR) {
            return false; // the client has gone
        } else if (waitFor(fd, POLLOUT, -1) != Wait::Ready) {
            return false;
        }
    }
    return true;
}

void LoopbackHttpServer::sendReply(int fd, const Reply& reply) {
    const qsizetype chunk = reply.chunkSize > 0 ? reply.chunkSize : reply.bytes.size();
    for (qsizetype offset = 0; offset < reply.bytes.size(); offset += chunk) {
        const qsizetype size = std::min(chunk, reply.bytes.size() - offset);
        if (!sendAll(fd, reply.bytes.constData() + offset, size))
            return;
        if (reply.chunkDelayMs > 0 && waitFor(-1, 0, reply.chunkDelayMs) == Wait::Stop)
            return;
    }
}

void LoopbackHttpServer::waitForClientToLeave(int fd) {
    char buffer[4096];
    while (waitFor(fd, POLLIN, -1) == Wait::Ready) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return;
    }
}

// Waits for fd (or only for time, when fd is -1) unless the server is stopping.
LoopbackHttpServer::Wait LoopbackHttpServer::waitFor(int fd, short events, int timeoutMs) {
    pollfd fds[2] = {{m_wakeFds[0], POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        if (m_stopping)
            return Wait::Stop;
        const int ready = poll(fds, fd < 0 ? 1 : 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || fds[0].revents != 0)
            return Wait::Stop;
        if (ready == 0)
            return Wait::TimedOut;
        return Wait::Ready;
    }
}

} // namespace pelomir
