#include "features/DownloadHandler.h"

#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "features/ControlNames.h"
#include "platform/PropertyIds.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace pelomir;
using Reply = LoopbackHttpServer::Reply;

namespace {

QByteArray picture(const char* format, QColor color) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const QByteArray kTarget =
    "http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=10001&src_uin=zelvor.example&fid=blog&spec=100";

// The real window, with the avatar host reached through a loopback proxy.
struct Fixture {
    LoopbackHttpServer server;
    std::unique_ptr<MainWindow> main = MainWindow::load(mainWindowDescription());

    Fixture() {
        qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(server.port()));
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
        HttpOptions options;
        options.totalTimeoutMs = 1500;
        main->downloadHandler().setOptions(options);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }
    ~Fixture() { qunsetenv("http_proxy"); }

    SkinPicture* avatar() { return main->runTime().control<SkinPicture>(names::AvatarBox); }
    void type(const QString& text) {
        main->runTime().writeProperty(names::NumberBox, prop::EditText, text);
    }
    // Clicks the download button; returns the message shown, if any.
    test::SeenMessage download() {
        test::SeenMessage seen;
        test::acceptNextMessage(&seen);
        QSignalSpy done(&main->downloadHandler(), &DownloadHandler::finished);
        test::PointerDriver(main->window()).click({228, 140});
        if (done.isEmpty()) {
            done.wait(10000);
        }
        QTest::qWait(20); // lets a pending message box be driven
        return seen;
    }
};

} // namespace

class DownloadHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servedPictureIsShown_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("extraHeaders");
        QTest::newRow("png") << picture("PNG", Qt::green) << QByteArray();
        QTest::newRow("jpeg") << picture("JPEG", Qt::blue) << QByteArray();
        QTest::newRow("redirected") << picture("PNG", Qt::red) << QByteArray("redirect");
    }
    void servedPictureIsShown() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, extraHeaders);
        Fixture f;
        f.server.setHandler([&](const LoopbackHttpServer::Request& r) {
            if (!extraHeaders.isEmpty() && !r.target.contains("moved")) {
                return Reply::http(302, {}, "Location: http://q.qlogo.cn/moved\r\n");
            }
            return Reply::http(200, body, "Content-Type: image/png\r\n");
        });
        f.type(" 10001 ");
        const test::SeenMessage seen = f.download();
        QVERIFY2(!seen.shown, qPrintable(seen.text));
        QCOMPARE(f.avatar()->pictureBytes(), body);

        const auto requests = f.server.requests();
        QCOMPARE(requests.size(), extraHeaders.isEmpty() ? 1 : 2);
        const auto& r = requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, kTarget);
        QCOMPARE(r.version, QByteArray("HTTP/1.0"));
        QCOMPARE(r.header("User-Agent"),
                 QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
        QCOMPARE(r.header("Accept"), QByteArray("*/*"));
        QCOMPARE(r.header("Host"), QByteArray("q.qlogo.cn"));
        QCOMPARE(r.headerLines.size(), 3);
    }

    void invalidNumberSendsNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("letters") << "12345a";
        QTest::newRow("ampersand") << "12345&fid=x";
        QTest::newRow("hash") << "123456#";
        QTest::newRow("inner space") << "123 456";
        QTest::newRow("too short") << "1234";
        QTest::newRow("too long") << "1234567890123";
        QTest::newRow("full-width digits") << "１２３４５６";
    }
    void invalidNumberSendsNothing() {
        QFETCH(QString, typed);
        Fixture f;
        const QByteArray before = f.avatar()->pictureBytes();
        f.type(typed);
        const test::SeenMessage seen = f.download();
        QVERIFY(seen.shown);
        QVERIFY(seen.text.contains("QQ号码"));
        QVERIFY(f.server.requests().isEmpty());
        QCOMPARE(f.avatar()->pictureBytes(), before);
    }

    void validNumbersAreSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("five digits") << "10001" << QByteArray("10001");
        QTest::newRow("twelve digits") << "123456789012" << QByteArray("123456789012");
        QTest::newRow("spaces around") << "\t 88888 \n" << QByteArray("88888");
    }
    void validNumbersAreSent() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        Fixture f;
        f.server.setHandler(
            [](const auto&) { return Reply::http(200, picture("PNG", Qt::green)); });
        f.type(typed);
        f.download();
        QCOMPARE(f.server.requests().size(), 1);
        const QByteArray expected = "dst_uin=" + sent + "&src_uin=";
        QVERIFY(f.server.requests().first().target.contains(expected));
    }

    void failureKeepsThePictureAndSaysWhy_data() {
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("says");
        QTest::newRow("404 with html") << 0 << "HTTP 404";
        QTest::newRow("500") << 1 << "HTTP 500";
        QTest::newRow("not a picture") << 2 << "不是图片";
        QTest::newRow("cut off") << 3 << "没有下载完整";
        QTest::newRow("redirect to file") << 4 << "不支持的地址";
        QTest::newRow("redirect loop") << 5 << "转向次数太多";
        QTest::newRow("too large") << 6 << "太大";
        QTest::newRow("never answers") << 7 << "超时";
        QTest::newRow("empty body") << 8 << "不是图片";
        QTest::newRow("picture bomb") << 9 << "太大";
    }
    void failureKeepsThePictureAndSaysWhy() {
        QFETCH(int, script);
        QFETCH(QString, says);
        Fixture f;
        f.server.setHandler([script](const LoopbackHttpServer::Request&) {
            switch (script) {
            case 0:
                return Reply::http(404, "<html>not found</html>", "Content-Type: text/html\r\n");
            case 1:
                return Reply::http(500, {});
            case 2:
                return Reply::http(200, "<html>hello</html>");
            case 3: {
                const QByteArray png = picture("PNG", Qt::green);
                return Reply::raw("HTTP/1.0 200 OK\r\nContent-Length: " +
                                  QByteArray::number(png.size() * 2) + "\r\n\r\n" + png);
            }
            case 4:
                return Reply::http(302, {}, "Location: file:///etc/passwd\r\n");
            case 5:
                return Reply::http(302, {}, "Location: http://q.qlogo.cn/again\r\n");
            case 6:
                return Reply::raw("HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\nxx");
            case 7:
                return Reply::neverAnswer();
            case 8:
                return Reply::http(200, {});
            default:
                return Reply::http(200, test::makePngHeader({100000, 100000}));
            }
        });
        const QByteArray before = f.avatar()->pictureBytes();
        f.type("10001");
        const test::SeenMessage seen = f.download();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString("Zelvor提示：获取头像失败"));
        QVERIFY2(seen.text.contains(says), qPrintable(seen.text));
        QCOMPARE(f.avatar()->pictureBytes(), before);
        QVERIFY(f.avatar()->hasPicture());
    }

    void noServerListening() {
        Fixture f;
        qputenv("http_proxy",
                "http://127.0.0.1:" + QByteArray::number(LoopbackHttpServer::unusedPort()));
        const QByteArray before = f.avatar()->pictureBytes();
        f.type("10001");
        const test::SeenMessage seen = f.download();
        QVERIFY(seen.text.contains("无法连接"));
        QCOMPARE(f.avatar()->pictureBytes(), before);
    }

    void busyWindowPaintsButIgnoresInput() {
        Fixture f;
        const QByteArray png = picture("PNG", Qt::green);
        f.server.setHandler([png](const auto&) {
            Reply r = Reply::http(200, png);
            r.chunkSize = 64;
            r.chunkDelayMs = 40;
            return r;
        });
        f.type("10001");
        DownloadHandler& handler = f.main->downloadHandler();
        QSignalSpy done(&handler, &DownloadHandler::finished);
        test::PointerDriver pointer(f.main->window());
        pointer.click({228, 140});
        QVERIFY(handler.busy());
        auto* button = f.main->runTime().control<SkinButton>(names::DownloadButton);
        QVERIFY(button->text().contains("正在获取"));
        // A click on save, or the keys of save and import, do nothing while busy: no message
        // box or file dialog appears.
        test::ScriptedPrompts prompts;
        f.main->runTime().setPrompts(&prompts);
        pointer.click({228, 184});
        QWindow* window = f.main->window()->windowHandle();
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!f.main->window()->grab().isNull()); // still paints
        QVERIFY(done.wait(10000));
        QVERIFY(prompts.messages().empty());
        QVERIFY(prompts.fileRequests().empty());
        QCOMPARE(f.avatar()->pictureBytes(), png);
        QCOMPARE(button->text(), QString("获取QQ头像\r\n不清晰请本地导入"));
    }

    void closingDuringADownloadAbortsIt() {
        Fixture f;
        f.server.setHandler([](const auto&) { return Reply::neverAnswer(); });
        HttpOptions slow;
        slow.totalTimeoutMs = 60'000;
        f.main->downloadHandler().setOptions(slow);
        f.type("10001");
        test::PointerDriver(f.main->window()).click({228, 140});
        QVERIFY(f.main->downloadHandler().busy());
        QTRY_COMPARE(f.server.requests().size(), 1);
        QElapsedTimer clock;
        clock.start();
        f.main.reset();
        QVERIFY(clock.elapsed() < 5000);
    }

    void enterInTheNumberBoxDownloads() {
        Fixture f;
        const QByteArray png = picture("PNG", Qt::yellow);
        f.server.setHandler([png](const auto&) { return Reply::http(200, png); });
        auto* box = f.main->runTime().control<SkinEdit>(names::NumberBox);
        box->setFocus();
        QTest::keyClicks(box, "10001");
        QSignalSpy done(&f.main->downloadHandler(), &DownloadHandler::finished);
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(done.wait(10000));
        QCOMPARE(f.avatar()->pictureBytes(), png);
    }
};

QTEST_MAIN(DownloadHandlerTest)
#include "DownloadHandlerTest.moc"
