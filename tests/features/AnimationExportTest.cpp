/*
 * Exports a multi-frame avatar with a sticker on it, then reads the written file back and checks
 * frame count, delays, loops and single pixels. A Fixture holds the document, the scripted prompts
 * and the export handler; a test queues the prompts' answers, starts the export and waits. In a
 * 640 px result, pixel 320,320 shows the sticker and 320,100 the avatar's colour above it. The
 * last two tests break off a 60-frame export midway, one by destroying the fixture and one by
 * cancelling, and expect an empty folder.
 */
#include "features/AvatarDocument.h"
#include "features/BackgroundWork.h"
#include "features/DownloadHandler.h"
#include "features/ExportHandler.h"
#include "features/Messages.h"
#include "platform/imaging/PictureDecoder.h"
#include "support/AnimatedPictures.h"
#include "support/ExportWait.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;
using namespace pelomir::test;

namespace {

// Any two of these differ in some channel by far more than near() allows, so a frame that shows
// its neighbour's colour fails.
const std::vector<QRgb> kColours{qRgb(220, 0, 0),   qRgb(0, 200, 0),   qRgb(0, 0, 220),
                                 qRgb(230, 230, 0), qRgb(0, 210, 210), qRgb(200, 0, 200)};

// frames of one colour each, 120 px square, 10, 20, ... centiseconds long, for ever.
QByteArray colourGif(int frames) {
    std::vector<GifFrameSpec> specs;
    for (int i = 0; i < frames; ++i) {
        // Colour and length both follow i % 6: frame 5 gets colour 5 and 10 * 6 = 60 centiseconds,
        // frame 6 starts again at colour 0 and 10. Sixty frames run through the colours ten times.
        specs.emplace_back(QRect(0, 0, 120, 120), i % 6, 1, 10 * (i % 6 + 1));
    }
    return makeAnimatedGif(QSize(120, 120), kColours, specs, 0);
}

// A file that can't be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares channel by channel, leaving room for what a palette or lossy compression changes. Alpha
// is ignored, so transparency needs a check of its own.
bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 &&
           qAbs(a.blue() - b.blue()) <= 12;
}

// Member order matters: the handlers take references to the members above them, so they must be
// built later and destroyed earlier. The folder comes first and is therefore removed last.
struct Fixture {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    AvatarDocument document{{150, 150}, {90, 90, 60, 60}};
    DownloadHandler download{prompts};
    ExportHandler exporter{document, prompts, download};

    explicit Fixture(int frames = 6) {
        exporter.setPicturesFolder(dir.path());
        document.setPicture(Layer::Avatar, holdPicture(colourGif(frames)).picture);
        QImage white(QSize(60, 60), QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        Sticker sticker;
        sticker.picture = holdImage(white);
        // The pixel checks need this place to cover the middle of the box: pixel 320 of 640 is 75
        // of 150.
        sticker.place = document.newStickerPlace({60, 60});
        sticker.id = 1;
        document.setStickers({sticker});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Both answers have to be queued before the export starts, since it asks for them on its way.
    // The default choice gives a 640 px square picture.
    bool exportTo(const QString& name, ExportChoice choice = {}) {
        prompts.chooseExport(choice);
        prompts.chooseSaveFile(path(name));
        return exportAndWait(exporter, 30000);
    }
};

} // namespace

class AnimationExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each frame carries the sticker over its own colour, with its delay and the loops.
    void everyFrameCarriesTheSticker_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("round");
        QTest::newRow("gif") << "a.gif" << false;
        // The upper-case ending must choose the GIF format just as the lower-case one does.
        QTest::newRow("round gif") << "a.GIF" << true;
        QTest::newRow("webp") << "a.webp" << false;
        QTest::newRow("round webp") << "a.webp" << true;
    }
    void everyFrameCarriesTheSticker() {
        QFETCH(QString, name);
        QFETCH(bool, round);
        Fixture f;
        QVERIFY(f.exportTo(name, ExportChoice{640, round}));
        // With the variable set, the results are also kept for looking at: "round gif" and "a.GIF"
        // become round-gif.gif. QFile::copy doesn't overwrite, so a picture from an earlier run
        // stays.
        if (const QString shots = qEnvironmentVariable("PELOMIR_SHOTS"); !shots.isEmpty()) {
            QFile::copy(f.path(name),
                        QDir(shots).filePath(QString(QTest::currentDataTag()).replace(' ', '-') +
                                             name.mid(1).toLower()));
        }
        const DecodedAnimation back = PictureDecoder::decodeAnimation(fileBytes(f.path(name)));
        QVERIFY(back.ok());
        const AnimationFrames& a = back.animation;
        QCOMPARE(a.count(), 6);
        QCOMPARE(a.canvas, QSize(640, 640));
        QCOMPARE(a.plays, 0);
        // Delays come back in milliseconds, so the first frame's 10 centiseconds read as 100.
        QCOMPARE(a.delays, (std::vector<int>{100, 200, 300, 400, 500, 600}));
        for (int i = 0; i < 6; ++i) {
            const QImage& frame = a.frames[size_t(i)];
            QVERIFY2(near(frame.pixelColor(320, 320), Qt::white), qPrintable(QString::number(i)));
            QVERIFY2(near(frame.pixelColor(320, 100), QColor(kColours[size_t(i)])),
                     qPrintable(frame.pixelColor(320, 100).name()));
            // The circle has a radius of 320 and 3,3 lies about 448 from its centre, well outside.
            // near() can't tell this, as it skips alpha.
            QCOMPARE(frame.pixelColor(3, 3).alpha(), round ? 0 : 255);
        }
    }

    // A moving sticker shows, in each frame, its own frame of that frame's moment.
    void movingStickerKeepsItsTime() {
        Fixture f;
        std::vector<GifFrameSpec> specs{{QRect(0, 0, 60, 60), 0, 1, 10},
                                        {QRect(0, 0, 60, 60), 1, 1, 10}};
        // A copy of the fixture's sticker keeps its place and id, so only the picture changes and
        // the centre pixel still falls on it.
        Sticker sticker = f.document.stickers().front();
        sticker.picture =
            holdPicture(makeAnimatedGif(QSize(60, 60), {qRgb(255, 255, 255), qRgb(0, 0, 0)}, specs))
                .picture;
        f.document.setStickers({sticker});
        QVERIFY(f.exportTo("moving.gif"));
        const DecodedAnimation back =
            PictureDecoder::decodeAnimation(fileBytes(f.path("moving.gif")));
        QVERIFY(back.ok());
        // at 0, 100, 300, 600, 1000 and 1500 ms into a 200 ms loop
        const std::vector<bool> white{true, false, false, true, true, false};
        for (size_t i = 0; i < white.size(); ++i) {
            const QColor centre = back.animation.frames[i].pixelColor(320, 320);
            QVERIFY2(near(centre, white[i] ? Qt::white : Qt::black), qPrintable(centre.name()));
        }
    }

    // The dialogs say the result moves, and offer its endings first; a still avatar's stay.
    void dialogsTellOfTheAnimation() {
        Fixture f;
        QCOMPARE(f.exporter.optionsRequest().motionNote, messages::exportMotionNote(6));
        const FileRequest request = f.exporter.fileRequest({});
        QCOMPARE(request.nameFilters.first(), messages::GifFilter);
        QVERIFY(request.fileName.endsWith(".gif"));
        // The same handler is asked again after the avatar changes, so its answers must follow the
        // document as it is now.
        f.document.setPicture(Layer::Avatar, holdImage(QImage(QSize(9, 9), QImage::Format_RGB32)));
        QVERIFY(f.exporter.optionsRequest().motionNote.isEmpty());
        QCOMPARE(f.exporter.fileRequest({}).nameFilters,
                 QStringList({messages::PngFilter, messages::JpegFilter}));
    }

    // A PNG, or a still avatar's GIF, is the frame shown.
    void stillEndingsGiveTheFrameShown() {
        Fixture f;
        f.document.setShownFrame(2);
        QVERIFY(f.exportTo("shown.png"));
        const QImage png(f.path("shown.png"));
        QVERIFY(near(png.pixelColor(320, 100), QColor(kColours[2])));
        // Frame 2 was chosen for the old avatar; the new one has a single frame, so the export
        // must show frame 0.
        f.document.setPicture(Layer::Avatar, holdPicture(colourGif(1)).picture);
        QVERIFY(f.exportTo("still.gif"));
        const QImage gif(f.path("still.gif"));
        QCOMPARE(gif.size(), QSize(640, 640));
        QVERIFY(near(gif.pixelColor(320, 100), QColor(kColours[0])));
        QVERIFY(near(gif.pixelColor(320, 320), Qt::white));
    }

    // An export under way when the program ends stops at the next frame, writing nothing.
    void endingTheProgramStopsIt() {
        // Held by pointer so that it can be destroyed in the middle of the export.
        auto f = std::make_unique<Fixture>(60);
        const QString folder = f->dir.path();
        // Otherwise the folder would vanish with the fixture and there would be nothing to
        // inspect; the test removes it itself at the end.
        f->dir.setAutoRemove(false);
        f->prompts.chooseExport(ExportChoice{2048, false});
        f->prompts.chooseSaveFile(f->path("ended.gif"));
        QSignalSpy progressed(&f->exporter, &ExportHandler::progressed);
        f->exporter.exportAvatar();
        // Waiting for the first progress makes sure that the export is really under way before its
        // handler goes.
        QVERIFY(progressed.wait(10000));
        f.reset();
        QElapsedTimer waited;
        waited.start();
        waitForFinishingWork();
        // The time limit tells stopping early from quietly finishing the remaining large frames.
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(entriesOf(folder), QStringList());
        QDir(folder).removeRecursively();
    }

    // Cancelled while it goes on, the export writes nothing and says it was cancelled.
    void cancelLeavesNothing() {
        Fixture f(60);
        QSignalSpy cancelled(&f.exporter, &ExportHandler::cancelled);
        // Progress may be reported only while writing() is true. The cancel comes from inside the
        // handler's own signal, after the first of 60 frames.
        connect(&f.exporter, &ExportHandler::progressed, &f.exporter, [&f](int done) {
            QVERIFY(f.exporter.writing());
            if (done == 1) {
                f.exporter.cancelWriting();
            }
        });
        QVERIFY(!f.exportTo("cancelled.gif", ExportChoice{2048, false}));
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!f.exporter.writing());
        QCOMPARE(entriesOf(f.dir.path()), QStringList());
    }
};

QTEST_MAIN(AnimationExportTest)
#include "AnimationExportTest.moc"
