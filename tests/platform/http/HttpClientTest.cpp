#include "platform/http/HttpClient.h"

#include "support/EnvironmentGuard.h"
#include "support/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <thread>

namespace pelomir {

char* toString(HttpOutcome outcome) {
    static const char* const names[] = {
        "Ok",         "InvalidUrl",     "CannotReach",   "TimedOut",         "ErrorStatus",
        "CutOff",     "TooLarge",       "BadRedirect",   "TooManyRedirects", "Cancelled",
        "ProxyLogin", "BadCertificate", "LocalRedirect", "NotInstalled"};
    return qstrdup(names[int(outcome)]);
}

} // namespace pelomir

using namespace pelomir;
using Server = LoopbackHttpServer;
using Reply = Server::Reply;

Q_DECLARE_METATYPE(pelomir::HttpOutcome)
Q_DECLARE_METATYPE(pelomir::LoopbackHttpServer::Reply)

namespace {

// Generous limits, so that only the scripted behaviour decides the outcome.
HttpOptions testOptions() {
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    return options;
}

HttpResult fetch(const Reply& reply, HttpOptions options = testOptions()) {
    Server server([reply](const Server::Request&) { return reply; });
    return HttpClient(options).get(server.url("/picture.jpg"));
}

Reply rawReply(const QByteArray& bytes, Reply::Ending ending = Reply::Ending::Close,
               int pauseBeforeEndingMs = 0) {
    Reply reply = Reply::raw(bytes);
    reply.ending = ending;
    reply.pauseBeforeEndingMs = pauseBeforeEndingMs;
    return reply;
}

Reply trickled(Reply reply, qsizetype chunkSize, int delayMs) {
    reply.chunkSize = chunkSize;
    reply.chunkDelayMs = delayMs;
    return reply;
}

Reply redirectTo(const QByteArray& location, int status = 302) {
    return Reply::http(status, "moved", "Location: " + location + "\r\n");
}

// The port of a loopback URL of the test's own, for trusting it as a host of the internet.
quint16 portOf(const QByteArray& url) {
    return quint16(QUrl(QString::fromLatin1(url)).port(0));
}

const QByteArray kAvatarPath = "/headimg_dl?bs=qq&dst_uin=10001&spec=100";

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT

private:
    test::EnvironmentGuard m_environment;

private Q_SLOTS:
    void initTestCase() {
        // Loopback requests must not wander off to a proxy of the machine running the tests.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            m_environment.unset(name);
    }

    void sendsOnlyItsOwnHeaders_data() {
        QTest::addColumn<bool>("proxied");
        QTest::addColumn<QByteArray>("pathOrUrl"); // a path on the server, or a URL through it
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("host"); // empty: the server itself

        QTest::newRow("direct") << false << kAvatarPath << kAvatarPath << QByteArray();
        QTest::newRow("direct, fragment with a space cut")
            << false << kAvatarPath + "#a b" << kAvatarPath << QByteArray();
        QTest::newRow("direct, bare path, fragment cut")
            << false << QByteArray("/#") << QByteArray("/") << QByteArray();
        const QByteArray avatar = "http://q.qlogo.cn" + kAvatarPath;
        QTest::newRow("proxied") << true << avatar << avatar << QByteArray("q.qlogo.cn");
        QTest::newRow("proxied, fragment cut")
            << true << avatar + "#frag" << avatar << QByteArray("q.qlogo.cn");
    }

    void sendsOnlyItsOwnHeaders() {
        QFETCH(bool, proxied);
        QFETCH(QByteArray, pathOrUrl);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, host);

        Server server([](const Server::Request&) { return Reply::http(200, "avatar"); });
        test::EnvironmentGuard environment;
        if (proxied)
            environment.set("http_proxy", server.url({}));
        const HttpResult result =
            HttpClient(testOptions()).get(proxied ? pathOrUrl : server.url(pathOrUrl));
        QCOMPARE(result.outcome, HttpOutcome::Ok);
        QCOMPARE(result.body, QByteArray("avatar"));

        const QList<Server::Request> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        const Server::Request& request = requests.first();
        QCOMPARE(request.method + ' ' + request.target + ' ' + request.version,
                 "GET " + target + " HTTP/1.0");
        if (host.isEmpty())
            host = "127.0.0.1:" + QByteArray::number(server.port());
        QList<QByteArray> expected = {
            "Host: " + host, QByteArray("User-Agent: ") + HttpClient::kUserAgent, "Accept: */*"};
        QList<QByteArray> headers = request.headerLines;
        std::sort(expected.begin(), expected.end());
        std::sort(headers.begin(), headers.end());
        QCOMPARE(headers, expected);
        // Every line ends in CRLF, and nothing follows the blank line.
        QCOMPARE(request.raw.count("\r\n"), 2 + expected.size());
        QVERIFY(!request.raw.contains("\n\n") && !request.raw.contains("\r\r"));
    }

    // The final answer's Retry-After, in any case of its name; a redirect's own is not kept.
    void keepsRetryAfter() {
        QCOMPARE(fetch(Reply::http(429, "slow", "retry-AFTER:  7 \r\n")).retryAfter,
                 QByteArray("7"));
        QCOMPARE(fetch(Reply::http(503, "busy")).retryAfter, QByteArray());
        Server server([](const Server::Request& request) {
            return request.target == "/first"
                       ? Reply::http(302, "moved", "Retry-After: 9\r\nLocation: /second\r\n")
                       : Reply::http(429, "slow");
        });
        const HttpResult result = HttpClient(testOptions()).get(server.url("/first"));
        QCOMPARE(result.status, 429);
        QCOMPARE(result.retryAfter, QByteArray());
    }

    void classifiesAnswers_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<HttpOutcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        using enum Reply::Ending;
        const QByteArray jpeg = "\xff\xd8\xff\xe0 picture \x00 bytes \xff\xd9";
        QTest::newRow("with length") << Reply::http(200, jpeg) << HttpOutcome::Ok << 200 << jpeg;
        QTest::newRow("without length")
            << rawReply("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + jpeg)
            << HttpOutcome::Ok << 200 << jpeg;
        QTest::newRow("HTTP/1.1 answer")
            << rawReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << HttpOutcome::Ok << 200
            << QByteArray("ok");
        QTest::newRow("trickled") << trickled(Reply::http(200, jpeg), 3, 2) << HttpOutcome::Ok
                                  << 200 << jpeg;
        QTest::newRow("empty 200")
            << Reply::http(200, {}) << HttpOutcome::Ok << 200 << QByteArray();
        QTest::newRow("204") << rawReply("HTTP/1.0 204 No Content\r\n\r\n") << HttpOutcome::Ok
                             << 204 << QByteArray();
        // Bytes beyond the announced length are not part of the answer.
        QTest::newRow("length lying short")
            << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nfirst and more")
            << HttpOutcome::Ok << 200 << QByteArray("firs");
        QTest::newRow("length lying long")
            << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly this")
            << HttpOutcome::CutOff << 200 << QByteArray("only this");
        QTest::newRow("reset mid-body")
            << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhalf", Reset, 100)
            << HttpOutcome::CutOff << 200 << QByteArray("half");
        QTest::newRow("reset mid-body without length")
            << rawReply("HTTP/1.0 200 OK\r\n\r\nhalf", Reset, 100) << HttpOutcome::CutOff << 200
            << QByteArray("half");
        QTest::newRow("reset mid-headers") << rawReply("HTTP/1.0 200 OK\r\nContent-Ty", Reset, 100)
                                           << HttpOutcome::CutOff << 200 << QByteArray();
        const QByteArray page = "<html><body>404 Not Found</body></html>";
        QTest::newRow("404 page") << Reply::http(404, page, "Content-Type: text/html\r\n")
                                  << HttpOutcome::ErrorStatus << 404 << page;
        QTest::newRow("404 page cut off")
            << rawReply("HTTP/1.0 404 Not Found\r\nContent-Length: 100\r\n\r\n<html>")
            << HttpOutcome::ErrorStatus << 404 << QByteArray("<html>");
        QTest::newRow("redirect without location")
            << Reply::http(302, {}) << HttpOutcome::ErrorStatus << 302 << QByteArray();
        QTest::newRow("407 from a proxy")
            << Reply::http(407, "login", "Proxy-Authenticate: Basic realm=\"office\"\r\n")
            << HttpOutcome::ProxyLogin << 407 << QByteArray("login");
        QTest::newRow("closed without answer")
            << Reply::closeWithoutAnswer() << HttpOutcome::CannotReach << 0 << QByteArray();
        QTest::newRow("reset without answer")
            << rawReply({}, Reset) << HttpOutcome::CannotReach << 0 << QByteArray();
        QTest::newRow("text instead of HTTP")
            << rawReply("SSH-2.0-OpenSSH_9.2\r\nProtocol mismatch.\r\n") << HttpOutcome::CannotReach
            << 0 << QByteArray();
        QTest::newRow("broken status line")
            << rawReply("HTTP/1.0 OK\r\n\r\nbody") << HttpOutcome::CannotReach << 0 << QByteArray();
    }

    void classifiesAnswers() {
        QFETCH(Reply, reply);
        QFETCH(HttpOutcome, outcome);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        if (reply.ending == Reply::Ending::Reset && reply.bytes.size() > 0 &&
            !LoopbackHttpServer::resetsConnections()) {
            QSKIP("this system ends a reset connection in order");
        }

        const HttpResult result = fetch(reply);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.status, status);
        QCOMPARE(result.body, body);
        QCOMPARE(result.detail.isEmpty(), outcome == HttpOutcome::Ok);
    }

    void limitsBodySize_data() {
        QTest::addColumn<qint64>("maxBodyBytes");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<HttpOutcome>("outcome");

        using enum Reply::Ending;
        const QByteArray kilobyte(1000, 'k');
        // If the announcement were believed, these would wait for the time-out instead.
        QTest::newRow("announced 1 GB")
            << HttpOptions().maxBodyBytes
            << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\n", Hang)
            << HttpOutcome::TooLarge;
        QTest::newRow("announced one byte too many")
            << qint64(999) << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n", Hang)
            << HttpOutcome::TooLarge;
        QTest::newRow("exactly the limit")
            << qint64(1000) << Reply::http(200, kilobyte) << HttpOutcome::Ok;
        QTest::newRow("unannounced, too long")
            << qint64(999) << rawReply("HTTP/1.0 200 OK\r\n\r\n" + kilobyte)
            << HttpOutcome::TooLarge;
        QTest::newRow("unannounced, too long, endless")
            << qint64(5000)
            << trickled(rawReply("HTTP/1.0 200 OK\r\n\r\n" + kilobyte.repeated(100)), 700, 1)
            << HttpOutcome::TooLarge;
        // A huge claim under a huge limit must not make the client set aside that much memory.
        QTest::newRow("announced 1 TB, mostly missing")
            << (qint64(1) << 42)
            << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 1099511627776\r\n\r\nx")
            << HttpOutcome::CutOff;
    }

    void limitsBodySize() {
        QFETCH(qint64, maxBodyBytes);
        QFETCH(Reply, reply);
        QFETCH(HttpOutcome, outcome);

        HttpOptions options = testOptions();
        options.maxBodyBytes = maxBodyBytes;
        const HttpResult result = fetch(reply, options);
        QCOMPARE(result.outcome, outcome);
        QVERIFY(result.body.size() <= maxBodyBytes);
    }

    void timesOut_data() {
        QTest::addColumn<Reply>("reply");

        using enum Reply::Ending;
        QTest::newRow("never answers") << Reply::neverAnswer();
        QTest::newRow("stalls mid-body")
            << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome", Hang);
        QTest::newRow("trickles forever")
            << trickled(Reply::http(200, QByteArray(10'000, 't')), 1, 2);
    }

    void timesOut() {
        QFETCH(Reply, reply);

        HttpOptions options = testOptions();
        options.totalTimeoutMs = 300;
        QElapsedTimer clock;
        clock.start();
        const HttpResult result = fetch(reply, options);
        QCOMPARE(result.outcome, HttpOutcome::TimedOut);
        QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()));
    }

    // Whatever the transfer waits for, a cancel ends it long before any time-out would.
    void cancelEndsTheTransferAtOnce_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("connects"); // false: the connection never gets through
        QTest::addColumn<int>("cancelAfterMs");

        using enum Reply::Ending;
        QTest::newRow("before the start") << Reply::http(200, "body") << true << -1;
        QTest::newRow("connecting") << Reply::neverAnswer() << false << 200;
        QTest::newRow("waiting for the answer") << Reply::neverAnswer() << true << 200;
        QTest::newRow("stalled mid-body")
            << rawReply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome", Hang) << true << 200;
    }

    void cancelEndsTheTransferAtOnce() {
        QFETCH(Reply, reply);
        QFETCH(bool, connects);
        QFETCH(int, cancelAfterMs);

        Server server([reply](const Server::Request&) { return reply; });
        const Server::StalledPort stalled;
        HttpOptions options;
        options.connectTimeoutMs = 60'000;
        options.totalTimeoutMs = 60'000;
        options.cancel = std::make_shared<HttpCancel>();
        if (cancelAfterMs < 0)
            options.cancel->cancel();
        HttpResult result;
        std::atomic<bool> done = false;
        std::jthread worker([&] {
            result = HttpClient(options).get(connects ? server.url("/a") : stalled.url() + "/a");
            done = true;
        });
        QTest::qWait(std::max(cancelAfterMs, 0));
        QVERIFY(!done || cancelAfterMs < 0);
        QElapsedTimer clock;
        clock.start();
        options.cancel->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(done, 2000);
        QVERIFY2(clock.elapsed() < 1000, QByteArray::number(clock.elapsed()));
        QCOMPARE(result.outcome, HttpOutcome::Cancelled);
        QCOMPARE(server.requests().size(), connects && cancelAfterMs >= 0 ? 1 : 0);
    }

    void followsRedirects_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("absolute");

        QTest::newRow("302 absolute") << 302 << true;
        QTest::newRow("302 relative") << 302 << false;
    }

    void followsRedirects() {
        QFETCH(int, status);
        QFETCH(bool, absolute);

        Server server;
        const QByteArray location =
            absolute ? server.url("/final?uin=2") : QByteArray("/final?uin=2");
        server.setHandler([&](const Server::Request& request) {
            return request.target == "/start" ? redirectTo(location, status)
                                              : Reply::http(200, "final body");
        });
        const HttpResult result = HttpClient(testOptions()).get(server.url("/start"));
        QCOMPARE(result.outcome, HttpOutcome::Ok);
        QCOMPARE(result.status, 200);
        QCOMPARE(result.body, QByteArray("final body"));

        const QList<Server::Request> requests = server.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].target, QByteArray("/final?uin=2"));
        QCOMPARE(requests[1].version, QByteArray("HTTP/1.0"));
        // The second hop carries the same headers as the first: no Referer, no cookies.
        QCOMPARE(requests[1].headerLines, requests[0].headerLines);
    }

    void failsAfterRedirects_data() {
        QTest::addColumn<long>("maxRedirects");
        QTest::addColumn<QByteArray>("location"); // "SELF" stands for the URL asked for
        QTest::addColumn<HttpOutcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requestCount");

        QTest::newRow("loop") << 3L << QByteArray("SELF") << HttpOutcome::TooManyRedirects << 302
                              << 4;
        QTest::newRow("none allowed")
            << 0L << QByteArray("/elsewhere") << HttpOutcome::TooManyRedirects << 302 << 1;
        QTest::newRow("to file") << 5L << QByteArray("file:///etc/passwd")
                                 << HttpOutcome::BadRedirect << 302 << 1;
        QTest::newRow("to unknown scheme")
            << 5L << QByteArray("tencent://message/?uin=1") << HttpOutcome::BadRedirect << 302 << 1;
        QTest::newRow("to malformed URL")
            << 5L << QByteArray("http://[::1/x") << HttpOutcome::BadRedirect << 302 << 1;
        // Failures of the next hop itself are not the redirect's fault.
        QTest::newRow("to garbage")
            << 5L << QByteArray("/garbage") << HttpOutcome::CannotReach << 0 << 2;
        QTest::newRow("to closed port")
            << 5L << "http://127.0.0.1:" + QByteArray::number(Server::unusedPort()) + "/"
            << HttpOutcome::CannotReach << 0 << 1;
    }

    void failsAfterRedirects() {
        QFETCH(long, maxRedirects);
        QFETCH(QByteArray, location);
        QFETCH(HttpOutcome, outcome);
        QFETCH(int, status);
        QFETCH(int, requestCount);

        Server server;
        if (location == "SELF")
            location = server.url("/loop");
        server.setHandler([&](const Server::Request& request) {
            return request.target == "/garbage" ? Reply::raw("SSH-2.0-OpenSSH_9.2\r\n")
                                                : redirectTo(location);
        });
        HttpOptions options = testOptions();
        options.maxRedirects = maxRedirects;
        options.trustedLoopbackPortsForTesting = {portOf(location)};
        const HttpResult result = HttpClient(options).get(server.url("/loop"));
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.status, status);
        QCOMPARE(server.requests().size(), requestCount);
    }

    void refusesRedirectsToLocalAddresses_data() {
        // "OTHER" stands for the port of a second loopback server, as a service on the
        // user's machine.
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("viaProxy");
        QTest::addColumn<bool>("refused");

        const char* const local[][2] = {
            {"loopback, another port", "http://127.0.0.1:OTHER/secret"},
            {"loopback, elsewhere in 127/8", "http://127.1.2.3:OTHER/secret"},
            {"a name for loopback", "http://localhost:OTHER/secret"},
            {"IPv6 loopback", "http://[::1]:OTHER/secret"},
            {"IPv4-mapped loopback", "http://[::ffff:127.0.0.1]:OTHER/secret"},
            {"unspecified address", "http://0.0.0.0:OTHER/secret"},
            {"10/8", "http://10.20.30.40:OTHER/"},
            {"172.16/12", "http://172.31.255.254:OTHER/"},
            {"192.168/16", "https://192.168.1.1/admin"},
            {"link-local, cloud metadata", "http://169.254.169.254/latest/meta-data/"},
            {"IPv6 link-local", "http://[fe80::1]:OTHER/"},
            {"IPv6 unique local", "http://[fd12:3456::1]:OTHER/"},
            {"IPv4-mapped private", "http://[::ffff:192.168.0.1]:OTHER/"},
        };
        for (const auto& [name, location] : local) {
            QTest::newRow(name) << QByteArray(location) << false << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, through a proxy").arg(name)))
                << QByteArray(location) << true << true;
        }
        // The proxy resolves names, and a public address is the internet.
        QTest::newRow("public address, through a proxy")
            << QByteArray("http://203.0.113.7/avatar") << true << false;
        QTest::newRow("172.32 is public, through a proxy")
            << QByteArray("http://172.32.0.1/avatar") << true << false;
        QTest::newRow("a name, through a proxy")
            << QByteArray("http://q.qlogo.cn/moved") << true << false;
    }

    // The first host is whatever was asked for (the loopback server here) and a proxy is the
    // user's own; a redirect to this machine or its network is refused before any
    // connection to it, and before the proxy is asked for it.
    void refusesRedirectsToLocalAddresses() {
        QFETCH(QByteArray, location);
        QFETCH(bool, viaProxy);
        QFETCH(bool, refused);

        Server service([](const Server::Request&) { return Reply::http(200, "secret"); });
        location.replace("OTHER", QByteArray::number(service.port()));
        Server server([&](const Server::Request& request) {
            return request.target.contains("/start") ? redirectTo(location)
                                                     : Reply::http(200, "public");
        });
        test::EnvironmentGuard env;
        if (viaProxy)
            env.proxyThrough(server.url({}));
        const QByteArray start =
            viaProxy ? QByteArray("http://q.qlogo.cn/start") : server.url("/start");
        const HttpResult result = HttpClient(testOptions()).get(start);
        QCOMPARE(result.outcome, refused ? HttpOutcome::LocalRedirect : HttpOutcome::Ok);
        QCOMPARE(result.status, refused ? 302 : 200);
        if (!refused)
            QCOMPARE(result.body, QByteArray("public"));
        QCOMPARE(server.requests().size(), refused ? 1 : 2);
        QVERIFY(service.requests().isEmpty());
    }

    // A redirect to https goes to the https proxy, another loopback port: the user's own.
    void configuredProxiesStayTrusted() {
        Server tunnels([](const Server::Request&) { return Reply::http(403, "no tunnels"); });
        Server server([](const Server::Request&) { return redirectTo("https://q.qlogo.cn/x"); });
        test::EnvironmentGuard env;
        env.proxyThrough(server.url({}));
        env.set("https_proxy", "127.0.0.1:" + QByteArray::number(tunnels.port()));
        const HttpResult result = HttpClient(testOptions()).get("http://q.qlogo.cn/start");
        QCOMPARE(result.outcome, HttpOutcome::CannotReach); // the tunnel refused
        QCOMPARE(tunnels.requests().size(), 1);
        QCOMPARE(tunnels.requests()[0].method, QByteArray("CONNECT"));
    }

    // A proxy given by name is trusted at its own address only: a redirect to a local address
    // that merely shares its port is refused.
    void proxyByNameTrustsOnlyItsAddress() {
        Server proxy([](const Server::Request&) { return Reply::http(500, "unused"); });
        const QByteArray port = QByteArray::number(proxy.port());
        proxy.setHandler([port](const Server::Request&) {
            return redirectTo("https://192.168.1.1:" + port + "/x");
        });
        test::EnvironmentGuard env;
        env.set("http_proxy", "http://localhost:" + port);
        const HttpResult result = HttpClient(testOptions()).get("http://q.qlogo.cn/start");
        QCOMPARE(result.outcome, HttpOutcome::LocalRedirect);
        QCOMPARE(proxy.requests().size(), 1);
    }

    void failsWithoutAnswer_data() {
        // "PORT" stands for a live server's port, "CLOSED" for one nobody listens on.
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<HttpOutcome>("outcome");

        const HttpOutcome invalid = HttpOutcome::InvalidUrl;
        QTest::newRow("empty") << QByteArray() << invalid;
        QTest::newRow("only a fragment") << QByteArray("#http://127.0.0.1:PORT/") << invalid;
        QTest::newRow("no scheme") << QByteArray("127.0.0.1:PORT/headimg_dl") << invalid;
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1:PORT/a.jpg") << invalid;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << invalid;
        QTest::newRow("no host") << QByteArray("http://") << invalid;
        QTest::newRow("space") << QByteArray("http://127.0.0.1:PORT/a b.jpg") << invalid;
        QTest::newRow("line break")
            << QByteArray("http://127.0.0.1:PORT/a\r\nX-Injected: 1") << invalid;
        QTest::newRow("NUL") << QByteArrayLiteral("http://127.0.0.1:PORT/a\0b") << invalid;
        QTest::newRow("credentials") << QByteArray("http://user:secret@127.0.0.1:PORT/") << invalid;
        QTest::newRow("closed port")
            << QByteArray("http://127.0.0.1:CLOSED/headimg_dl") << HttpOutcome::CannotReach;
    }

    void failsWithoutAnswer() {
        QFETCH(QByteArray, url);
        QFETCH(HttpOutcome, outcome);

        Server server;
        url.replace("PORT", QByteArray::number(server.port()));
        url.replace("CLOSED", QByteArray::number(Server::unusedPort()));
        const HttpResult result = HttpClient(testOptions()).get(url);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.status, 0);
        QVERIFY(!result.detail.isEmpty());
        QVERIFY(server.requests().isEmpty());
    }

    void untrustedCertificateIsNamed_data() {
        QTest::addColumn<bool>("redirected");
        QTest::newRow("https URL") << false;
        QTest::newRow("redirect to https") << true;
    }

    void untrustedCertificateIsNamed() {
        QFETCH(bool, redirected);
#if defined(Q_OS_WIN)
        QSKIP("the test's https port needs OpenSSL; Schannel under Wine checks no certificate");
#endif
        const Server::UntrustedTlsPort tls;
        Server server([&](const Server::Request&) { return redirectTo(tls.url("/avatar")); });
        HttpOptions options = testOptions();
        options.trustedLoopbackPortsForTesting = {portOf(tls.url("/"))};
        const HttpResult result =
            HttpClient(options).get(redirected ? server.url("/a") : tls.url("/a"));
        QCOMPARE(result.outcome, HttpOutcome::BadCertificate);
        QVERIFY2(result.detail.contains("certificate"), qPrintable(result.detail));
        QCOMPARE(tls.connections(), 1);
    }

    void runsOnWorkerThreads() {
        Server server(
            [](const Server::Request& request) { return Reply::http(200, request.target); });
        const HttpClient client(testOptions());
        std::atomic<int> finished = 0;
        HttpResult results[2];
        std::jthread workers[2];
        for (int i = 0; i < 2; ++i) {
            workers[i] = std::jthread([&, i] {
                results[i] = client.get(server.url("/worker" + QByteArray::number(i)));
                ++finished;
            });
        }
        // The main thread keeps its event loop going meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(finished.load(), 2, 5000);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(results[i].outcome, HttpOutcome::Ok);
            QCOMPARE(results[i].body, "/worker" + QByteArray::number(i));
        }
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClientTest.moc"
