/*
 * Runs exports through scripted dialog answers and checks what came out: the file on disk, the
 * messages shown and the requests that reached a loopback server. Most tests build a Fixture,
 * queue the answers and run one export to its end through exportTo; the last two load the real
 * window and send it keys instead. The pictures are synthetic, so the expected pixels can be
 * worked out in the test and compared by mean difference or sample by sample. Answers, server
 * handlers and signal spies have to be in place before the export starts, because the export asks
 * for them while it runs.
 */
#include "features/ExportHandler.h"

#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarDocument.h"
#include "features/AvatarRenderer.h"
#include "features/DownloadHandler.h"
#include "features/Messages.h"
#include "platform/os/TempFile.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/EnvironmentGuard.h"
#include "support/EventCounter.h"
#include "support/ExportWait.h"
#include "support/HeldHook.h"
#include "support/KeyDriver.h"
#include "support/LoopbackHttpServer.h"
#include "support/PixelProbes.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>

using namespace pelomir;
using Reply = LoopbackHttpServer::Reply;

namespace {

// The box is 150 pixels square, and the icon starts as a 60-pixel square in its lower right
// corner, since 90 + 60 = 150. Icon centres and scales in the tests below are given in these box
// pixels.
const QSize kBox(150, 150);
const QRect kIconStart(90, 90, 60, 60);

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Red, green / blue, yellow quadrants.
QImage quadrants(int side) {
    QImage image = filled({side, side}, Qt::red);
    QPainter p(&image);
    // The right and lower parts take side - h rather than h, so an odd side leaves no uncovered
    // strip of red: for side 5, h is 2 and the rest 3.
    const int h = side / 2;
    p.fillRect(h, 0, side - h, h, Qt::green);
    p.fillRect(0, h, h, side - h, Qt::blue);
    p.fillRect(h, h, side - h, side - h, Qt::yellow);
    return image;
}

// Black and white squares of cell pixels: detail that 640 pixels keep and 150 lose.
QImage checkerboard(QSize size, int cell) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The sum of the two cell indices alternates in both directions: with cell 8, pixel
            // (0,0) gives 0 and is black, (8,0) gives 1 and is white, (8,8) gives 2 and is black
            // again. Both colours are opaque, so their premultiplied values equal the plain ones.
            row[x] = ((x / cell + y / cell) % 2) ? 0xffffffff : 0xff000000;
        }
    }
    return image;
}

// Ignoring the aspect ratio makes the result exactly side by side pixels whatever the shape of the
// input, so it can be compared pixel for pixel with another square image.
QImage scaledTo(const QImage& image, int side) {
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The sampling factors of a JPEG's frame, one byte per component (0x11: full resolution).
QByteArray jpegSampling(const QByteArray& jpeg) {
    // Starts after the two-byte start-of-image marker and looks for a baseline (0xc0) or
    // progressive (0xc2) frame header. From the marker's first byte, the component count is 9
    // bytes on, after length, precision, height and width. Three bytes per component follow (id,
    // sampling, table), so the sampling bytes are at 11, 14 and 17. Without a frame header the
    // result is empty.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = quint8(jpeg[i + 1]);
        if (quint8(jpeg[i]) == 0xff && (marker == 0xc0 || marker == 0xc2)) {
            QByteArray factors;
            for (int c = 0; c < quint8(jpeg[i + 9]); ++c) {
                factors += jpeg[i + 11 + 3 * c];
            }
            return factors;
        }
    }
    return {};
}

// A document, the download and the export, with the avatar host behind a loopback proxy and
// the Pictures folder in a temporary one.
struct Fixture {
    // The order of these members matters: they are constructed from top to bottom and destroyed in
    // reverse. The download is built from the prompts, and the exporter from the document, the
    // prompts and the download, so the exporter comes last and goes first.
    test::EnvironmentGuard env;
    QTemporaryDir dir;
    LoopbackHttpServer server;
    test::ScriptedPrompts prompts;
    AvatarDocument document{kBox, kIconStart};
    DownloadHandler download{prompts};
    ExportHandler exporter{document, prompts, download};

    Fixture() {
        // The proxy address exists only once the server has been constructed, so it is set here in
        // the body, before any test can start a request.
        env.proxyThrough(server.url({}));
        HttpOptions options;
        options.totalTimeoutMs = 3000;
        download.setOptions(options);
        exporter.setPicturesFolder(dir.path());
        // A fixed time makes the proposed file name predictable. Month, minute and second have one
        // digit each, so the name in dialogsOfferTheLastPlace also shows that they are not padded
        // with zeros and that the 250 milliseconds are left out.
        exporter.setClock([] { return QDateTime({2026, 3, 5}, {14, 7, 9, 250}); });
        document.setPicture(Layer::Avatar, holdImage(quadrants(300)));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Runs one export to its end; whether it wrote a file.
    bool run() { return test::exportAndWait(exporter); }
    // Queues the answers to both dialogs first, as the run asks for them. The default choice is a
    // 640-pixel export; name may contain a subfolder, which must exist already.
    bool exportTo(const QString& name, ExportChoice choice = {}) {
        prompts.chooseExport(choice);
        prompts.chooseSaveFile(path(name));
        return run();
    }
    // The picture is held from encoded bytes together with the number "10001". That number is what
    // tells the export that a larger version can be fetched; the pictures set through holdImage
    // have none.
    void setDownloadedAvatar(QColor colour) {
        const HeldDecode held = holdPicture(test::encoded(filled({100, 100}, colour)), "10001");
        QVERIFY(held.ok());
        document.setPicture(Layer::Avatar, held.picture);
    }
};

// The real window, its questions answered by prompts, shown.
std::unique_ptr<WindowAssembly> shownWindow(test::ScriptedPrompts& prompts) {
    // The prompts are set before the window is shown. They are passed by address and stay the
    // caller's, so the caller declares them before the window, which is then destroyed first.
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());
    main->setPrompts(&prompts);
    main->show();
    return main;
}

} // namespace

// Lets these types travel through the test's data columns, where addColumn and QFETCH handle them
// as meta-types. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(pelomir::Framing)
Q_DECLARE_METATYPE(pelomir::IconPlace)

class ExportHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizesAndFormats_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jpeg");
        // The endings come in both cases, because the format is chosen from the name the user
        // typed: "c.JPEG" must give a JPEG just as "b.jpg" does.
        QTest::newRow("640 png") << 640 << "a.png" << false;
        QTest::newRow("1024 jpg") << 1024 << "b.jpg" << true;
        QTest::newRow("2048 JPEG") << 2048 << "c.JPEG" << true;
        QTest::newRow("1024 PNG") << 1024 << "d.PNG" << false;
    }
    void sizesAndFormats() {
        QFETCH(int, side);
        QFETCH(QString, name);
        QFETCH(bool, jpeg);
        Fixture f;
        QVERIFY(f.exportTo(name, {side, false}));
        const QByteArray bytes = test::contentOf(f.path(name));
        // The format is judged by the file's first bytes, not by its name: a JPEG starts with ff
        // d8 ff, a PNG with 89 and "PNG". Checking both also rules out the wrong one.
        QCOMPARE(bytes.startsWith("\xff\xd8\xff"), jpeg);
        QCOMPARE(bytes.startsWith("\x89PNG"), !jpeg);
        if (jpeg) {
            // 0x11 for all three components means that colour is stored at the same resolution as
            // brightness, so the sharp colour borders between the quadrants are not smeared.
            QCOMPARE(jpegSampling(bytes), QByteArray("\x11\x11\x11"));
        }
        const QImage written = QImage::fromData(bytes);
        QCOMPARE(written.size(), QSize(side, side));
        QVERIFY(!written.hasAlphaChannel());
        QCOMPARE(test::meanDifference(written, scaledTo(quadrants(300), side)) < 2, true);
        const test::ScriptedPrompts::Message told = f.prompts.lastMessage();
        QCOMPARE(told.title, messages::ExportedTitle);
        QCOMPARE(told.text, messages::savedTo(QDir::toNativeSeparators(f.dir.path()), name));
        QCOMPARE(told.buttons, QStringList({messages::OpenFolderButton, messages::OkButton}));
    }

    // The first save dialog opens in the Pictures folder with a time-stamped PNG name, the
    // next in the folder last exported to with the last choice; cancelling writes nothing.
    void dialogsOfferTheLastPlace() {
        Fixture f;
        // No value stands for a dismissed options dialog. The run has to stop there, before any
        // save dialog is asked for.
        f.prompts.chooseExport(std::nullopt);
        QVERIFY(!f.run());
        QVERIFY(f.prompts.saveRequests().empty());
        // The folder is made here because an export into a missing one fails, as failureIsTold
        // shows.
        QVERIFY(QDir().mkpath(f.path("out")));
        QVERIFY(f.exportTo("out/x.png", {2048, true}));
        f.prompts.chooseExport(ExportChoice{});
        f.prompts.chooseSaveFile(std::nullopt);
        QVERIFY(!f.run());

        const auto& asked = f.prompts.saveRequests();
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[0].directory, f.dir.path());
        QCOMPARE(asked[0].fileName, QStringLiteral("Kwent2026年3月5日14时7分9秒.png"));
        QCOMPARE(asked[0].nameFilters, QStringList{messages::PngFilter}); // round: PNG only
        QCOMPARE(asked[1].directory, f.path("out"));
        // The filters follow the choice just made, not the one proposed: the last export was
        // round, but this run chose the square default, so JPEG is offered again.
        QCOMPARE(asked[1].nameFilters, QStringList({messages::PngFilter, messages::JpegFilter}));
        const auto& options = f.prompts.exportRequests();
        // Three runs asked for options but only two for a file name, since the first run ended at
        // the options. The third proposes 2048 and round, the choice of the export that succeeded.
        QCOMPARE(options.size(), size_t(3));
        QCOMPARE(options[0].proposed, ExportChoice{});
        QCOMPARE(options[2].proposed, ExportChoice({2048, true}));
        QCOMPARE(test::entriesOf(f.dir.path()), QStringList{"out"});
        QCOMPARE(test::entriesOf(f.path("out")), QStringList{"x.png"});
    }

    // The export is drawn from the picture's own pixels: fine detail the screen's 150 pixels
    // lose is there at 640, as the source scaled to 640 shows it, framing included.
    void drawnFromTheSource_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<Framing>("framing");
        QTest::newRow("stretched") << QSize(2000, 2000) << Framing{};
        QTest::newRow("framed photo") << QSize(2000, 1500) << Framing{true, 2.5, {0.3, 0.6}};
    }
    void drawnFromTheSource() {
        QFETCH(QSize, source);
        QFETCH(Framing, framing);
        Fixture f;
        // In the 2000-pixel picture shown whole, a square of 8 pixels becomes 8 × 640 / 2000 =
        // 2.56 pixels wide in the export, but 8 × 150 / 2000 = 0.6 on the screen, where black and
        // white blend into grey.
        const QImage picture = checkerboard(source, 8);
        f.document.setPicture(Layer::Avatar, holdImage(picture));
        f.document.setFraming(framing);
        QVERIFY(f.exportTo("fine.png"));
        const QImage written(f.path("fine.png"));
        // The document itself says which part of the source the framing shows. The expected
        // picture is that part scaled straight to 640, without going through the 150-pixel box.
        const QRect cut = f.document.framing().sourceIn(source);
        const QImage expected = scaledTo(picture.copy(cut), 640);
        const QImage screen = AvatarRenderer::render(f.document, 1);
        const double fromSource = test::meanDifference(written, expected);
        // The counter-check: the screen picture enlarged to 640 must be far from the expected one.
        // Otherwise the pattern would be too coarse to tell an export drawn from the source from
        // an enlarged one.
        const double enlarged = test::meanDifference(scaledTo(screen, 640), expected);
        // expected is bilinear; the export's Lanczos filter differs a little at each edge.
        QVERIFY2(fromSource < 6, qPrintable(QString::number(fromSource)));
        QVERIFY2(enlarged > 30, qPrintable(QString::number(enlarged))); // the fixture shows it
    }

    // The icon's place, scale, turn and mirror map onto the export as the screen shows them.
    void iconAsOnScreen() {
        Fixture f;
        f.document.setPicture(Layer::Icon, holdImage(quadrants(120)));
        // At scale 1.5 the icon is 90 pixels wide. Turned by 30 degrees it reaches 45 × (cos 30° +
        // sin 30°) ≈ 61.5 pixels from its centre, so it sticks out of the box at the left (50 -
        // 61.5 < 0) and at the bottom (95 + 61.5 > 150), and the cut at the box's edge is compared
        // too.
        f.document.setIconPlace({{50, 95}, {1.5, 30, true, false}});
        QVERIFY(f.exportTo("icon.png", {1024, false}));
        const QImage written(f.path("icon.png"));
        const QImage screen = AvatarRenderer::render(f.document, 1);
        // The export is reduced to the screen's size rather than the screen enlarged, so detail
        // that only the export has does not count as a difference.
        const double difference = test::meanDifference(scaledTo(written, 150), screen);
        QVERIFY2(difference < 3, qPrintable(QString::number(difference)));
    }

    // The icon lands where its geometry puts it, worked out here rather than drawn: its
    // picture mirrored, scaled from the 60-pixel start, turned clockwise about its centre,
    // and then the box enlarged to the export.
    void iconWhereItsGeometryPutsIt_data() {
        QTest::addColumn<IconPlace>("place");
        QTest::newRow("scaled") << IconPlace{{50, 95}, {1.5, 0, false, false}};
        QTest::newRow("turned and mirrored") << IconPlace{{50, 95}, {1.5, 30, true, false}};
        QTest::newRow("a quarter turn back, smaller")
            << IconPlace{{80, 60}, {0.8, -90, false, false}};
    }
    void iconWhereItsGeometryPutsIt() {
        QFETCH(IconPlace, place);
        Fixture f;
        // White is none of the icon's four colours, so a sample outside the icon cannot be
        // mistaken for one inside it.
        f.document.setPicture(Layer::Avatar, holdImage(filled({300, 300}, Qt::white)));
        f.document.setFraming(Framing{});
        f.document.setPicture(Layer::Icon, holdImage(quadrants(120)));
        f.document.setIconPlace(place);
        QVERIFY(f.exportTo("icon.png", {1024, false}));
        const QImage written = QImage(f.path("icon.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(written.size(), QSize(1024, 1024));

        const double side = 60 * place.look.scale;
        const double turn = qDegreesToRadians(place.look.angle);
        int checked = 0;
        // Samples one pixel in eight each way, starting at 4: 128 × 128 = 16384 points, spread
        // evenly over the export.
        for (int y = 4; y < 1024; y += 8) {
            for (int x = 4; x < 1024; x += 8) {
                // Back from the export to the box, to the icon's own square, in fractions.
                const QPointF d = QPointF(x + 0.5, y + 0.5) * (150.0 / 1024) - place.centre;
                // Undoes the clockwise turn (y points down). For -90 degrees cos is 0 and sin is
                // -1, so u = -d.y and v = d.x: a point at d = (-5, -10) from the centre gives u =
                // 10, v = -5, the upper right of the icon, which is green. A quarter turn back
                // indeed brings that corner to the upper left.
                double u = d.x() * std::cos(turn) + d.y() * std::sin(turn);
                const double v = -d.x() * std::sin(turn) + d.y() * std::cos(turn);
                // The mirroring is applied to the picture before the turn, so going backwards it
                // is undone after it.
                u = place.look.mirrored ? -u : u;
                // Clear of the icon's edges and of its quadrants' by a box pixel.
                const double edge = side / 2 - std::max(std::abs(u), std::abs(v));
                // edge is the distance to the icon's nearest side, positive inside and negative
                // outside. Samples within one box pixel of a border are skipped, because smoothing
                // mixes two colours there.
                if (std::abs(edge) < 1 || std::abs(u) < 1 || std::abs(v) < 1) {
                    continue;
                }
                // Outside the icon the avatar shows. Inside, the signs of v and u pick the upper
                // or lower half and the left or right one, matching the layout that quadrants
                // paints.
                const QColor expected = edge < 0  ? QColor(Qt::white)
                                        : v < 0   ? (u < 0 ? Qt::red : Qt::green)
                                        : (u < 0) ? Qt::blue
                                                  : Qt::yellow;
                const QColor got = written.pixelColor(x, y);
                QVERIFY2(qAbs(got.red() - expected.red()) <= 12 &&
                             qAbs(got.green() - expected.green()) <= 12 &&
                             qAbs(got.blue() - expected.blue()) <= 12,
                         qPrintable(QStringLiteral("(%1,%2): %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(got.name(), expected.name())));
                ++checked;
            }
        }
        // More than 10000 of the 16384 samples must have been compared, so a mistake that skips
        // most of them cannot let the test pass.
        QVERIFY(checked > 10000);
    }

    void roundCorners_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "round.png";
        QTest::newRow("jpeg: white corners") << "round.jpg";
    }
    void roundCorners() {
        QFETCH(QString, name);
        Fixture f;
        f.document.setPicture(Layer::Avatar, holdImage(filled({400, 400}, Qt::blue)));
        QVERIFY(f.exportTo(name, {640, true}));
        const QImage written = QImage(f.path(name)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), QSize(640, 640));
        if (name.endsWith(".jpg")) {
            // Red alone tells the two colours apart: it is 255 in white and 0 in the blue avatar.
            // The small margin allows for JPEG's lossy coding.
            QVERIFY(qAbs(qRed(written.pixel(0, 0)) - 255) < 4);
            QVERIFY(qAbs(qBlue(written.pixel(320, 320)) - 255) < 4);
            return;
        }
        // The circle has radius 320 and crosses the diagonal at 320 - 320 / √2 ≈ 93.7. So (60,60)
        // lies outside it and must be clear, while (110,110) lies inside and must be opaque.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(639, 0), QPoint(0, 639), QPoint(639, 639), QPoint(60, 60)}) {
            QCOMPARE(qAlpha(written.pixel(corner)), 0);
        }
        for (const QPoint inside : {QPoint(320, 320), QPoint(320, 2), QPoint(110, 110)}) {
            QCOMPARE(qAlpha(written.pixel(inside)), 255);
        }
        int edge = 0; // pixels partly covered along the diagonal, where the circle crosses it
        for (int i = 80; i < 110; ++i) {
            const int alpha = qAlpha(written.pixel(i, i));
            edge += alpha > 0 && alpha < 255;
        }
        // At least one partly covered pixel shows that the edge is smoothed, and no more than
        // three that it is not blurred.
        QVERIFY(edge >= 1 && edge <= 3);
    }

    // A downloaded avatar is asked for again at 640 pixels, with the download's own request
    // but for the size, and exported from that picture, framed alike; the window's document
    // keeps its small picture.
    void downloadedAvatarAtItsLargest() {
        Fixture f;
        // The two sizes differ in content as well: four colours at 640, plain grey otherwise. The
        // exported colours therefore tell which picture was used.
        f.server.setHandler([](const LoopbackHttpServer::Request& r) {
            const QImage image =
                r.target.endsWith("spec=640") ? quadrants(640) : filled({100, 100}, Qt::gray);
            return Reply::http(200, test::encoded(image), "Content-Type: image/png\r\n");
        });
        // The real download comes first and is waited for, so that the server's first recorded
        // request is the one the export's request is compared with.
        QSignalSpy downloaded(&f.download, &DownloadHandler::finished);
        f.download.download("10001");
        QVERIFY(downloaded.wait(10000));
        f.setDownloadedAvatar(Qt::gray);
        // Zoom 2 shows half of the picture's width and height, and centred on a quarter that is 0
        // to 0.5 each way. In the large picture this part is red and in the small one grey, so an
        // all-red export proves both the source and the framing.
        f.document.setFraming({true, 2, {0.25, 0.25}}); // the top-left quadrant
        const PictureRef small = f.document.picture(Layer::Avatar);

        QVERIFY(f.exportTo("large.png"));
        const auto requests = f.server.requests();
        QCOMPARE(requests.size(), 2);
        QByteArray expected = requests[0].target;
        expected.replace("spec=100", "spec=640");
        QCOMPARE(requests[1].target, expected);
        QCOMPARE(requests[1].headerLines, requests[0].headerLines);
        const QImage written(f.path("large.png"));
        QCOMPARE(written.size(), QSize(640, 640));
        QCOMPARE(test::meanDifference(written, filled({640, 640}, Qt::red)) < 1, true);
        QCOMPARE(f.document.picture(Layer::Avatar), small);
        QCOMPARE(f.document.framing().zoom, 2.0);
    }

    // When the large picture does not come, the user hears why and may export the small one.
    void largePictureMissing_data() {
        QTest::addColumn<int>("pressed"); // in the offer; -1: Esc during the fetch
        QTest::addColumn<bool>("written");
        QTest::newRow("from the small picture") << 0 << true;
        QTest::newRow("cancelled") << 1 << false;
        QTest::newRow("Esc while fetching") << -1 << false;
    }
    void largePictureMissing() {
        QFETCH(int, pressed);
        QFETCH(bool, written);
        Fixture f;
        // Without an answer the fetch stays open until it is cancelled; a 404 makes it fail at
        // once and leads to the offer.
        f.server.setHandler([pressed](const LoopbackHttpServer::Request&) {
            return pressed < 0 ? Reply::neverAnswer() : Reply::http(404, "no such avatar");
        });
        f.setDownloadedAvatar(Qt::green);
        if (pressed >= 0) {
            // The index counts the buttons in the order checked below: 0 exports the small
            // picture, 1 cancels.
            f.prompts.pressInChoice(pressed);
        } else {
            // exportTo returns only when the export has ended, so the cancel is scheduled
            // beforehand and fires while it waits. 200 ms is far below the fixture's 3000 ms
            // limit, so the cancel ends the fetch and not a timeout.
            QTimer::singleShot(200, &f.download, [&f] {
                QVERIFY(f.exporter.busy() && f.download.busy());
                f.download.cancel(); // what Esc does through the window's input hold
            });
        }
        QCOMPARE(f.exportTo("small.png"), written);
        QCOMPARE(f.server.requests().size(), 1);
        QVERIFY(!f.exporter.busy());
        if (pressed < 0) {
            // Whoever cancels knows why nothing was written, so no message appears. After a failed
            // fetch the offer is the first message; a successful export may add its own after it.
            QVERIFY(f.prompts.messages().empty());
        } else {
            const test::ScriptedPrompts::Message offer = f.prompts.messages().front();
            QCOMPARE(offer.title, messages::LargeAvatarFailedTitle);
            QVERIFY2(offer.text.contains("HTTP 404"), qPrintable(offer.text));
            QCOMPARE(offer.buttons,
                     QStringList({messages::SmallPictureButton, messages::CancelButton}));
        }
        if (written) {
            const QImage image(f.path("small.png"));
            QCOMPARE(image.size(), QSize(640, 640));
            QCOMPARE(test::meanDifference(image, filled({640, 640}, Qt::green)) < 1, true);
        } else {
            QVERIFY(test::entriesOf(f.dir.path()).isEmpty());
        }
    }

    void failureIsTold_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString missing = QStringLiteral("missing/a.png");
        QTest::newRow("folder gone") << missing << QStringLiteral("无法创建文件（文件夹不存在）");
        QTest::newRow("folder of that name")
            << QStringLiteral("taken.png")
            << QStringLiteral("无法保存为目标文件（目标是一个文件夹）");
    }
    void failureIsTold() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Fixture f;
        // A folder takes the name of the second row's file. It is there for the first row as well,
        // so both can expect the same listing afterwards.
        QVERIFY(QDir().mkdir(f.path("taken.png")));
        QVERIFY(!f.exportTo(name));
        const test::ScriptedPrompts::Message told = f.prompts.lastMessage();
        QCOMPARE(told.title, messages::ExportFailedTitle);
        QCOMPARE(told.text, text.isEmpty() ? messages::exportFormatUnknown(f.path(name))
                                           : messages::exportFailed(f.path(name), text));
        QVERIFY(told.kind == MessageKind::Failure);
        // A failed export leaves no trace: the missing folder is not created, and no partly
        // written file stays in either place.
        QCOMPARE(test::entriesOf(f.dir.path()), QStringList{"taken.png"});
        QVERIFY(test::entriesOf(f.path("taken.png")).isEmpty());
    }

    // The dialog asked before replacing, so a confirmed name is replaced; a name typed
    // without an ending gets ".png" and takes nothing that is there.
    void replacing_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("confirmed name") << "mine.png"
                                        << "mine.png";
        QTest::newRow("no ending") << "mine"
                                   << "mine(2).png";
    }
    void replacing() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        Fixture f;
        // The old file holds text that is no image, so reading a 640-pixel picture from that name
        // later proves it was replaced.
        QFile old(f.path("mine.png"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older picture") > 0);
        old.close();
        QVERIFY(f.exportTo(chosen));
        QCOMPARE(QImage(f.path(written)).size(), QSize(640, 640));
        const QStringList expected = written == "mine.png" ? QStringList{"mine.png"}
                                                           : QStringList{"mine(2).png", "mine.png"};
        QCOMPARE(test::entriesOf(f.dir.path()), expected);
        if (written != "mine.png") {
            QCOMPARE(test::contentOf(f.path("mine.png")), QByteArray("an older picture"));
        }
    }

    // In the window, onto a disk whose flush takes its time: the window goes on meanwhile,
    // taking typing and repainting, with no second export; the message comes when the file is
    // in place.
    void slowDiskLeavesTheWindowGoing() {
        QTemporaryDir dir;
        test::ScriptedPrompts prompts;
        const std::unique_ptr<WindowAssembly> main = shownWindow(prompts);
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
        test::HeldHook flush(std::chrono::seconds(5));
        // Only the flush of the file itself is held; other flushes pass. The hook refers to flush,
        // a local variable, and must not stay installed after this function.
        fs::TempFile::setSyncHookForTesting([&](fs::TempFile::Synced what, const QString&) {
            if (what == fs::TempFile::Synced::File) {
                flush.hold();
            }
        });
        // The guard clears the hook on any way out, also when a failed check returns early. Being
        // declared after flush and the window, it is destroyed before them.
        const auto unhook =
            flush.releaseOnExit([&main] { return main->exporter().writing(); }, 20000,
                                [] { fs::TempFile::setSyncHookForTesting({}); });
        const auto exportKeys = [&main] {
            QTest::keyClick(main->window()->windowHandle(), Qt::Key_S,
                            Qt::ControlModifier | Qt::ShiftModifier);
        };
        prompts.chooseExport(ExportChoice{2048, false});
        prompts.chooseSaveFile(dir.filePath("w.png"));
        exportKeys();
        // The check runs in the event loop of this thread. That it can see the hold at all shows
        // that the write is waiting on another thread.
        QTRY_VERIFY(flush.holding());
        QVERIFY(main->exporter().writing() && prompts.messages().empty());

        // Timer ticks show that the event loop keeps turning, and the paint count that the avatar
        // is really redrawn while the flush is held.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(5);
        test::EventCounter paints(QEvent::Paint);
        main->controls().avatar->installEventFilter(&paints);
        main->controls().avatar->update();
        QTRY_VERIFY(ticks >= 5 && paints.count > 0);
        main->controls().number->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), "12345");
        QCOMPARE(main->controls().number->text(), QString("12345"));
        // A second export while the first is still writing must be ignored before any dialog
        // opens, so the number of option requests stays at 1.
        exportKeys();
        QCOMPARE(prompts.exportRequests().size(), size_t(1)); // one at a time
        QVERIFY(prompts.messages().empty());

        flush.release();
        QTRY_COMPARE(prompts.messages().size(), size_t(1));
        QCOMPARE(prompts.lastMessage().title, messages::ExportedTitle);
        QVERIFY(!main->exporter().writing());
        QCOMPARE(QImage(dir.filePath("w.png")).size(), QSize(2048, 2048));
    }

    // In the window: Ctrl+Shift+S exports; fetching the large picture shows as the download
    // does, takes no second export, and Esc ends it with nothing written.
    void windowShortcutAndEsc() {
        // The server never answers, so the fetch later in this test lasts until Esc ends it.
        LoopbackHttpServer server([](const auto&) { return Reply::neverAnswer(); });
        test::EnvironmentGuard env;
        env.proxyThrough(server.url({}));
        QTemporaryDir dir;
        test::ScriptedPrompts prompts;
        const std::unique_ptr<WindowAssembly> main = shownWindow(prompts);
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
        QWindow* window = main->window()->windowHandle();
        const auto exportKeys = [window] {
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        };
        prompts.chooseExport(ExportChoice{});
        prompts.chooseSaveFile(dir.filePath("w.png"));
        // The spy is set before the keys are sent, and the count is looked at before waiting: had
        // the signal come already, wait would stand idle until its time ran out.
        QSignalSpy wrote(&main->exporter(), &ExportHandler::finished);
        exportKeys();
        QVERIFY(!wrote.isEmpty() || wrote.wait(10000));
        const QImage written(dir.filePath("w.png"));
        QCOMPARE(written.size(), QSize(640, 640));
        const QImage screen = AvatarRenderer::render(main->document(), 1);
        QVERIFY(test::meanDifference(scaledTo(written, screen.width()), screen) < 3);

        // Now the avatar counts as a downloaded one, so the next export has to fetch its large
        // picture first. The export above wrote its file without needing the server.
        const HeldDecode held = holdPicture(test::encoded(filled({100, 100}, Qt::green)), "10001");
        main->document().setPicture(Layer::Avatar, held.picture);
        const QString caption = main->controls().download->text();
        prompts.chooseExport(ExportChoice{});
        prompts.chooseSaveFile(dir.filePath("d.png"));
        QSignalSpy done(&main->exporter(), &ExportHandler::finished);
        exportKeys();
        // Checked without running the event loop, so the export must have passed both dialogs and
        // begun its fetch while the keys were handled.
        QVERIFY(main->exporter().busy());
        QCOMPARE(main->controls().download->text(), messages::DownloadBusyCaption);
        exportKeys();
        // One request from the first export and one from this; the repeated shortcut added none.
        QCOMPARE(prompts.exportRequests().size(), size_t(2));
        test::pressKey(Qt::Key_Escape);
        // The end is signalled before the key press returns, exactly once, and its argument false
        // says that no file was written.
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(main->controls().download->text(), caption);
        QCOMPARE(test::entriesOf(dir.path()), QStringList{"w.png"});
    }
};

QTEST_MAIN(ExportHandlerTest)
#include "ExportHandlerTest.moc"
