/*
 * Checks what the export options say about sharpness, and that their preview is a true small
 * export. Each table row describes a document by picture sizes and framing; the test builds that
 * document, asks ExportHandler for an ExportRequest and compares the request's warning with lines
 * made by the messages functions from the expected numbers. The pictures are plain colours, as the
 * warnings depend on pixel sizes alone. The document is filled in first and the request is made
 * last, so the request sees the finished layout.
 */
#include "features/ExportSharpness.h"

#include "features/AvatarDocument.h"
#include "features/DownloadHandler.h"
#include "features/ExportHandler.h"
#include "features/ExportPicture.h"
#include "features/Messages.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QTest>

using namespace pelomir;

namespace {

QImage filled(QSize size, QColor colour = Qt::red) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The starting layout: the 150 box, the icon's 60 square at its lower right.
struct Scene {
    AvatarDocument document{{150, 150}, {90, 90, 60, 60}};

    // A number makes the avatar a downloaded one: it is encoded and goes through holdPicture
    // together with the number, while an avatar without one is held as a bare image. An icon size
    // left at QSize() is invalid, and the icon layer then stays empty.
    Scene(QSize avatar, QSize icon, const QString& number = {}) {
        document.setPicture(Layer::Avatar,
                            number.isEmpty()
                                ? holdImage(filled(avatar))
                                : holdPicture(test::encoded(filled(avatar)), number).picture);
        if (icon.isValid()) {
            document.setPicture(Layer::Icon, holdImage(filled(icon, Qt::blue)));
        }
    }
};

} // namespace

// Lets a Framing travel in the QVariant behind addColumn and QFETCH.
Q_DECLARE_METATYPE(pelomir::Framing)

class ExportSharpnessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the options say at a side: the source of each layer that would be enlarged, and
    // the size that is sharp.
    void warnsOfSmallSources_data() {
        QTest::addColumn<QSize>("avatar");
        QTest::addColumn<QString>("number"); // a downloaded avatar's
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<QSize>("icon");
        QTest::addColumn<QPoint>("iconAt");
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("lines");
        // A default QSize is -1 by -1 and so invalid, which Scene takes as no icon.
        const QSize none;
        const QPoint start(90, 90);
        QTest::newRow("large enough")
            << QSize(700, 700) << "" << Framing{} << none << start << 640 << QStringList{};
        // 640 / 600 is an enlargement of about 1.07, within the tenth that is let pass.
        QTest::newRow("a tenth more is still sharp")
            << QSize(600, 600) << "" << Framing{} << none << start << 640 << QStringList{};
        // 640 / 300 is more than twice the source's pixels. The suggestion's first number is a
        // side to choose that is sharp, 0 when there is none; the second is the largest sharp
        // side, here the source's own 300.
        QTest::newRow("300 px import")
            << QSize(300, 300) << "" << Framing{} << none << start << 640
            << QStringList{messages::avatarNotSharp({300, 300}, false, 640),
                           messages::sharpSuggestion(0, 300)};
        // 2048 / 700 is nearly three times too much, but the choice of 640 lies below 700, so the
        // suggestion names it.
        QTest::newRow("sharp at a smaller choice")
            << QSize(700, 700) << "" << Framing{} << none << start << 2048
            << QStringList{messages::avatarNotSharp({700, 700}, false, 2048),
                           messages::sharpSuggestion(640, 700)};
        // Zoom 2 shows half of the short side, 1000 / 2 = 500 pixels, so the cut and not the whole
        // picture is what gets enlarged, and the message is given the cut's size.
        QTest::newRow("a zoomed cut")
            << QSize(1000, 1000) << "" << Framing{true, 2, {0.5, 0.5}} << none << start << 1024
            << QStringList{messages::avatarNotSharp({500, 500}, true, 1024),
                           messages::sharpSuggestion(0, 500)};
        // The 100 px picture by itself would be enlarged 6.4 times; with a number it counts as 640
        // pixels and no line appears.
        QTest::newRow("downloaded: judged as the 640 to come")
            << QSize(100, 100) << "10001" << Framing{} << none << start << 640 << QStringList{};
        // 1024 / 640 = 1.6 is over the limit, and the line names 640 and not the 100 pixels held.
        QTest::newRow("downloaded, larger than QQ has")
            << QSize(100, 100) << "10001" << Framing{} << none << start << 1024
            << QStringList{messages::avatarNotSharp({640, 640}, false, 1024),
                           messages::sharpSuggestion(640, 640)};
        // The icon's 60 box is 256 pixels of a 640 export.
        QTest::newRow("small icon")
            << QSize(700, 700) << "" << Framing{} << QSize(100, 100) << start << 640
            << QStringList{messages::iconNotSharp({100, 100}, {256, 256}),
                           messages::sharpSuggestion(0, 250)};
        // At x = 200 the icon lies wholly beyond the 150 box, so its 100 pixels, too few at the
        // starting place, no longer matter.
        QTest::newRow("icon outside the box")
            << QSize(700, 700) << "" << Framing{} << QSize(100, 100) << QPoint(200, 0) << 640
            << QStringList{};
        // Each layer has its own line, the avatar first, but there is one suggestion, set by the
        // stricter of the two: the icon is sharp up to 50 * 150 / 60 = 125, below the avatar's
        // 300.
        QTest::newRow("both") << QSize(300, 300) << "" << Framing{} << QSize(50, 50) << start << 640
                              << QStringList{messages::avatarNotSharp({300, 300}, false, 640),
                                             messages::iconNotSharp({50, 50}, {256, 256}),
                                             messages::sharpSuggestion(0, 125)};
    }
    void warnsOfSmallSources() {
        QFETCH(QSize, avatar);
        QFETCH(QString, number);
        QFETCH(Framing, framing);
        QFETCH(QSize, icon);
        QFETCH(QPoint, iconAt);
        QFETCH(int, side);
        QFETCH(QStringList, lines);
        Scene scene(avatar, icon, number);
        scene.document.setFraming(framing);
        scene.document.setIconPos(iconAt);
        test::ScriptedPrompts prompts;
        DownloadHandler download(prompts);
        ExportHandler exporter(scene.document, prompts, download);
        const ExportRequest request = exporter.optionsRequest();
        // An empty list joins to an empty string, so the rows without lines check that there is no
        // warning at all.
        QCOMPARE(request.warning(ExportChoice{side, false}), lines.join('\n'));
        // The round shape leaves the scale of the layers alone, so it must not change the text.
        QCOMPARE(request.warning(ExportChoice{side, true}), lines.join('\n'));
    }

    // A sticker drawn from fewer pixels than the export gives it says so in one line, for
    // the most enlarged of them; hidden ones and words (drawn from outlines) do not count.
    // The new sticker's 60 box pixels are 256 of a 640 export.
    void warnsOfSmallStickers_data() {
        QTest::addColumn<QList<QSize>>("pictures"); // an empty size: words
        QTest::addColumn<int>("hidden");            // the index of a hidden one, or -1
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("large enough") << QList<QSize>{{300, 300}} << -1 << 640 << QStringList{};
        // 60 / 150 of 1024 is 409.6, rounded to 410, which is more than a tenth over 300. The
        // largest sharp side is 300 * 150 / 60 = 750, and 640 is the choice below it.
        QTest::newRow("large enough, not for 1024")
            << QList<QSize>{{300, 300}} << -1 << 1024
            << QStringList{messages::stickerNotSharp({300, 300}, {410, 410}, 1),
                           messages::sharpSuggestion(640, 750)};
        // At 640 the 100 px square is drawn 256 wide, 2.56 times its size, and the 120 by 60 one
        // about 2.13 times by its longer side; the 400 one shrinks. So the line names the square
        // and counts 2.
        QTest::newRow("the most enlarged of two")
            << QList<QSize>{{120, 60}, {100, 100}, {400, 400}} << -1 << 640
            << QStringList{messages::stickerNotSharp({100, 100}, {256, 256}, 2),
                           messages::sharpSuggestion(0, 250)};
        QTest::newRow("hidden") << QList<QSize>{{100, 100}} << 0 << 640 << QStringList{};
        QTest::newRow("words") << QList<QSize>{QSize()} << -1 << 2048 << QStringList{};
    }
    void warnsOfSmallStickers() {
        QFETCH(QList<QSize>, pictures);
        QFETCH(int, hidden);
        QFETCH(int, side);
        QFETCH(QStringList, lines);
        // At 2100 pixels the avatar is large enough even for a side of 2048, so any line in the
        // result comes from the stickers.
        Scene scene({2100, 2100}, QSize());
        StickerStack all;
        for (const QSize size : pictures) {
            Sticker s;
            if (size.isValid()) {
                s.picture = holdImage(filled(size, Qt::green));
                // The place a new sticker of this size would get; the 256 and 410 in the table
                // rest on it.
                s.place = scene.document.newStickerPlace(size);
            } else {
                StickerText::Choice words;
                words.text = QStringLiteral("新年快乐");
                s.text = StickerText::make(words);
                // Words have no picture size to derive a place from, so the centre of the box is
                // set directly.
                s.place.centre = QPointF(75, 75);
            }
            // The size is read before the push, so the ids run from 1 without a repeat.
            s.id = quint64(all.size() + 1);
            all.push_back(s);
        }
        // -1 hides nothing; cast to size_t it would become a huge index.
        if (hidden >= 0) {
            all[size_t(hidden)].hidden = true;
        }
        scene.document.setStickers(all);
        test::ScriptedPrompts prompts;
        DownloadHandler download(prompts);
        ExportHandler exporter(scene.document, prompts, download);
        QCOMPARE(exporter.optionsRequest().warning(ExportChoice{side, false}), lines.join('\n'));
    }

    // The preview is the export itself, drawn small.
    void previewIsTheExport() {
        Scene scene({300, 200}, {90, 91});
        test::ScriptedPrompts prompts;
        DownloadHandler download(prompts);
        ExportHandler exporter(scene.document, prompts, download);
        const ExportRequest request = exporter.optionsRequest();
        for (const bool round : {false, true}) {
            // The choice says 2048 but the drawing is 160 wide: it must equal, pixel for pixel, an
            // export made at 160 directly.
            const QImage preview = request.preview(ExportChoice{2048, round}, 160);
            QCOMPARE(preview.size(), QSize(160, 160));
            QCOMPARE(preview, exportImage(scene.document, 160, round));
            // The corner tells the shapes apart: it is transparent outside the circle, and opaque
            // avatar in the square.
            QCOMPARE(qAlpha(preview.pixel(0, 0)), round ? 0 : 255);
        }
    }
};

QTEST_MAIN(ExportSharpnessTest)
#include "ExportSharpnessTest.moc"
