// The avatar server as an adversary: odd statuses, redirects that lead nowhere, bodies that
// never end or lie about their length, broken connections and answers that are no HTTP at
// all, all through the real window's download button. Whatever arrives, the window keeps
// painting, the avatar shown before stays, and the message says what went wrong.
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/DownloadHandler.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/EnvironmentGuard.h"
#include "support/EventCounter.h"
#include "support/LoopbackHttpServer.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <functional>

using namespace pelomir;
using Reply = LoopbackHttpServer::Reply;
using Hops = QList<Reply>;

Q_DECLARE_METATYPE(pelomir::LoopbackHttpServer::Reply)

namespace {

const QPoint kDownloadButton(228, 140);
const QString kFailedTitle = QStringLiteral("Zelvor提示：获取头像失败");

QByteArray picture() {
    return test::fixtureBytes(QStringLiteral("grid.png"));
}

Reply redirect(int status, const QByteArray& location, const QByteArray& body = {}) {
    return Reply::http(status, body, "Location: " + location + "\r\n");
}

Reply paced(Reply reply, qsizetype chunkSize, int delayMs) {
    reply.chunkSize = chunkSize;
    reply.chunkDelayMs = delayMs;
    return reply;
}

// The header of a real JPEG, its frame claiming 65500 x 65500 pixels.
QByteArray jpegBomb() {
    QByteArray bytes = test::makeLargeJpeg(QSize(16, 16));
    const qsizetype frame = bytes.indexOf("\xff\xc0");
    if (frame < 0) {
        qWarning("no baseline frame in the test JPEG");
        return bytes;
    }
    const char side[] = "\xff\xdc\xff\xdc"; // height, width
    bytes.replace(frame + 5, 4, side, 4);
    return bytes;
}

// The real window, every request reaching the loopback server as its HTTP proxy (the https
// one included, so a redirect to https never leaves the machine). The n-th request gets
// hops[n % hops.size()].
struct Fixture {
    test::EnvironmentGuard env;
    LoopbackHttpServer server;
    test::ScriptedPrompts prompts; // made before the window and gone after it
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());
    std::atomic<int> served = 0;
    std::function<void()> onRequest; // on the server's thread, before each answer

    explicit Fixture(const Hops& hops, int timeoutMs) {
        env.proxyThrough(server.url({}));
        env.set("https_proxy", server.url({}));
        server.setHandler([this, hops](const LoopbackHttpServer::Request&) {
            if (onRequest) {
                onRequest();
            }
            return hops[served++ % hops.size()];
        });
        HttpOptions options;
        options.connectTimeoutMs = 1000;
        options.totalTimeoutMs = timeoutMs;
        main->download().setOptions(options);
        main->setPrompts(&prompts);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
        main->controls().number->setText(QStringLiteral("10001"));
    }

    SkinPicture* avatar() { return main->controls().avatar; }
    const PictureRef& avatarPicture() { return main->document().picture(Layer::Avatar); }
};

} // namespace

class HostileServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerIsShownOrRefused_data();
    void answerIsShownOrRefused();
};

void HostileServerTest::answerIsShownOrRefused_data() {
    QTest::addColumn<Hops>("hops");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("says"); // empty: the picture is shown, no message

    const QByteArray png = picture();
    const QByteArray pngHeaders = "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n";
    const QByteArray fullLength = "Content-Length: " + QByteArray::number(png.size()) + "\r\n";
    // Rows that end by the answer alone get a budget no loaded machine reaches; only the
    // paced rows test the transfer's own time limit.
    const int quick = 20000;

    QTest::newRow("204 without body")
        << Hops{Reply::raw("HTTP/1.0 204 No Content\r\n\r\n")} << quick << "空的回应";
    QTest::newRow("204 with body")
        << Hops{Reply::raw("HTTP/1.0 204 No Content\r\n" + fullLength + "\r\n" + png)} << quick
        << "空的回应";
    QTest::newRow("301 without location")
        << Hops{Reply::http(301, "<html>moved</html>")} << quick << "HTTP 301";
    QTest::newRow("302 without location or body")
        << Hops{Reply::raw("HTTP/1.0 302 Found\r\n\r\n")} << quick << "HTTP 302";
    QTest::newRow("301 with body, then the picture")
        << Hops{redirect(301, "http://q.qlogo.cn/moved", "<html>moved</html>"),
                Reply::http(200, png)}
        << quick << "";
    QTest::newRow("404 without body")
        << Hops{Reply::http(404, {})} << quick << "HTTP 404（找不到头像）";
    QTest::newRow("500 with page")
        << Hops{Reply::http(500, "<html>oops</html>", "Content-Type: text/html\r\n")} << quick
        << "HTTP 500（服务器内部错误）";
    QTest::newRow("redirects back and forth")
        << Hops{redirect(301, "http://q.qlogo.cn/a"), redirect(302, "http://q.qlogo.cn/b")} << quick
        << "转向次数太多";
    QTest::newRow("redirect to ftp")
        << Hops{redirect(302, "ftp://q.qlogo.cn/avatar.png")} << quick << "不支持的地址";
    QTest::newRow("redirect to data")
        << Hops{redirect(302, "data:image/png;base64,iVBORw0KGgo=")} << quick << "不支持的地址";
    // The proxy answers the tunnel request of the second hop with a refusal.
    QTest::newRow("redirect to https, tunnel refused")
        << Hops{redirect(302, "https://q.qlogo.cn/x"), Reply::http(403, "no tunnels")} << quick
        << "无法连接";
    const QByteArray wantsLogin = "Proxy-Authenticate: Basic realm=\"office\"\r\n";
    QTest::newRow("proxy wants a login")
        << Hops{Reply::http(407, "<html>login</html>", wantsLogin)} << quick << "代理要求登录";
    QTest::newRow("redirect to https, tunnel wants a login")
        << Hops{redirect(302, "https://q.qlogo.cn/x"), Reply::http(407, "login", wantsLogin)}
        << quick << "代理要求登录";
    QTest::newRow("body that never ends")
        << Hops{paced(Reply::raw(pngHeaders + "\r\n" + png + QByteArray(8 << 20, '\0')), 4096, 2)}
        << 800 << "超时";
    QTest::newRow("one byte every 200 ms")
        << Hops{paced(Reply::raw(pngHeaders + fullLength + "\r\n" + png), 1, 200)} << 1200
        << "超时";
    QTest::newRow("length smaller than the body")
        << Hops{Reply::raw(pngHeaders + "Content-Length: 40\r\n\r\n" + png)} << quick << "已损坏";
    Reply reset = Reply::raw(pngHeaders + fullLength + "\r\n" + png.left(png.size() / 2));
    reset.ending = Reply::Ending::Reset;
    reset.pauseBeforeEndingMs = 100;
    QTest::newRow("reset mid-body") << Hops{reset} << quick << "没有下载完整";
    QTest::newRow("garbage instead of HTTP")
        << Hops{Reply::raw(QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11))} << quick
        << "无法连接";
    QTest::newRow("HTTP/0.9: the body alone") << Hops{Reply::raw(png)} << quick << "无法连接";
    QTest::newRow("jpeg bomb") << Hops{Reply::http(200, jpegBomb())} << quick << "太大";
}

void HostileServerTest::answerIsShownOrRefused() {
    QFETCH(Hops, hops);
    QFETCH(int, timeoutMs);
    QFETCH(QString, says);
    Fixture f(hops, timeoutMs);
    const PictureRef before = f.avatarPicture();
    const QImage shownBefore = f.avatar()->grab().toImage();
    DownloadHandler& handler = f.main->download();

    // Each request the server takes is told to the window's thread, which repaints the avatar
    // box then. The news is queued before the answer goes out, so before the download can
    // end: a window that paints during the download gets it while still busy, one whose
    // event loop the download blocked only once the download is over.
    test::EventCounter painted(QEvent::Paint);
    f.avatar()->installEventFilter(&painted);
    int paintedWhileBusy = 0;
    f.onRequest = [&] {
        QMetaObject::invokeMethod(
            f.avatar(),
            [&] {
                const int paintsBefore = painted.count;
                if (handler.busy()) {
                    f.avatar()->repaint();
                    paintedWhileBusy += painted.count > paintsBefore ? 1 : 0;
                }
            },
            Qt::QueuedConnection);
    };

    QSignalSpy done(&handler, &DownloadHandler::finished);
    test::PointerDriver(f.main->window()).click(kDownloadButton);
    // A quick answer may end the download within the click's own event processing.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), timeoutMs + 8000);
    QCOMPARE(done.size(), 1);
    QVERIFY(paintedWhileBusy >= 1);
    QVERIFY(!handler.busy());
    QCOMPARE(f.main->controls().download->text(), QString("获取QQ头像\r\n不清晰请本地导入"));
    QVERIFY(f.avatarPicture());
    const auto& messages = f.prompts.messages();
    if (says.isEmpty()) {
        QVERIFY2(messages.empty(), qPrintable(f.prompts.lastMessage().text));
        QVERIFY(f.avatarPicture() != before);
        QCOMPARE(f.avatarPicture()->sourceSize(), QSize(4, 3)); // grid.png
        QVERIFY(f.avatar()->grab().toImage() != shownBefore);
        return;
    }
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages.front().title, kFailedTitle);
    QVERIFY2(messages.front().text.contains(says), qPrintable(messages.front().text));
    QCOMPARE(f.avatarPicture(), before);
    QCOMPARE(f.avatar()->grab().toImage(), shownBefore);
}

QTEST_MAIN(HostileServerTest)
#include "HostileServerTest.moc"
