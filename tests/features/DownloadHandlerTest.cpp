/*
 * Drives the avatar download in the real window, from the number box through HTTP to the picture
 * on show and its single undo step. A loopback server poses as the avatar host's proxy: a test
 * sets its handler, types a number, starts the download and then looks at the requests received,
 * the messages shown and the document. Refused numbers, failed transfers and cancelled ones must
 * leave the starting avatar in place. The later tests are about timing: the window keeps answering
 * while work goes on, a cancelled result is never shown, and closing does not wait for the
 * network.
 */
#include "features/DownloadHandler.h"

#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/BackgroundWork.h"
#include "features/EditController.h"
#include "features/HeldPicture.h"
#include "features/Messages.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/EnvironmentGuard.h"
#include "support/HeldHook.h"
#include "support/KeyDriver.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <thread>

using namespace pelomir;
using Reply = LoopbackHttpServer::Reply;

namespace {

// One flat colour, so that Fixture::shows can judge the whole picture by its pixel at 20, 20, even
// after JPEG loss.
QByteArray picture(const char* format, QColor color) {
    return test::encoded(test::filled({40, 40}, color), format);
}

// The target is a whole address rather than a path, because that is how a request is put to an
// HTTP proxy.
const QByteArray kTarget =
    "http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=10001&src_uin=zelvor.example&fid=blog&spec=100";

// The real window, with the avatar host reached through a loopback proxy; its prompts are
// scripted unless the desktop's are asked for.
struct Fixture {
    // Fields are destroyed in reverse order, so the window goes first, while the prompts it points
    // to, the server and the changed environment are still there. Keep main below them.
    test::EnvironmentGuard env;
    LoopbackHttpServer server;
    test::ScriptedPrompts prompts;
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());
    // Needs main to be loaded already, so it must stay declared after it. Tests compare against it
    // to see that the avatar was not replaced.
    const PictureRef starting = main->document().picture(Layer::Avatar);
    bool desktop = false;

    explicit Fixture(bool desktopPrompts = false) : desktop(desktopPrompts) {
        if (!desktop) {
            main->setPrompts(&prompts);
        }
        env.proxyThrough(server.url({})); // an https hop goes straight to the loopback TLS port
        HttpOptions options;
        options.totalTimeoutMs = 1500;
        // Short enough that a server which never answers is given up after 1.5 seconds, well
        // within the 10 seconds that download() waits.
        main->download().setOptions(options);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }

    SkinPicture* avatar() const { return main->controls().avatar; }
    const PictureRef& avatarPicture() const { return main->document().picture(Layer::Avatar); }
    // The avatar is the served picture, as one step to take back.
    bool shows(const QByteArray& body) const {
        const QImage served = QImage::fromData(body);
        const PictureRef& now = avatarPicture();
        // A null picture is ruled out before it is used, and the starting one before any colours
        // are compared, so an avatar left as it was never passes.
        if (!now || now == starting || now->sourceSize() != served.size()) {
            return false;
        }
        const QColor a = now->image().pixelColor(20, 20);
        const QColor b = served.pixelColor(20, 20);
        // JPEG shifts colours a little, so the three channel differences may add up to 12: 4 + 4 +
        // 4 passes, 13 in one channel does not. The undo count must be exactly 1, so this suits
        // only a document with no other step.
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <=
                   12 &&
               main->editor().history().undoCount() == 1;
    }
    // Puts the text in without any key, paste or input-method event, so the download's own check
    // gets to see text that is not plain digits.
    void type(const QString& text) { main->controls().number->setText(text); }
    // Types the number into its box, focused, and presses Return there; returns the box.
    SkinEdit* enter(const char* number) const {
        SkinEdit* box = main->controls().number;
        // Focus comes first, because callers go on to send Esc and Return to whichever widget has
        // the focus.
        box->setFocus();
        QTest::keyClicks(box, number);
        QTest::keyClick(box, Qt::Key_Return);
        return box;
    }
    // Clicks the download button; returns the message shown, if any.
    test::SeenMessage download() {
        test::SeenMessage seen;
        if (desktop) {
            // Has to be arranged before the click: a desktop message box runs its own event loop,
            // and nothing after the click would run until it is closed.
            test::acceptNextMessage(&seen);
        }
        // Messages from an earlier download stay in the list, so only a longer list means that
        // this one had something to say.
        const size_t shownBefore = prompts.messages().size();
        // The spy must exist before the click, because a refused number can finish within the
        // click itself. For the same reason the wait is skipped if the signal is already in;
        // waiting for a second one would cost the full 10 seconds.
        QSignalSpy done(&main->download(), &DownloadHandler::finished);
        test::PointerDriver(main->window()).click({228, 140});
        if (done.isEmpty()) {
            done.wait(10000);
        }
        QTest::qWait(20); // lets a pending message box be driven
        if (prompts.messages().size() > shownBefore) {
            seen.text = prompts.lastMessage().text;
            seen.title = prompts.lastMessage().title;
            seen.shown = true;
        }
        return seen;
    }
};

// Time-outs far beyond any test's run: only a cancel ends the transfer.
HttpOptions hanging() {
    HttpOptions options;
    options.connectTimeoutMs = 60'000;
    options.totalTimeoutMs = 60'000;
    return options;
}

} // namespace

// Each test, and each row of a test, builds its own Fixture, so window, server, history and
// prompts start fresh and nothing carries over.
class DownloadHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The second column serves as a flag: if it is not empty, the server first answers with a
    // redirect, and its text is not sent.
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
            // The redirected address contains "moved", so the second request gets the picture
            // instead of another redirect.
            if (!extraHeaders.isEmpty() && !r.target.contains("moved")) {
                return Reply::http(302, {}, "Location: http://q.qlogo.cn/moved\r\n");
            }
            // Says PNG for the JPEG row too, so the picture has to be recognised by its bytes, not
            // by this header.
            return Reply::http(200, body, "Content-Type: image/png\r\n");
        });
        // The spaces must be gone from the request, as the comparison with kTarget checks.
        f.type(" 10001 ");
        const test::SeenMessage seen = f.download();
        QVERIFY2(!seen.shown, qPrintable(seen.text));
        QVERIFY(f.shows(body));

        const auto requests = f.server.requests();
        QCOMPARE(requests.size(), extraHeaders.isEmpty() ? 1 : 2);
        // In the redirected row too, the first request is the one made from the typed number; the
        // second goes to the moved address.
        const auto& r = requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, kTarget);
        QCOMPARE(r.version, QByteArray("HTTP/1.0"));
        QCOMPARE(r.header("User-Agent"),
                 QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
        QCOMPARE(r.header("Accept"), QByteArray("*/*"));
        QCOMPARE(r.header("Host"), QByteArray("q.qlogo.cn"));
        // Fixes the whole set of headers: the three checked above and no more, so a header added
        // by the HTTP code fails here.
        QCOMPARE(r.headerLines.size(), 3);
    }

    // Together with validNumbersAreSent these rows mark the accepted length: 4 digits and 13 are
    // refused, 5 and 12 are sent.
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
        QTest::newRow("full-width, too short") << "１２３４";
        QTest::newRow("full-width letters") << "ＱＱ１２３４５";
        QTest::newRow("only format characters") << "\u200b\u202e\ufeff";
        // Five characters but only four digits: the length counts after the invisible character
        // has been dropped.
        QTest::newRow("zero-width space, too short") << "12\u200b34";
    }
    void invalidNumberSendsNothing() {
        QFETCH(QString, typed);
        Fixture f;
        f.type(typed);
        const test::SeenMessage seen = f.download();
        QVERIFY(seen.shown);
        QVERIFY(seen.text.contains("QQ号码"));
        QVERIFY(f.prompts.lastMessage().kind == MessageKind::Refusal); // nothing to report
        // The check must come before any traffic, so not even a connection's worth of request may
        // have reached the server.
        QVERIFY(f.server.requests().isEmpty());
        QCOMPARE(f.avatarPicture(), f.starting);
    }

    void validNumbersAreSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("five digits") << "10001" << QByteArray("10001");
        QTest::newRow("twelve digits") << "123456789012" << QByteArray("123456789012");
        QTest::newRow("spaces around") << "\t 88888 \n" << QByteArray("88888");
        QTest::newRow("full-width digits") << "１２３４５６" << QByteArray("123456");
        QTest::newRow("full-width spaces around") << "\u300010001\u3000" << QByteArray("10001");
        QTest::newRow("zero-width space") << "123\u200b456" << QByteArray("123456");
        QTest::newRow("right-to-left override") << "\u202e123456\u202c" << QByteArray("123456");
        QTest::newRow("isolate and mark") << "\u2066\u200f10001\u2069" << QByteArray("10001");
        QTest::newRow("byte-order mark") << "\ufeff10001" << QByteArray("10001");
        // This character lies beyond U+FFFF and takes two QChars, so dropping it has to work on
        // whole code points, not on single QChars.
        QTest::newRow("tag character") << "10001\U000e0041" << QByteArray("10001");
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
        // The text on both sides pins the number down: a stray character before or after the
        // digits would break the match.
        const QByteArray expected = "dst_uin=" + sent + "&src_uin=";
        QVERIFY(f.server.requests().first().target.contains(expected));
    }

    // What reaches the number box as a user types, pastes or commits from an input method.
    void numberBoxTakesDigitsOnly_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("how"); // "keys", "paste" or "input method"
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("hint");

        QTest::newRow("digits") << ""
                                << "keys"
                                << "10001"
                                << "10001" << false;
        QTest::newRow("full-width keys") << ""
                                         << "keys"
                                         << "１２３４５６"
                                         << "123456" << false;
        QTest::newRow("full-width input method") << "12"
                                                 << "input method"
                                                 << "３４５６"
                                                 << "123456" << false;
        // Keys arrive one at a time, so each is judged by itself: 1, 2 and 3 stay, a and b are
        // dropped, and the hint appears.
        QTest::newRow("letters among digits") << ""
                                              << "keys"
                                              << "1a2b3"
                                              << "123" << true;
        QTest::newRow("full-width letter") << "1"
                                           << "input method"
                                           << "Ｑ"
                                           << "1" << true;
        QTest::newRow("Chinese") << ""
                                 << "input method"
                                 << "一二三"
                                 << "" << true;
        QTest::newRow("pasted number") << ""
                                       << "paste"
                                       << "123456789"
                                       << "123456789" << false;
        // Space at the ends of pasted text is trimmed without a hint, but a space between digits,
        // as in "123 456" below, refuses the paste.
        QTest::newRow("pasted with spaces around") << ""
                                                   << "paste"
                                                   << " 10001\n"
                                                   << "10001" << false;
        QTest::newRow("pasted zero-width space") << ""
                                                 << "paste"
                                                 << "123\u200b456"
                                                 << "123456" << false;
        QTest::newRow("pasted right-to-left override") << ""
                                                       << "paste"
                                                       << "\u202e123456\u202c"
                                                       << "123456" << false;
        QTest::newRow("pasted byte-order mark") << "9"
                                                << "paste"
                                                << "\ufeff8"
                                                << "98" << false;
        // A paste is taken whole or not at all. The digits 345 are not picked out, so the box
        // keeps its 12; otherwise a different number than the one copied could end up there.
        QTest::newRow("pasted mixed") << "12"
                                      << "paste"
                                      << "QQ: 345"
                                      << "12" << true;
        QTest::newRow("pasted inner space") << ""
                                            << "paste"
                                            << "123 456"
                                            << "" << true;
        QTest::newRow("pasted minus") << ""
                                      << "paste"
                                      << "-10001"
                                      << "" << true;
    }
    void numberBoxTakesDigitsOnly() {
        QFETCH(QString, before);
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(QString, after);
        QFETCH(bool, hint);
        Fixture f;
        SkinEdit* box = f.main->controls().number;
        box->setFocus();
        // Goes to the focused widget, hence setFocus first. The starting texts are digits only, so
        // a hint seen later comes from the input under test.
        test::typeKeys(before);
        if (how == "keys") {
            for (const QChar c : input) { // full-width ones included, as a keyboard layout sends
                QTest::sendKeyEvent(QTest::Click, test::keyWindow(), Qt::Key_unknown, QString(c),
                                    {});
            }
        } else if (how == "paste") {
            QGuiApplication::clipboard()->setText(input);
            test::pressKey(Qt::Key_V, Qt::ControlModifier);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(input);
            // sendEvent delivers at once, so the result can be compared without running the event
            // loop.
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
        }
        QCOMPARE(box->text(), after);
        QCOMPARE(box->cursorPosition(), after.size());
        // The hint is checked both ways: it must show when something was refused and stay away
        // when characters were merely converted or dropped as invisible.
        QCOMPARE(f.main->editor().hint().showing(messages::NumberDigitsOnly), hint);
        QVERIFY(f.server.requests().isEmpty());
    }

    // Digits typed into the middle of the number, full-width ones too, leave the caret right
    // after them, as keys reach the focused box.
    void caretStaysAfterDigitsTypedInTheMiddle_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("full-width") << "１２"
                                    << "12125634";
        QTest::newRow("ASCII") << "12"
                               << "12125634";
        // The letter is dropped and must not move the caret: "12" + "1" + "5634" gives 1215634,
        // with the caret at 7 - 4 = 3.
        QTest::newRow("full-width among letters") << "１x"
                                                  << "1215634";
    }
    void caretStaysAfterDigitsTypedInTheMiddle() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        Fixture f;
        SkinEdit* box = f.main->controls().number;
        f.main->window()->activateWindow();
        // A window that is not active has no focus widget, and the keys below are sent to the
        // focus widget.
        QVERIFY(QTest::qWaitForWindowActive(f.main->window()));
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(QApplication::focusWidget(), "125634");
        // The text has six characters and the caret starts at the end, so four steps left put it
        // at 2, between "12" and "5634".
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        }
        QCOMPARE(box->cursorPosition(), 2);
        for (const QChar c : typed) { // a full-width digit comes as text, as a layout sends it
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), {});
        }
        QCOMPARE(box->text(), after);
        // The four digits to the right of the caret stay put, so the caret belongs four before the
        // end: 8 - 4 = 4 after two typed digits.
        QCOMPARE(box->cursorPosition(), after.size() - 4);
    }

    void failureKeepsThePictureAndSaysWhy_data() {
        // Picks the server's answer in the switch of the test below. 14 has no case there and is
        // served by the default one, the proxy's 407.
        QTest::addColumn<int>("script");
        QTest::addColumn<QStringList>("says"); // every part appears in the message
        const QString importInstead = "本地导入";
        const QString checkNetwork = "检查网络";
        const QString webPage = "网页";
        QTest::newRow("404 with html") << 0 << QStringList{"HTTP 404", importInstead};
        QTest::newRow("500") << 1 << QStringList{"HTTP 500"};
        QTest::newRow("not a picture") << 2 << QStringList{"不是图片", importInstead};
        QTest::newRow("cut off") << 3 << QStringList{"没有下载完整", checkNetwork};
        QTest::newRow("redirect to file") << 4 << QStringList{"不支持的地址"};
        QTest::newRow("redirect loop") << 5 << QStringList{"转向次数太多"};
        QTest::newRow("too large") << 6 << QStringList{"太大"};
        QTest::newRow("never answers") << 7 << QStringList{"超时", checkNetwork};
        QTest::newRow("empty body") << 8 << QStringList{"空的回应", importInstead};
        QTest::newRow("picture bomb") << 9 << QStringList{"太大"};
        QTest::newRow("sign-in page") << 10 << QStringList{webPage, "登录"};
        QTest::newRow("sign-in page by redirect, no type") << 11 << QStringList{webPage, "登录"};
        QTest::newRow("page as image/png") << 12 << QStringList{webPage};
        QTest::newRow("511 network login") << 13 << QStringList{"HTTP 511", "登录"};
        QTest::newRow("proxy wants a login") << 14 << QStringList{"代理", "登录", "407"};
        QTest::newRow("redirect to https, untrusted certificate")
            << 15 << QStringList{"HTTPS", "证书无法验证"};
        QTest::newRow("redirect to the local network") << 16 << QStringList{"局域网", "拒绝"};
        // Sign-in pages saved by editors that put a byte-order mark first, sent as a picture.
        QTest::newRow("sign-in page after a UTF-8 mark") << 17 << QStringList{webPage, "登录"};
        QTest::newRow("sign-in page in UTF-16") << 18 << QStringList{webPage, "登录"};
    }
    void failureKeepsThePictureAndSaysWhy() {
        QFETCH(int, script);
        QFETCH(QStringList, says);
#if defined(Q_OS_WIN)
        if (script == 15) {
            QSKIP("the test's https port needs OpenSSL; Schannel under Wine checks no certificate");
        }
#endif
        Fixture f;
        const LoopbackHttpServer::UntrustedTlsPort tls;
        // These options take the place of the ones the Fixture set, so the short time-out has to
        // be given again, or the server that never answers would hold the test longer.
        HttpOptions options;
        options.totalTimeoutMs = 1500;
        // The https server stands for one on the internet.
        options.trustedLoopbackPortsForTesting = {quint16(QUrl(tls.url("/")).port())};
        f.main->download().setOptions(options);
        f.server.setHandler([script, &tls](const LoopbackHttpServer::Request& r) {
            const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n";
            const QByteArray page = "\r\n  <!DOCTYPE HTML><html><title>Wi-Fi</title></html>";
            switch (script) {
            case 0:
                return Reply::http(404, "<html>not found</html>", "Content-Type: text/html\r\n");
            case 1:
                return Reply::http(500, {});
            case 2:
                return Reply::http(200, "hello, this is plain text");
            case 3: {
                const QByteArray png = picture("PNG", Qt::green);
                // Announces twice the bytes it sends, say 200 for a picture of 100, and then ends,
                // so the loss shows only by comparing the length received with the one promised.
                return Reply::raw("HTTP/1.0 200 OK\r\nContent-Length: " +
                                  QByteArray::number(png.size() * 2) + "\r\n\r\n" + png);
            }
            case 4:
                return Reply::http(302, {}, "Location: file:///etc/passwd\r\n");
            case 5:
                // The same answer is given to the redirected request, so the chain would never end
                // by itself; a limit on redirects has to stop it.
                return Reply::http(302, {}, "Location: http://q.qlogo.cn/again\r\n");
            case 6:
                // Announces 1 GiB but sends two bytes, so the refusal has to come from the header
                // and not from counting what arrives.
                return Reply::raw("HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\nxx");
            case 7:
                return Reply::neverAnswer();
            case 8:
                return Reply::http(200, {});
            case 9:
                // A tiny file whose header claims 100000 by 100000 pixels. At four bytes each that
                // would be about 40 GB, so it has to be refused before memory is taken for it.
                return Reply::http(200, test::makePngHeader({100000, 100000}));
            case 10:
                return Reply::http(200, "<p>Sign in to use the network</p>", html);
            case 11:
                // The sign-in page comes without a content type, so it can only be known by its
                // body, which opens with a blank line, spaces and a doctype in capitals.
                return r.target.contains("portal")
                           ? Reply::http(200, page)
                           : Reply::http(302, {}, "Location: http://portal.example/login\r\n");
            case 12:
                // The header claims a picture but the body is a page; the message must speak of
                // the web page all the same.
                return Reply::http(200, page, "Content-Type: image/png\r\n");
            case 13:
                return Reply::http(511, page, html);
            case 15:
                return Reply::http(302, {}, "Location: " + tls.url("/avatar") + "\r\n");
            case 16:
                return Reply::http(302, {}, "Location: http://192.168.1.1/admin\r\n");
            case 17:
                // The mark is three bytes ahead of the page, so looking for a tag right at the
                // start of the body would miss it.
                return Reply::http(200, "\xef\xbb\xbf" + page, "Content-Type: image/jpeg\r\n");
            case 18: {
                const QString text = QStringLiteral("\ufeff<html><title>登录</title></html>");
                // utf16() gives the units in the machine's own byte order, and the mark at the
                // front tells a reader which one that is. Two bytes for each unit make up the
                // length.
                const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()),
                                       text.size() * 2);
                return Reply::http(200, utf16, "Content-Type: image/jpeg\r\n");
            }
            default:
                // Script 14 lands here. The status belongs to the proxy and not to the avatar
                // host, so the message has to name the proxy.
                return Reply::http(407, "<html>login</html>",
                                   "Proxy-Authenticate: Basic realm=\"office\"\r\n" + html);
            }
        });
        // Taken before the download, so that the screen as well as the document can be shown to be
        // unchanged.
        const QImage shownBefore = f.avatar()->grab().toImage();
        f.type("10001");
        const test::SeenMessage seen = f.download();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString("Zelvor提示：获取头像失败"));
        for (const QString& part : says) {
            QVERIFY2(seen.text.contains(part), qPrintable(seen.text));
        }
        // A transfer that failed is not the number's fault, so the message must not send the user
        // back to it; only the answer that was no picture may mention it.
        QVERIFY2(!seen.text.contains("QQ号码") || script == 2, qPrintable(seen.text));
        QVERIFY(f.avatarPicture());
        QCOMPARE(f.avatarPicture(), f.starting);
        QCOMPARE(f.avatar()->grab().toImage(), shownBefore);
        // A failure must not leave an undo step that would take back nothing.
        QCOMPARE(f.main->editor().history().undoCount(), 0);
    }

    // Through the desktop's own message box, as the user sees it.
    void noServerListening() {
        // With true the scripted prompts are not installed, so download() has to accept a real
        // message box.
        Fixture f(true);
        // Set after the window was loaded, so the proxy must be looked up when the download
        // starts. Nothing listens on that port, so the connection fails.
        f.env.set("http_proxy",
                  "http://127.0.0.1:" + QByteArray::number(LoopbackHttpServer::unusedPort()));
        f.type("10001");
        const test::SeenMessage seen = f.download();
        QVERIFY(seen.shown);
        QVERIFY(seen.text.contains("无法连接"));
        QVERIFY(seen.text.contains("检查网络"));
        QCOMPARE(f.avatarPicture(), f.starting);
    }

    // A served picture decodes off the GUI thread: once the transfer is over, the window
    // still answers while the picture decodes, and then shows it.
    void windowAnswersWhileTheAvatarDecodes() {
        Fixture f;
        // 48 million pixels, about 190 MB once decoded at four bytes each, so that decoding lasts
        // long enough for the 5 ms ticker to fire meanwhile.
        const QByteArray large = test::makeLargePng({8000, 6000});
        f.server.setHandler([large](const auto&) {
            return Reply::http(200, large, "Content-Type: image/png\r\n");
        });
        f.type("10001");
        DownloadHandler& handler = f.main->download();
        QSignalSpy done(&handler, &DownloadHandler::finished);
        // Ticks of the event loop counted while the answer is in and still being decoded.
        int ticksWhileBusy = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!f.server.requests().isEmpty() && handler.busy()) {
                ++ticksWhileBusy;
            }
        });
        ticker.start(5);
        handler.download(f.main->controls().number->text());
        // Waiting runs the event loop, which is what lets the ticker count. If decoding blocked
        // this thread, no tick would come while the handler is busy.
        QVERIFY(done.wait(60000));
        QVERIFY(ticksWhileBusy > 0);
        QCOMPARE(f.avatarPicture()->sourceSize(), QSize(8000, 6000));
    }

    void busyWindowPaintsButIgnoresInput() {
        Fixture f;
        const QByteArray png = picture("PNG", Qt::green);
        f.server.setHandler([png](const auto&) {
            // Sent in pieces of 64 bytes, 40 ms apart, so the transfer is still going on while the
            // clicks and keys below are tried.
            Reply r = Reply::http(200, png);
            r.chunkSize = 64;
            r.chunkDelayMs = 40;
            return r;
        });
        f.type("10001");
        DownloadHandler& handler = f.main->download();
        QSignalSpy done(&handler, &DownloadHandler::finished);
        test::PointerDriver pointer(f.main->window());
        pointer.click({228, 140});
        // Busy must be set within the click itself, before any event loop runs, or a quick second
        // click could slip through.
        QVERIFY(handler.busy());
        SkinButton* button = f.main->controls().download;
        QVERIFY(button->text().contains("正在获取"));
        QVERIFY(button->text().contains("Esc"));
        // A click on save, or the keys of save and import, do nothing while busy: no message
        // box or file dialog appears.
        const test::ScriptedPrompts& prompts = f.prompts;
        pointer.click({228, 184});
        // The keys go to the window's handle, the way the platform delivers them, rather than to
        // one chosen widget.
        QWindow* window = f.main->window()->windowHandle();
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!f.main->window()->grab().isNull()); // still paints
        QVERIFY(done.wait(10000));
        // Looked at only after the download has ended, so a box or dialog that was merely put off
        // until then would be found too.
        QVERIFY(prompts.messages().empty());
        QVERIFY(prompts.fileRequests().empty());
        QVERIFY(f.shows(png));
        QCOMPARE(button->text(), QString("获取QQ头像\r\n不清晰请本地导入"));
    }

    void escCancelsAndKeepsTheAvatar() {
        Fixture f;
        f.server.setHandler([](const auto&) { return Reply::neverAnswer(); });
        // Replaces the Fixture's 1.5 seconds, so the transfer cannot end by time-out and be
        // mistaken for a cancelled one.
        f.main->download().setOptions(hanging());
        DownloadHandler& handler = f.main->download();
        QSignalSpy done(&handler, &DownloadHandler::finished);
        QSignalSpy cancelled(&handler, &DownloadHandler::cancelled);
        f.type("10001");
        test::PointerDriver(f.main->window()).click({228, 140});
        // Waits until the request has reached the server, so that Esc meets a transfer under way
        // and not one still being set up.
        QTRY_COMPARE(f.server.requests().size(), 1);

        test::pressKey(Qt::Key_Escape);
        // Checked with no wait in between: Esc has to end the busy state at once, not when the
        // network code gets round to it.
        QVERIFY(!handler.busy());
        // A cancel sends finished as well as cancelled, once each, so code that waits for finished
        // is not left waiting.
        QCOMPARE(done.size(), 1);
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(f.avatarPicture(), f.starting);
        QCOMPARE(f.main->controls().download->text(), QString("获取QQ头像\r\n不清晰请本地导入"));
        QVERIFY(f.main->editor().hint().showing(messages::DownloadCancelled));
        // undo() gives false when there is no step to take back, so a cancelled download must not
        // have added one.
        QVERIFY(!f.main->editor().history().undo());

        // The cancelled transfer is gone: the next download is served and shown.
        const QByteArray png = picture("PNG", Qt::cyan);
        f.server.setHandler([png](const auto&) { return Reply::http(200, png); });
        const test::SeenMessage seen = f.download();
        QVERIFY2(!seen.shown, qPrintable(seen.text));
        QVERIFY(f.shows(png));
        QCOMPARE(cancelled.size(), 1);
    }

    // Esc, and at once another download: whatever the first one brought, if anything, is
    // never shown, and the second one's picture is, as its one step.
    void cancelledResultNeverReachesTheNext_data() {
        QTest::addColumn<bool>("slow"); // the first answer still arriving at the Esc
        QTest::newRow("first one answered, not yet shown") << false;
        QTest::newRow("first one still arriving") << true;
    }
    void cancelledResultNeverReachesTheNext() {
        QFETCH(bool, slow);
        Fixture f;
        const QByteArray first = picture("PNG", Qt::green);
        const QByteArray second = picture("PNG", Qt::cyan);
        f.server.setHandler([&](const LoopbackHttpServer::Request& r) {
            // The number in the address tells the two downloads apart, and their colours tell
            // which result was shown.
            if (!r.target.contains("10001")) {
                return Reply::http(200, second);
            }
            Reply reply = Reply::http(200, first);
            // In the slow row the body leaves 16 bytes at a time, 100 ms apart, while the test
            // sends Esc about 100 ms after the request was seen.
            reply.chunkSize = slow ? 16 : 0;
            reply.chunkDelayMs = slow ? 100 : 0;
            return reply;
        });
        DownloadHandler& handler = f.main->download();
        QSignalSpy arrived(&handler, &DownloadHandler::arrived);
        SkinEdit* box = f.enter("10001");
        QVERIFY(handler.busy());
        // Keys go straight to the widget, with no event loop between them: the first
        // download's result, if it came, waits in the queue meanwhile.
        for (int waited = 0; f.server.requests().isEmpty() && waited < 5000; waited += 10) {
            // Sleeps instead of using QTest::qWait, which would run the event loop and deliver the
            // first result before the Esc.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Still busy even if the answer is complete, because its delivery needs the event loop,
        // which has not run since Return.
        QVERIFY(handler.busy());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!handler.busy());
        QVERIFY(arrived.isEmpty());
        box->setText("10002");
        // Created after the cancel, so it counts the second download's end only. The arrived spy
        // is older and covers both, so its single signal proves that the first result was never
        // delivered.
        QSignalSpy done(&handler, &DownloadHandler::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(handler.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
        QVERIFY(!handler.busy());
        QCOMPARE(arrived.size(), 1);
        QVERIFY(f.shows(second));
    }

    // Esc during a decode that does not end, and at once another download: the window waits
    // for neither; the second one's picture shows while the first still decodes, and the first
    // one's, when it comes, is dropped.
    void cancelledDecodeHoldsNothing() {
        Fixture f;
        const QByteArray first = picture("PNG", Qt::green);
        const QByteArray second = picture("PNG", Qt::cyan);
        f.server.setHandler([&](const LoopbackHttpServer::Request& r) {
            return Reply::http(200, r.target.contains("10001") ? first : second);
        });
        test::HeldHook decode(std::chrono::seconds(10));
        setDecodeHookForTesting([&] { decode.holdFirst(); });
        // The hook refers to decode, so it has to be taken out before decode is destroyed. As a
        // later local, unhook is destroyed first and sees to that on every way out, a failed check
        // included.
        const auto unhook = decode.releaseOnExit([] { return backgroundWorkRunning() > 0; }, 20000,
                                                 [] { setDecodeHookForTesting({}); });
        DownloadHandler& handler = f.main->download();
        QSignalSpy arrived(&handler, &DownloadHandler::arrived);
        SkinEdit* box = f.enter("10001");
        // From here on the first decode is stuck in the hook, so the Esc falls into the decoding
        // and not into the transfer.
        QTRY_VERIFY(decode.holding());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The decode is still held, so being idle now proves that cancelling did not wait for it.
        QVERIFY(!handler.busy());

        box->setText("10002");
        QSignalSpy done(&handler, &DownloadHandler::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(handler.busy());
        QTRY_VERIFY(!done.isEmpty());
        QVERIFY(decode.holding()); // the first decode has not ended
        QVERIFY(f.shows(second));

        decode.release();
        QTRY_COMPARE_WITH_TIMEOUT(backgroundWorkRunning(), 0, 20000);
        QTest::qWait(20); // a late result, had it been sent, is delivered by now
        // Still 1 although both decodes have ended: the first result was dropped, and the avatar
        // is still the second one's.
        QCOMPARE(arrived.size(), 1);
        QVERIFY(f.shows(second));
    }

    // The program's own exit path, with a transfer that would hold it for a minute.
    void closingEndsTheProgramAtOnce_data() {
        QTest::addColumn<bool>("closeButton"); // false: the window's close (system menu, Alt+F4)
        QTest::addColumn<bool>("connects");    // false: the connection never gets through
        QTest::newRow("关闭, waiting for the answer") << true << true;
        QTest::newRow("关闭, connecting") << true << false;
        QTest::newRow("window closed, waiting for the answer") << false << true;
        QTest::newRow("window closed, connecting") << false << false;
    }
    void closingEndsTheProgramAtOnce() {
        QFETCH(bool, closeButton);
        QFETCH(bool, connects);
        Fixture f;
        // Used as the proxy in the connecting rows, so those downloads hang before any request is
        // sent.
        const LoopbackHttpServer::StalledPort stalled;
        if (!connects) {
            f.env.set("http_proxy", stalled.url());
        }
        f.server.setHandler([](const auto&) { return Reply::neverAnswer(); });
        f.main->download().setOptions(hanging());
        f.type("10001");
        test::PointerDriver(f.main->window()).click({228, 140});
        QVERIFY(f.main->download().busy());
        // In the connecting rows no request ever arrives, so there is nothing to wait for but the
        // short pause below.
        if (connects) {
            QTRY_COMPARE(f.server.requests().size(), 1);
        }
        QTest::qWait(100);

        QElapsedTimer clock;
        // Queued now and run once exec() has started, so the window closes inside the event loop
        // as it does in the program. The clock starts right before the close.
        QTimer::singleShot(0, f.main->window(), [&] {
            clock.start();
            if (closeButton) {
                test::PointerDriver(f.main->window()).click({324, 180});
            } else {
                f.main->window()->close();
            }
        });
        QTimer watchdog; // the program hangs
        watchdog.setSingleShot(true);
        // Exit code 99 makes the comparison with 0 fail, so a close that does not end the event
        // loop is reported instead of hanging the test run.
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10'000);
        QCOMPARE(QApplication::exec(), 0);
        // Must be asked before the reset below, after which there is no window to ask.
        QVERIFY(!f.main->window()->isVisible());
        f.main.reset(); // what follows the event loop in the program
        // The time includes taking the window apart, where a wait for the transfer would show: its
        // own time-out is 60 seconds, against the 2 allowed.
        QVERIFY2(clock.elapsed() < 2000, QByteArray::number(clock.elapsed()));
    }

    // Return in the focused number box must start the same download as the button; no click is
    // made here. The spy is set up before the key is pressed, so the end cannot be missed.
    void enterInTheNumberBoxDownloads() {
        Fixture f;
        const QByteArray png = picture("PNG", Qt::yellow);
        f.server.setHandler([png](const auto&) { return Reply::http(200, png); });
        SkinEdit* box = f.main->controls().number;
        box->setFocus();
        test::typeKeys("10001");
        QSignalSpy done(&f.main->download(), &DownloadHandler::finished);
        test::pressKey(Qt::Key_Return);
        QVERIFY(done.wait(10000));
        QVERIFY(f.shows(png));
    }

    // A square avatar, as every download is, fills the box as it always did: the whole picture
    // scaled to the box, pixel for pixel, not a cut of it.
    void squareAvatarFillsTheBoxAsItIs() {
        Fixture f;
        QImage detail(100, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                // Red grows with x and green with y, up to 198, and blue flips between 0 and 220
                // in blocks of 3 by 2: at x = 3, y = 0 it is 220. A picture cut or shifted by a
                // pixel would therefore not compare equal.
                detail.setPixel(x, y, qRgb(x * 2, y * 2, ((x / 3 + y / 2) % 2) * 220));
            }
        }
        const QByteArray png = test::encoded(detail, "PNG");
        f.server.setHandler([&](const LoopbackHttpServer::Request&) {
            return Reply::http(200, png, "Content-Type: image/png\r\n");
        });
        f.type("10001");
        const test::SeenMessage seen = f.download();
        QVERIFY2(!seen.shown, qPrintable(seen.text));
        QVERIFY(f.shows(png));
        // A download must leave the default framing, otherwise the box would show a part of the
        // picture.
        QCOMPARE(f.main->document().framing(), Framing{});
        const QImage shown = f.avatar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const HeldPicture& held = *f.avatarPicture();
        // The expected picture is made from the whole source rectangle. Both sides are converted
        // to the same format because QImage compares formats as well as pixels.
        const QImage whole = held.scaled(held.image().rect(), QSize(150, 150), 1)
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, whole);
    }
};

// The tests use widgets and run QApplication::exec(), so they need the application object that
// this macro creates in a build with widgets.
QTEST_MAIN(DownloadHandlerTest)
#include "DownloadHandlerTest.moc"
