// Files a user may pick for the picture boxes, unusual or broken ones above all: each is either
// shown as it should look, or refused with a message that says why while the box keeps the
// picture it had. Empty, cut PNG, text named .png, PNG bombs and files removed after choosing
// are covered through the import dialog in tests/features/ImportHandlerTest.cpp.
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/CostlyPictures.h"
#include "support/ImportWait.h"
#include "support/KeyDriver.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelomir;

namespace {

// What Scene::make puts on disk. Bytes and Unreadable are plain files with content; the other
// kinds ignore the bytes given.
enum class Kind { Bytes, Folder, Pipe, Device, Unreadable };

// A point and the colour expected there once the picture fills the 150 x 150 box.
struct Probe {
    QPoint at; // in the box
    QColor colour;
};
using Probes = QList<Probe>;

// Centres of inner cells of the 4 x 3 grid most fixtures show, stretched over 150 x 150.
Probes gridProbes() {
    // A cell is 150 / 4 = 37.5 wide and 150 / 3 = 50 high, so the second column's centre is 1.5 x
    // 37.5 = 56.25, taken as 56, and the first row's is 25. Probing centres keeps clear of the
    // blurred edges that scaling leaves between cells.
    return {{{56, 25}, QColor(0, 255, 0)},
            {{56, 75}, QColor(255, 255, 0)},
            {{93, 75}, QColor(0, 255, 255)},
            {{93, 125}, QColor(128, 0, 128)}};
}

// The quadrant JPEGs (red, blue / green, yellow) stretched over 150 x 150.
Probes quadrantProbes() {
    // The colours meet at 75, and each probe lies 35 pixels from that line, out of reach of the
    // smoothing and JPEG noise around it.
    return {{{40, 40}, Qt::red},
            {{110, 40}, Qt::blue},
            {{40, 110}, Qt::green},
            {{110, 110}, Qt::yellow}};
}

// Lists the probes whose colour is off; an empty result means that they all match. The text goes
// straight into the failure message, so it names the point and the colour found.
QString mismatches(const QImage& shown, const Probes& probes) {
    QString out;
    for (const Probe& p : probes) {
        const QColor got = shown.pixelColor(p.at);
        const int worst =
            std::max({qAbs(got.red() - p.colour.red()), qAbs(got.green() - p.colour.green()),
                      qAbs(got.blue() - p.colour.blue())});
        // The worst channel decides, not the sum. Lossy formats and scaling shift colours a
        // little: (250, 30, 0) passes for red with a worst difference of 30, while a channel off
        // by 41 fails.
        if (worst > 40) {
            out += QStringLiteral("(%1,%2) is %3; ").arg(p.at.x()).arg(p.at.y()).arg(got.name());
        }
    }
    return out;
}

// GIF stores its numbers low byte first whatever the machine's own order: 12000, or 0x2EE0, goes
// out as E0 2E. The cast keeps 16 bits, so 65535 is the largest side that can be written.
void putLe16(QByteArray& out, int value) {
    char bytes[2];
    qToLittleEndian(quint16(value), bytes);
    out.append(bytes, 2);
}

// A GIF whose screen and only image claim side x side pixels, with almost no data.
QByteArray gifBomb(int side) {
    QByteArray gif("GIF89a");
    putLe16(gif, side);
    putLe16(gif, side);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The same goes for the other literals with a length here.
    gif.append("\x80\x00\x00", 3);             // two-colour table follows
    gif.append("\x00\x00\x00\xff\xff\xff", 6); // black, white
    gif.append(',');
    putLe16(gif, 0);
    putLe16(gif, 0);
    putLe16(gif, side);
    putLe16(gif, side);
    gif.append("\x00\x02\x02\x44\x01\x00;", 7);
    return gif;
}

// One test's window with its folder and prompts. Members go in reverse order of declaration, so
// the window is destroyed first and the folder with the files last.
struct Scene {
    QTemporaryDir dir;
    test::ScriptedPrompts prompts; // made before the window and gone after it
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());

    // With scripted prompts, or the desktop's own dialogs.
    explicit Scene(bool scripted = true) {
        if (scripted) {
            main->setPrompts(&prompts);
        }
        // The icon waits outside the avatar box, so it hides nothing that is probed.
        main->controls().icon->move(290, 200);
        main->show();
        // Focus, clicks and grabs in the tests rely on a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }
    SkinPicture* box(Layer layer) { return main->view().box(layer); }
    const PictureRef& picture(Layer layer) { return main->document().picture(layer); }
    QString make(Kind kind, const QString& name, const QByteArray& bytes);
};

// Creates the entry called name in the temporary folder and returns its full path, which is what
// the importer is then given. Names must differ within one Scene; each test row has a Scene of its
// own, so rows may share one.
QString Scene::make(Kind kind, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // mkfifo takes the file system's own bytes, while the Qt calls below convert the path
    // themselves.
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::Folder:
        QDir().mkpath(path);
        break;
    // Nobody ever writes to this pipe, so an importer that simply opened it for reading would
    // block for good.
    case Kind::Pipe:
        ::mkfifo(native.constData(), 0644);
        break;
    // /dev/zero has no end: reading it until the end of the file would never finish.
    case Kind::Device:
        QFile::link(QStringLiteral("/dev/zero"), path);
        break;
    case Kind::Bytes:
    case Kind::Unreadable: {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
        file.close();
        // Permissions change only after the content is written and the file closed. Write
        // permission for the owner replaces all the other bits, so the file has good content that
        // its owner cannot read.
        if (kind == Kind::Unreadable) {
            file.setPermissions(QFileDevice::WriteOwner);
        }
        break;
    }
    }
    return path;
}

} // namespace

// Lets these types be columns of the test table. They must be declared outside any namespace and
// before the table uses them; Probes needs only Probe, since Qt handles a QList of a known type by
// itself.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(pelomir::Layer)
Q_DECLARE_METATYPE(Probe)

class BadFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileIsShownOrRefused_data();
    void fileIsShownOrRefused();
    void typedFolderNameOpensTheFolder();
};

// A row must fill all eight columns in this order. A refused row gives the words its message must
// contain and leaves size, frames and probes empty, as they are not looked at; a shown row leaves
// the message empty and fills the other three.
void BadFileTest::fileIsShownOrRefused_data() {
    QTest::addColumn<Layer>("layer");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says"); // empty: shown
    QTest::addColumn<QSize>("size");   // of a picture shown
    QTest::addColumn<int>("frames");
    QTest::addColumn<Probes>("probes");

    using test::fixtureBytes;
    const Layer avatar = Layer::Avatar;
    const Layer icon = Layer::Icon;
    const QString notShown = QStringLiteral("不是能显示的图片");
    const QByteArray gif = fixtureBytes("grid.gif");
    const Kind bytes = Kind::Bytes;

    const QString damaged = QStringLiteral("图片已损坏，无法完整显示");
    QTest::newRow("jpeg cut in its header")
        << avatar << bytes << "cut.jpg" << fixtureBytes("truncated_header.jpg") << damaged
        << QSize() << 0 << Probes{};
    QTest::newRow("jpeg cut in its scan")
        << avatar << bytes << "cut.jpg" << fixtureBytes("truncated_scan.jpg") << damaged << QSize()
        << 0 << Probes{};
    QTest::newRow("jpeg with corrupt data")
        << icon << bytes << "grey.jpg" << fixtureBytes("corrupt_scan.jpg") << damaged << QSize()
        << 0 << Probes{};
    QTest::newRow("png cut in its data")
        << avatar << bytes << "cut.png" << fixtureBytes("truncated.png") << damaged << QSize() << 0
        << Probes{};
    QTest::newRow("gif cut in its pixels")
        << avatar << bytes << "cut.gif" << gif.left(gif.size() / 2) << damaged << QSize() << 0
        << Probes{};
    // 13 bytes are the signature and the screen description, 6 + 2 + 2 + 3 as in gifBomb, so not
    // even the colour table is left.
    QTest::newRow("gif cut after its header")
        << icon << bytes << "cut.gif" << gif.left(13) << damaged << QSize() << 0 << Probes{};
    // This entry, the pipe and the device are all named .png, so the extension cannot be what gets
    // them refused.
    QTest::newRow("folder") << avatar << Kind::Folder << "pictures.png" << QByteArray() << "文件夹"
                            << QSize() << 0 << Probes{};
    QTest::newRow("named pipe") << avatar << Kind::Pipe << "pipe.png" << QByteArray() << notShown
                                << QSize() << 0 << Probes{};
    QTest::newRow("link to /dev/zero") << icon << Kind::Device << "zero.png" << QByteArray()
                                       << notShown << QSize() << 0 << Probes{};
    // The content is a good picture, which leaves the permission as the only reason to refuse it.
    QTest::newRow("no read permission")
        << avatar << Kind::Unreadable << "locked.png" << fixtureBytes("grid.png") << "无法读取"
        << QSize() << 0 << Probes{};
    QTest::newRow("png 16-bit") << avatar << bytes << "deep.png" << fixtureBytes("deep16.png")
                                << QString() << QSize(4, 3) << 1
                                << Probes{{{56, 25}, Qt::green}, {{93, 125}, QColor(128, 0, 128)}};
    QTest::newRow("png 16-bit with a transparent colour")
        << avatar << bytes << "deep.png" << fixtureBytes("deep16_transparent_colour.png")
        << QString() << QSize(4, 3) << 1 << Probes{{{18, 25}, Qt::red}, {{131, 75}, Qt::magenta}};
    QTest::newRow("jpeg cmyk") << avatar << bytes << "print.jpg" << fixtureBytes("cmyk.jpg")
                               << QString() << QSize(64, 32) << 1 << quadrantProbes();
    // The only row with more than one frame: it shows that the animation was kept and not cut down
    // to a still.
    QTest::newRow("gif animated") << avatar << bytes << "moving.gif" << fixtureBytes("animated.gif")
                                  << QString() << QSize(4, 3) << 2 << Probes{{{75, 75}, Qt::red}};
    // The sizes inside an icon file are alternatives, not an animation: one frame is expected, of
    // 48 x 48.
    QTest::newRow("ico with three sizes")
        << avatar << bytes << "app.ico" << fixtureBytes("icon.ico") << QString() << QSize(48, 48)
        << 1 << Probes{{{75, 75}, Qt::blue}};
    QTest::newRow("tiff") << avatar << bytes << "scan.tif" << fixtureBytes("grid.tiff") << QString()
                          << QSize(4, 3) << 1 << gridProbes();
    QTest::newRow("bmp top-down") << avatar << bytes << "scan.bmp" << fixtureBytes("topdown.bmp")
                                  << QString() << QSize(4, 3) << 1 << gridProbes();
    QTest::newRow("bmp rle8 cut short")
        << icon << bytes << "cut.bmp" << fixtureBytes("rle8_cut.bmp") << damaged << QSize() << 0
        << Probes{};
    QTest::newRow("tiff cut in its pixels")
        << avatar << bytes << "cut.tif" << fixtureBytes("truncated.tiff") << damaged << QSize() << 0
        << Probes{};
    const QByteArray oldJpegTiff = fixtureBytes("pillow/old-style-jpeg-compression.tif");
    QTest::newRow("old-style jpeg tiff cut")
        << icon << bytes << "scan.tif" << oldJpegTiff.left(oldJpegTiff.size() / 4) << damaged
        << QSize() << 0 << Probes{};
    // 65535 x 65535 is about 4.3 gigapixels, the most that a GIF header can claim.
    QTest::newRow("gif bomb") << icon << bytes << "bomb.gif" << gifBomb(65535) << "太大" << QSize()
                              << 0 << Probes{};
    // Under the pixel limit, but 50 bytes cannot hold 144 megapixels.
    QTest::newRow("gif bomb under the limit")
        << avatar << bytes << "blank.gif" << gifBomb(12000) << notShown << QSize() << 0 << Probes{};
    // Within the pixel limit, but too costly for their kind: the message names the limit.
    QTest::newRow("progressive jpeg too large to hold")
        << avatar << bytes << "big.jpg" << test::makeProgressiveJpegHeader(QSize(9000, 6000))
        << "120MB" << QSize() << 0 << Probes{};
    QTest::newRow("jpeg of 640 scans")
        << icon << bytes << "scans.jpg" << test::makeProgressiveJpeg(QSize(24, 16), 640) << "300层"
        << QSize() << 0 << Probes{};
    QTest::newRow("tiff of 20 MP in one strip")
        << avatar << bytes << "strip.tif" << test::makeYCbCrTiff(QSize(5000, 4000)) << "96MB"
        << QSize() << 0 << Probes{};
    // Read a row of tiles at a time, within the memory a picture may take.
    QTest::newRow("144-megapixel tiff in tiles")
        << avatar << bytes << "tiles.tif" << test::makeDeflateTiff(QSize(12000, 12000), 2048)
        << QString() << QSize(12000, 12000) << 1 << Probes{{{75, 75}, QColor(0x60, 0x60, 0x60)}};
    // The probes sit at a quarter and three quarters of the box's width, in the middle of a red
    // left half and a blue right half.
    QTest::newRow("48-megapixel photo")
        << avatar << bytes << "camera.jpg" << test::makeLargeJpeg(QSize(8000, 6000)) << QString()
        << QSize(8000, 6000) << 1 << Probes{{{37, 75}, Qt::red}, {{112, 75}, Qt::blue}};
}

// Builds the file, imports it through the window's own importer and follows one of two paths,
// chosen by whether the row expects a message. State from before the import is kept so that a
// refusal can be shown to have changed nothing.
void BadFileTest::fileIsShownOrRefused() {
    QFETCH(Layer, layer);
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QFETCH(QSize, size);
    QFETCH(int, frames);
    QFETCH(Probes, probes);
    // Comes before the Scene so that a skipped row opens no window.
    if (kind == Kind::Unreadable && ::geteuid() == 0) {
        QSKIP("root reads files whatever their permission bits say");
    }
    Scene s;
    SkinPicture* target = s.box(layer);
    // A copy, since picture() returns a reference and the import may replace what it refers to.
    const PictureRef before = s.picture(layer);
    const QImage shownBefore = target->grab().toImage();
    const QString path = s.make(kind, name, bytes);

    const bool taken = test::importFile(s.main->editor().importer(), layer, path);
    const test::ScriptedPrompts::Message seen = s.prompts.lastMessage();
    if (says.isEmpty()) {
        QVERIFY2(taken && s.prompts.messages().empty(), qPrintable(seen.text));
        QCOMPARE(s.picture(layer)->sourceSize(), size);
        QCOMPARE(s.picture(layer)->frameCount(), frames);
        if (layer == Layer::Avatar) {
            // A picture that is not square comes as its square cut; the probes see it stretched.
            const QSize held = s.picture(layer)->image().size();
            // A held picture of 4 x 3 must come cropped, one of 48 x 48 must not. Stretching comes
            // before the grab below, because the probes are measured on the whole picture filling
            // the box.
            QCOMPARE(s.main->document().framing().cropped, held.width() != held.height());
            s.main->editor().framing().stretch();
        }
        const QString wrong = mismatches(target->grab().toImage(), probes);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        return;
    }
    QVERIFY(!taken);
    // Exactly one message: a second one for the same file would be as wrong as none.
    QCOMPARE(s.prompts.messages().size(), size_t(1));
    QCOMPARE(seen.title, messages::ImportFailedTitle);
    // The path is compared in the form the user sees, with the platform's separators.
    QVERIFY2(seen.text.contains(says) && seen.text.contains(QDir::toNativeSeparators(path)),
             qPrintable(seen.text));
    // The document and the screen are checked apart, since the box could be repainted differently
    // while the document still holds the old picture.
    QCOMPARE(s.picture(layer), before);
    QCOMPARE(target->grab().toImage(), shownBefore);
}

// Enter on a folder's name in the import dialog opens that folder; nothing is imported. Qt's
// own dialog, as the desktop's prompts show it where the platform has none of its own.
void BadFileTest::typedFolderNameOpensTheFolder() {
    Scene s(false);
    // The folder is named like a picture, so only a look at the disk tells it from one.
    const QString folder = s.make(Kind::Folder, QStringLiteral("holiday.jpg"), {});
    const PictureRef before = s.picture(Layer::Avatar);
    test::SeenMessage seen;
    QString openedAt;
    bool stayedOpen = false;
    // Set up before the click below, because a modal dialog can run its own event loop inside that
    // click.
    test::whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* edit =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        // Some other window came up: it is closed so that the test does not hang, and stayedOpen,
        // still false, then fails the test.
        if (!edit) {
            modal->close();
            return;
        }
        edit->setText(folder);
        QVERIFY(test::focusForKeys(edit));
        test::pressKey(Qt::Key_Return);
        // Both values are read before reject(), which hides the dialog.
        stayedOpen = dialog->isVisible();
        openedAt = dialog->directory().absolutePath();
        dialog->reject();
        // Watches for a message that follows the dialog, such as a refusal of the folder, and
        // closes it so that it cannot block the test; seen then makes the test fail.
        test::acceptNextMessage(&seen); // none is expected
    });
    const QWidget* button = s.main->controls().import;
    test::PointerDriver(s.main->window()).click(button->geometry().center());
    // Gives a late message time to appear before seen is checked.
    QTest::qWait(50);
    QVERIFY(stayedOpen);
    QCOMPARE(openedAt, QDir(folder).absolutePath());
    QVERIFY2(!seen.shown, qPrintable(seen.text));
    QCOMPARE(s.picture(Layer::Avatar), before);
}

QTEST_MAIN(BadFileTest)
#include "BadFileTest.moc"
