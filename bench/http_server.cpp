// Serves one file to every request on 127.0.0.1, as server or as proxy, until standard
// input closes, each answer after DELAY_MS (0 unless given). Prints the port on the first line.
//   bench_http_server FILE [DELAY_MS]
#include "support/LoopbackHttpServer.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_http_server FILE\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fputs("cannot read the file\n", stderr);
        return 1;
    }
    const QByteArray body = file.readAll();
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 0;
    using Server = pelomir::LoopbackHttpServer;
    Server server([body, delayMs](const Server::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return Server::Reply::http(200, body, "Content-Type: image/jpeg\r\n");
    });
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
