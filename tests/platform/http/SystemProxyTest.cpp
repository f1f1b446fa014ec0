/*
 * Checks which proxy a download takes, by pointing the system's own settings at a loopback server
 * and seeing what reaches it. Proxy variables are cleared and the settings written once, before
 * the first request, and the tests that make requests share that state. Each loopback server
 * answers with its own text, so the body of a reply tells the route. The two table-driven tests
 * need none of this and hand lists and patterns straight to SystemProxy's functions.
 */
#include "platform/http/SystemProxy.h"

#include "platform/http/HttpClient.h"
#include "support/EnvironmentGuard.h"
#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace pelomir;
using Server = LoopbackHttpServer;
using Reply = Server::Reply;
using Names = SystemProxy::Names;

// Lets Names be a column of a test table. The macro specialises a Qt template, so it stands
// outside every namespace and before the first use.
Q_DECLARE_METATYPE(pelomir::SystemProxy::Names)

namespace {

// The system's own proxy settings for the test's run: a proxy for http and https, with hosts
// under ".invalid"'s "direct" subdomain left out.
#ifdef Q_OS_WIN
// The user's Internet settings in the registry, put back as they were afterwards.
class SystemSettings {
public:
    // The key has to be open before the first setText, since saving and writing both go through
    // m_key.
    explicit SystemSettings(quint16 proxyPort) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                          nullptr);
        const QString port = QString::number(proxyPort);
        setText(L"ProxyServer", "http=127.0.0.1:" + port + ";https=127.0.0.1:" + port);
        setText(L"ProxyOverride", QStringLiteral("*.direct.invalid;<local>"));
        save(L"ProxyEnable");
        const DWORD enabled = 1;
        ::RegSetValueExW(m_key, L"ProxyEnable", 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&enabled), sizeof enabled);
    }
    // Values that existed get their old type and bytes back. The others are deleted, as an empty
    // value would still be a new setting.
    ~SystemSettings() {
        for (const Saved& saved : m_saved) {
            if (saved.present)
                ::RegSetValueExW(m_key, saved.name, 0, saved.type,
                                 reinterpret_cast<const BYTE*>(saved.value.constData()),
                                 DWORD(saved.value.size()));
            else
                ::RegDeleteValueW(m_key, saved.name);
        }
        ::RegCloseKey(m_key);
    }
    SystemSettings(const SystemSettings&) = delete;
    SystemSettings& operator=(const SystemSettings&) = delete;

private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    struct Saved {
        const wchar_t* name;
        bool present;
        DWORD type;
        QByteArray value;
    };
    // Must run before the value is written, or the test's own setting would be restored. The size
    // goes in as the buffer's room and comes out as the bytes stored.
    void save(const wchar_t* name) {
        Saved saved{name, false, 0, QByteArray(4096, '\0')};
        DWORD size = DWORD(saved.value.size());
        saved.present =
            ::RegQueryValueExW(m_key, name, nullptr, &saved.type,
                               reinterpret_cast<BYTE*>(saved.value.data()), &size) == ERROR_SUCCESS;
        saved.value.truncate(size);
        m_saved.push_back(saved);
    }
    // A REG_SZ value's size is in bytes and counts the closing null: with two-byte characters,
    // "abc" takes (3 + 1) * 2 = 8.
    void setText(const wchar_t* name, const QString& text) {
        save(name);
        const std::wstring value = text.toStdWString();
        ::RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         DWORD((value.size() + 1) * sizeof(wchar_t)));
    }

    HKEY m_key = nullptr;
    QList<Saved> m_saved;
};
#else
// The desktop's settings (GSettings) from a key file of the test's own, through GIO's
// key-file back end. GIO picks its back end once, so this comes before the first request.
class SystemSettings {
public:
    // GIO's key-file back end looks for this path under the configuration folder. The file is
    // flushed as it goes out of scope at the constructor's end.
    explicit SystemSettings(quint16 proxyPort) {
        const QString folder = m_config.path() + QStringLiteral("/glib-2.0/settings");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/keyfile"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings");
        const QByteArray port = QByteArray::number(proxyPort);
        // Here direct.invalid is written without a star and still has to cover its subdomains, as
        // the bypass test asks.
        file.write("[system/proxy]\nmode='manual'\n"
                   "ignore-hosts=['localhost', 'direct.invalid']\n\n"
                   "[system/proxy/http]\nhost='127.0.0.1'\nport=" +
                   port + "\n\n[system/proxy/https]\nhost='127.0.0.1'\nport=" + port + "\n");
        m_environment.set("GSETTINGS_BACKEND", "keyfile");
        // readsKdeSettingsOnKde reads this variable back to place its own file in the same
        // temporary folder.
        m_environment.set("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

private:
    QTemporaryDir m_config;
    test::EnvironmentGuard m_environment;
};
#endif

// Two seconds to connect and ten in all, so that a request with nowhere to go ends soon instead of
// holding up the run.
HttpOptions quickOptions() {
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 10000;
    return options;
}

} // namespace

class SystemProxyTest : public QObject {
    Q_OBJECT

private:
    test::EnvironmentGuard m_environment;
    Server m_proxy{[](const Server::Request&) { return Reply::http(200, "through the proxy"); }};
    // Built in initTestCase rather than with the object, as it must come after the variables are
    // cleared.
    std::unique_ptr<SystemSettings> m_settings;

private Q_SLOTS:
    // A proxy variable wins over the settings, so an inherited one would hide what is tested. Both
    // spellings go, as names are case-sensitive outside Windows.
    void initTestCase() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            m_environment.unset(name);
        m_settings = std::make_unique<SystemSettings>(m_proxy.port());
    }
    void cleanupTestCase() { m_settings.reset(); }

    // A proxy set only in the system's settings carries a download; the request is the
    // proxy's form, for the URL asked for.
    void downloadsThroughTheSystemsProxy() {
        const QByteArray url = "http://q.qlogo.cn/headimg_dl?dst_uin=10001&spec=640";
        // The server's list of requests is shared by the tests, so only its growth is checked.
        const qsizetype before = m_proxy.requests().size();
        const HttpResult result = HttpClient(quickOptions()).get(url);
        QCOMPARE(result.body, QByteArray("through the proxy"));
        QCOMPARE(result.outcome, HttpOutcome::Ok);
        const QList<Server::Request> requests = m_proxy.requests();
        QCOMPARE(requests.size(), before + 1);
        // A proxy is sent the whole URL as the request target, where a server asked directly would
        // see only the path and the query.
        QCOMPARE(requests.last().target, url);
        // The answer's scheme is how to talk to the proxy, so it stays http for an https URL.
        QCOMPARE(SystemProxy::forUrl("https://q.qlogo.cn/x"),
                 "http://127.0.0.1:" + QByteArray::number(m_proxy.port()));
    }

    // What the settings leave out, and this machine itself, go direct; a proxy variable wins.
    void bypassesAndVariables() {
        const qsizetype before = m_proxy.requests().size();
        QCOMPARE(SystemProxy::forUrl("http://cdn.direct.invalid/a.jpg"), QByteArray());
        // Names under .invalid never resolve, so a direct attempt has to fail; had the proxy been
        // used, its 200 would have come back.
        QCOMPARE(HttpClient(quickOptions()).get("http://cdn.direct.invalid/a.jpg").outcome,
                 HttpOutcome::CannotReach);
        Server direct([](const Server::Request&) { return Reply::http(200, "direct"); });
        QCOMPARE(HttpClient(quickOptions()).get(direct.url("/a.jpg")).body, QByteArray("direct"));
        QCOMPARE(m_proxy.requests().size(), before);

        Server variable([](const Server::Request&) { return Reply::http(200, "variable"); });
        test::EnvironmentGuard environment;
        environment.set("http_proxy", variable.url({}));
        // The settings would send this host to m_proxy, so a reply from the second server shows
        // that the variable came first.
        QCOMPARE(HttpClient(quickOptions()).get("http://q.qlogo.cn/x").body, "variable");
        QCOMPARE(m_proxy.requests().size(), before);
    }

    // On a KDE desktop its own settings decide, KDE's way of writing them included.
    void readsKdeSettingsOnKde() {
#ifdef Q_OS_WIN
        QSKIP("a Linux desktop's settings");
#endif
        Server kde([](const Server::Request&) { return Reply::http(200, "through KDE's proxy"); });
        const QByteArray port = QByteArray::number(kde.port());
        QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kioslaverc"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The http entry has a scheme and a space before the port, the https one a colon and no
        // scheme. Both must come out as the same URL.
        file.write("[Proxy Settings]\nProxyType=1\nhttpProxy=http://127.0.0.1 " + port +
                   "\nhttpsProxy=127.0.0.1:" + port + "\nNoProxyFor=direct.invalid,localhost\n");
        file.close();
        test::EnvironmentGuard environment;
        environment.set("XDG_CURRENT_DESKTOP", "KDE");
        const HttpResult result = HttpClient(quickOptions()).get("http://q.qlogo.cn/x");
        QCOMPARE(result.body, QByteArray("through KDE's proxy"));
        QCOMPARE(SystemProxy::forUrl("https://q.qlogo.cn/x"), "http://127.0.0.1:" + port);
        QCOMPARE(SystemProxy::forUrl("http://cdn.direct.invalid/x"), QByteArray());
        // The file has a single group, so an appended line falls into it. The list now names the
        // hosts that do use the proxy, which swaps both answers, and the running process has to
        // notice.
        QVERIFY(file.open(QIODevice::Append));
        file.write("ReversedException=true\n");
        file.close();
        QCOMPARE(SystemProxy::forUrl("http://q.qlogo.cn/x"), QByteArray());
        QCOMPARE(SystemProxy::forUrl("http://cdn.direct.invalid/x"), "http://127.0.0.1:" + port);
        QVERIFY(file.remove());
    }

    void readsWindowsServerLists_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("http");
        QTest::addColumn<QByteArray>("https");

        QTest::newRow("one for all")
            << QByteArray("proxy.corp:8080") << QByteArray("http://proxy.corp:8080")
            << QByteArray("http://proxy.corp:8080");
        QTest::newRow("per scheme") << QByteArray("http=a:80;https=b:443;ftp=c:21")
                                    << QByteArray("http://a:80") << QByteArray("http://b:443");
        QTest::newRow("spaces, capitals, a scheme written")
            << QByteArray(" HTTP = a:80 ; https=http://b:8443 ") << QByteArray("http://a:80")
            << QByteArray("http://b:8443");
        QTest::newRow("only http")
            << QByteArray("http=a:80") << QByteArray("http://a:80") << QByteArray();
        // The socks entry serves only a scheme without one of its own: http falls back to it,
        // https keeps b:443.
        QTest::newRow("socks for the rest")
            << QByteArray("https=b:443;socks=s:1080") << QByteArray("socks4a://s:1080")
            << QByteArray("http://b:443");
        QTest::newRow("empty entries") << QByteArray(";http=;") << QByteArray() << QByteArray();
    }
    void readsWindowsServerLists() {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, http);
        QFETCH(QByteArray, https);
        QCOMPARE(SystemProxy::fromServerList(list, "http"), http);
        QCOMPARE(SystemProxy::fromServerList(list, "https"), https);
    }

    // Names decides whether a bare name also covers what lies under it; patterns with a star or a
    // leading dot do so under Exact as well.
    void matchesBypassEntries_data() {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<Names>("names");
        QTest::addColumn<bool>("bypassed");

        const QByteArray corp = "intranet.corp.example";
        QTest::newRow("wildcard") << QByteArray("*.corp.example") << corp << Names::Exact << true;
        QTest::newRow("wildcard, other domain")
            << QByteArray("*.corp.example") << QByteArray("corp.example.com") << Names::Exact
            << false;
        QTest::newRow("wildcard in the middle")
            << QByteArray("a*b*c.example") << QByteArray("axxbyyc.example") << Names::Exact << true;
        // Thirty stars can be spread over sixty letters in about 10^17 ways, and the missing b
        // fails each of them.
        QTest::newRow("many stars, no match") // would take years when matched by backtracking
            << QByteArray("*a").repeated(30) + "b" << QByteArray(60, 'a') << Names::Exact << false;
        QTest::newRow("address wildcard")
            << QByteArray("10.*") << QByteArray("10.1.2.3") << Names::Exact << true;
        QTest::newRow("leading dot") << QByteArray(".corp.example") << corp << Names::Exact << true;
        // The same pair as in the next row, where only Names differs and turns the answer.
        QTest::newRow("name, exact") << QByteArray("corp.example") << corp << Names::Exact << false;
        QTest::newRow("name, subdomains")
            << QByteArray("corp.example") << corp << Names::WithSubdomains << true;
        // The host does end in the pattern's letters, but a dot must stand before them.
        QTest::newRow("name, not a suffix of a label")
            << QByteArray("corp.example") << QByteArray("mycorp.example") << Names::WithSubdomains
            << false;
        QTest::newRow("capitals") << QByteArray("INTRANET.Corp.Example") << corp << Names::Exact
                                  << true;
        QTest::newRow("<local>, plain name")
            << QByteArray("<local>") << QByteArray("printer") << Names::Exact << true;
        QTest::newRow("<local>, dotted name")
            << QByteArray("<local>") << corp << Names::Exact << false;
        // This address has no dot either, so the absence of a dot is not enough to make a host
        // local.
        QTest::newRow("<local>, IPv6")
            << QByteArray("<local>") << QByteArray("fe80::1") << Names::Exact << false;
        QTest::newRow("range in") << QByteArray("192.168.0.0/16") << QByteArray("192.168.7.1")
                                  << Names::WithSubdomains << true;
        QTest::newRow("range out") << QByteArray("192.168.0.0/16") << QByteArray("192.169.0.1")
                                   << Names::WithSubdomains << false;
        // Twelve bits cover the first byte and the top half of the second. 16 and 31 are 0001 0000
        // and 0001 1111 and agree in that half; 32 is 0010 0000 and falls outside.
        QTest::newRow("range, odd prefix")
            << QByteArray("172.16.0.0/12") << QByteArray("172.31.255.1") << Names::WithSubdomains
            << true;
        QTest::newRow("range, odd prefix, out")
            << QByteArray("172.16.0.0/12") << QByteArray("172.32.0.1") << Names::WithSubdomains
            << false;
        QTest::newRow("IPv6 range")
            << QByteArray("fe80::/10") << QByteArray("febf::1") << Names::WithSubdomains << true;
        QTest::newRow("range, a name") << QByteArray("10.0.0.0/8") << QByteArray("ten.example")
                                       << Names::WithSubdomains << false;
        QTest::newRow("bracketed address")
            << QByteArray("[::1]") << QByteArray("::1") << Names::Exact << true;
        // Treated as a name, the host would be a subdomain of the pattern; an address matches only
        // whole.
        QTest::newRow("address, no subdomains")
            << QByteArray("1.2.3.4") << QByteArray("5.1.2.3.4") << Names::WithSubdomains << false;
        QTest::newRow("empty") << QByteArray("") << QByteArray("a") << Names::Exact << false;
    }
    void matchesBypassEntries() {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, host);
        QFETCH(Names, names);
        QFETCH(bool, bypassed);
        QCOMPARE(SystemProxy::bypasses({pattern}, host, names), bypassed);
    }
};

QTEST_GUILESS_MAIN(SystemProxyTest)
#include "SystemProxyTest.moc"
