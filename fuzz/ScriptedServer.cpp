#include "fuzz/ScriptedServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace pelomir::fuzz {

namespace {

constexpr qsizetype kMaxRequestBytes = 16 * 1024;
constexpr int kPollMs = 50;

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads until the blank line after the headers, the client's end, or a second of silence.
QByteArray readRequest(int fd) {
    const timeval wait{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    QByteArray request;
    char buffer[2048];
    while (!request.contains("\r\n\r\n") && request.size() < kMaxRequestBytes) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        request.append(buffer, qsizetype(n));
    }
    return request;
}

// Whether the answer might open the tunnel a CONNECT asks for. libcurl is lenient about where
// the status line is, so any line holding "HTTP/" and later " 2" counts.
bool grantsTunnel(const QByteArray& answer) {
    for (const QByteArray& line : answer.split('\n')) {
        const qsizetype version = line.indexOf("HTTP/");
        if (version >= 0 && line.indexOf(" 2", version) > version) {
            return true;
        }
    }
    return false;
}

void sendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the client has gone
        }
        data += n;
        size -= n;
    }
}

} // namespace

ScriptedServer::ScriptedServer() {
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    const int yes = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (m_listenFd < 0 ||
        bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        listen(m_listenFd, 16) != 0) {
        throw std::runtime_error("cannot listen on a loopback port");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer() {
    m_stopping = true;
    m_thread.join();
    close(m_listenFd);
}

void ScriptedServer::script(QList<ScriptedAnswer> answers) {
    const std::lock_guard lock(m_mutex);
    m_answers = std::move(answers);
    m_served = 0;
}

int ScriptedServer::connections() const {
    const std::lock_guard lock(m_mutex);
    return m_served;
}

ScriptedAnswer ScriptedServer::nextAnswer() {
    const std::lock_guard lock(m_mutex);
    const int index = std::min<int>(m_served++, int(m_answers.size()) - 1);
    return index < 0 ? ScriptedAnswer{} : m_answers[index];
}

void ScriptedServer::run() {
    while (!m_stopping) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        if (poll(&waiting, 1, kPollMs) <= 0) {
            continue;
        }
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            serve(fd);
        }
    }
}

void ScriptedServer::serve(int fd) {
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const bool tunnel = readRequest(fd).startsWith("CONNECT ");
    ScriptedAnswer answer = nextAnswer();
    // A granted tunnel leads into a TLS handshake, which is not what is fuzzed here and costs
    // half a second each time; the tunnel is closed at once instead.
    if (tunnel && grantsTunnel(answer.bytes)) {
        answer.bytes.clear();
    }
    const qsizetype piece = answer.pieceSize > 0 ? answer.pieceSize : answer.bytes.size();
    for (qsizetype at = 0; at < answer.bytes.size(); at += piece) {
        sendAll(fd, answer.bytes.constData() + at, std::min(piece, answer.bytes.size() - at));
    }
    if (answer.reset) {
        const linger abortive{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    close(fd);
}

} // namespace pelomir::fuzz
