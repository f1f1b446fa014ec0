#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/os/X11ClipboardReader.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/ImportWait.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

Q_DECLARE_METATYPE(ClipboardReader::Outcome)

// The clipboard on a real X server, held by another program (clipboard_owner):
// one that answers, in one piece or in many, and one that never answers.

namespace {

// What clipboard_owner serves as image/png.
QByteArray servedBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    const char png[] = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < size; ++i) {
        bytes[i] = i < 8 ? png[i] : char(i % 251);
    }
    return bytes;
}

struct Owner {
    QProcess process;

    explicit Owner(const QStringList& arguments) {
        process.start(QStringLiteral(PELOMIR_CLIPBOARD_OWNER), arguments);
    }
    bool ready() {
        return process.waitForReadyRead(5000) && process.readLine().trimmed() == "ready";
    }
    ~Owner() {
        process.kill();
        process.waitForFinished();
    }
};

// Asked for, as an X server without a window manager activates no window.
std::unique_ptr<WindowAssembly> activeWindow(test::ScriptedPrompts* prompts) {
    auto main = WindowAssembly::load(mainWindowDescription());
    main->setPrompts(prompts);
    main->show();
    main->window()->activateWindow();
    return QTest::qWaitForWindowActive(main->window()) ? std::move(main) : nullptr;
}

} // namespace

class X11ClipboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs an X server (run through with-xvfb.sh)");
        }
    }

    void readsWhatTheOwnerOffers_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece"); // the owner hands over larger data in pieces
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<ClipboardReader::Outcome>("outcome");
        using O = ClipboardReader::Outcome;
        QTest::newRow("in one piece") << 5000 << 0 << qint64(1 << 20) << O::Ok;
        QTest::newRow("in many pieces") << 300'000 << 65'536 << qint64(1 << 20) << O::Ok;
        QTest::newRow("exactly the limit, in pieces")
            << 200'000 << 65'536 << qint64(200'000) << O::Ok;
        QTest::newRow("exactly the limit, in one piece")
            << 200'000 << 0 << qint64(200'000) << O::Ok;
        QTest::newRow("a byte over the limit, in one piece")
            << 200'001 << 0 << qint64(200'000) << O::TooLarge;
        QTest::newRow("a byte over the limit, in pieces")
            << 200'001 << 65'536 << qint64(200'000) << O::TooLarge;
        QTest::newRow("over the limit, in pieces")
            << 300'000 << 65'536 << qint64(100'000) << O::TooLarge;
        QTest::newRow("over the limit, in one piece")
            << 300'000 << 0 << qint64(100'000) << O::TooLarge;
    }
    void readsWhatTheOwnerOffers() {
        QFETCH(int, size);
        QFETCH(int, piece);
        QFETCH(qint64, limit);
        QFETCH(ClipboardReader::Outcome, outcome);
        Owner owner({"serve", QString::number(size), QString::number(piece ? piece : size)});
        QVERIFY(owner.ready());
        X11ClipboardReader reader([] { return nullptr; });
        // Ample: what is read counts here, not how soon (the paste's own limit is below).
        const QDeadlineTimer deadline(20000);
        const ClipboardReader::Formats formats = reader.formats(deadline);
        QVERIFY(formats.answered);
        QVERIFY2(formats.names.contains("image/png") && formats.names.contains("text/plain"),
                 qPrintable(formats.names.join(' ')));
        QCOMPARE(reader.data("UTF8_STRING", 100, deadline).bytes, QByteArray("12345"));
        const ClipboardReader::Data data = reader.data("image/png", limit, deadline);
        QCOMPARE(data.outcome, outcome);
        const QByteArray served = servedBytes(size);
        if (outcome == ClipboardReader::Outcome::Ok) {
            QCOMPARE(data.bytes, served);
        } else {
            // The start is kept, to tell a picture from other data; no more than a piece past the
            // limit.
            QVERIFY(data.bytes.size() >= 8 && data.bytes.size() <= limit + piece);
            QCOMPARE(data.bytes, served.left(data.bytes.size()));
        }
        QCOMPARE(reader.data("image/bmp", limit, deadline).outcome,
                 ClipboardReader::Outcome::Missing);
    }

    // A picture copied here or in another program is pasted at once, in one piece or many.
    void pastesAPicture_data() {
        QTest::addColumn<int>("piece"); // 0: copied in this program
        QTest::newRow("copied here") << 0;
        QTest::newRow("another program, one piece") << 1'000'000;
        QTest::newRow("another program, many pieces") << 100;
    }
    void pastesAPicture() {
        QFETCH(int, piece);
        test::ScriptedPrompts prompts;
        auto main = activeWindow(&prompts);
        QVERIFY(main);
        SkinPicture* avatar = main->controls().avatar;
        test::PointerDriver(main->window()).click(avatar->geometry().center());
        QImage green(40, 40, QImage::Format_RGB32);
        green.fill(Qt::green);
        QTemporaryDir dir;
        const QString file = dir.filePath("green.png");
        QVERIFY(green.save(file));
        std::unique_ptr<Owner> owner;
        if (piece == 0) {
            auto* data = new QMimeData;
            data->setImageData(green);
            QGuiApplication::clipboard()->setMimeData(data);
        } else {
            owner =
                std::make_unique<Owner>(QStringList{"serve", "@" + file, QString::number(piece)});
            QVERIFY(owner->ready());
        }
        // Another program's picture is read while the key is handled, so the import may have
        // ended before the key returns.
        QVERIFY(test::importBy(main->editor().importer(), [&] {
            QTest::keyClick(main->window()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        }));
        // None: the program's own copy needs no answer from outside.
        QVERIFY2(prompts.messages().empty(), qPrintable(prompts.lastMessage().text));
        QCOMPARE(main->document().picture(Layer::Avatar)->sourceSize(), QSize(40, 40));
        const QColor shown = avatar->grab().toImage().pixelColor(75, 75);
        QVERIFY2(shown.green() > 200 && shown.red() < 40, qPrintable(shown.name()));
    }

    // Another program's picture data up to the byte limit is pasted; a byte more is refused
    // as too large, though what came within the limit holds a whole picture.
    void pastesUpToTheLimit_data() {
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("over"); // bytes past the limit
        QTest::newRow("one piece, exactly the limit") << 1'000'000 << 0;
        QTest::newRow("one piece, a byte over") << 1'000'000 << 1;
        QTest::newRow("many pieces, exactly the limit") << 100 << 0;
        QTest::newRow("many pieces, a byte over") << 100 << 1;
    }
    void pastesUpToTheLimit() {
        QFETCH(int, piece);
        QFETCH(int, over);
        test::ScriptedPrompts prompts;
        auto main = activeWindow(&prompts);
        QVERIFY(main);
        test::PointerDriver(main->window()).click(main->controls().avatar->geometry().center());
        QImage green(40, 40, QImage::Format_RGB32);
        green.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && green.save(&buffer, "PNG"));
        const qint64 limit = png.size() + 1000;
        main->editor().importer().setByteLimit(limit);
        QTemporaryDir dir;
        QFile file(dir.filePath("padded.png"));
        // Bytes after the picture's end marker, which no reader looks at.
        QVERIFY(file.open(QIODevice::WriteOnly) &&
                file.write(png + QByteArray(int(limit - png.size()) + over, '\0')) > 0);
        file.close();
        Owner owner({"serve", "@" + file.fileName(), QString::number(piece)});
        QVERIFY(owner.ready());
        const PictureRef before = main->document().picture(Layer::Avatar);
        const auto paste = [&] {
            QTest::keyClick(main->window()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        };
        if (over == 0) {
            QVERIFY(test::importBy(main->editor().importer(), paste));
        } else {
            paste(); // refused as it is read: no import starts
            QVERIFY(!test::waitForImport(main->editor().importer()));
        }
        if (over == 0) {
            QVERIFY2(prompts.messages().empty(), qPrintable(prompts.lastMessage().text));
            QCOMPARE(main->document().picture(Layer::Avatar)->sourceSize(), QSize(40, 40));
            return;
        }
        QCOMPARE(prompts.messages().size(), size_t(1));
        QCOMPARE(prompts.lastMessage().text,
                 messages::dataNotShown(DecodedPicture::Status::TooLarge));
        QCOMPARE(main->document().picture(Layer::Avatar), before);
    }

    // A program that holds the clipboard and is stuck: Ctrl+V gives up after two
    // seconds with a message, wherever the keys are, and the avatar stays.
    void frozenOwnerLetsThePasteGo_data() {
        QTest::addColumn<bool>("inNumberBox");
        QTest::newRow("keys on the pictures") << false;
        QTest::newRow("keys in the number box") << true;
    }
    void frozenOwnerLetsThePasteGo() {
        QFETCH(bool, inNumberBox);
        test::ScriptedPrompts prompts;
        auto main = activeWindow(&prompts);
        QVERIFY(main);
        SkinPicture* avatar = main->controls().avatar;
        SkinEdit* number = main->controls().number;
        if (!inNumberBox) {
            test::PointerDriver(main->window()).click(avatar->geometry().center());
        }
        QCOMPARE(number->hasFocus(), inNumberBox);
        const PictureRef before = main->document().picture(Layer::Avatar);
        const QImage shownBefore = avatar->grab().toImage();
        Owner owner({"frozen"});
        QVERIFY(owner.ready());

        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(main->window()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!prompts.messages().empty(), 10000);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(prompts.messages().size(), size_t(1));
        QCOMPARE(prompts.lastMessage().text, messages::clipboardNoAnswer());
        QCOMPARE(prompts.lastMessage().title, messages::ImportFailedTitle);
        QCOMPARE(main->document().picture(Layer::Avatar), before);
        QCOMPARE(avatar->grab().toImage(), shownBefore);
        QCOMPARE(number->text(), QString());
    }
};

QTEST_MAIN(X11ClipboardTest)
#include "X11ClipboardTest.moc"
