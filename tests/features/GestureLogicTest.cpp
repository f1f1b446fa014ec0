/*
 * Checks three pieces of decision logic without opening a window: which picture is taken from
 * dropped or pasted data, which action a key with its modifiers stands for, and whether an icon
 * lies within a circle. The three share no state, and each is tried by giving it an input and
 * comparing the answer. The first two run from tables, where a row often holds two candidates to
 * show which one wins.
 */
#include "features/CircleCoverage.h"
#include "features/KeyGesture.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"

#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace pelomir;

namespace {

using Formats = QList<QPair<QString, QByteArray>>;

} // namespace

class GestureLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pictureSource_data() {
        QTest::addColumn<Formats>("formats");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<PictureSource::Kind>("kind");
        QTest::addColumn<QByteArray>("found"); // the path, or the bytes
        using K = PictureSource::Kind;
        const QUrl remote("https://example.com/a.png");
        const QUrl local = QUrl::fromLocalFile("/tmp/a.png");
        // The local file wins although the web address stands first in the list and picture bytes
        // are there too.
        QTest::newRow("local file before picture data")
            << Formats{{"image/png", "png"}} << QList<QUrl>{remote, local} << K::File
            << QByteArray("/tmp/a.png");
        // PNG wins although BMP was set first, and picture bytes win over the web address.
        QTest::newRow("png before other formats")
            << Formats{{"image/bmp", "bmp"}, {"image/png", "png"}} << QList<QUrl>{remote} << K::Data
            << QByteArray("png");
        // An empty PNG entry must not win, or the result would be a picture of no bytes.
        QTest::newRow("an empty format is passed over")
            << Formats{{"image/png", ""}, {"image/jpeg", "jpeg"}} << QList<QUrl>{} << K::Data
            << QByteArray("jpeg");
        // The address itself is not compared; for this kind the bytes are expected to be empty.
        QTest::newRow("web address only")
            << Formats{} << QList<QUrl>{remote} << K::Address << QByteArray();
        QTest::newRow("other address only")
            << Formats{} << QList<QUrl>{QUrl("ftp://example.com/a.png")} << K::None << QByteArray();
        // Without the two slashes the rest is parsed as a path, so the host is empty although the
        // scheme fits.
        QTest::newRow("web scheme without a host")
            << Formats{} << QList<QUrl>{QUrl("http:example.com/a.png")} << K::None << QByteArray();
        // A file name in plain text is not taken for a path.
        QTest::newRow("text only")
            << Formats{{"text/plain", "a.png"}} << QList<QUrl>{} << K::None << QByteArray();
    }
    void pictureSource() {
        QFETCH(Formats, formats);
        QFETCH(QList<QUrl>, urls);
        QFETCH(PictureSource::Kind, kind);
        QFETCH(QByteArray, found);
        QMimeData data;
        // Set only when the row has some, so the other rows carry no URL format.
        if (!urls.isEmpty()) {
            data.setUrls(urls);
        }
        for (const auto& [format, bytes] : formats) {
            data.setData(format, bytes);
        }
        const PictureSource source = PictureSource::fromMime(&data, kMaxPictureBytes);
        QCOMPARE(source.kind, kind);
        // A File result is known by its path and the other kinds by their bytes, which stay empty
        // for Address and None.
        QCOMPARE(kind == PictureSource::Kind::File ? source.path.toUtf8() : source.bytes, found);
        // offeredBy has to agree with fromMime, otherwise data could be accepted that gives no
        // picture, or refused although it has one.
        QCOMPARE(PictureSource::offeredBy(&data), kind != PictureSource::Kind::None);
    }

    void pictureObjectBecomesPng() {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        QMimeData data;
        // This stores an image object and no encoded bytes, so fromMime has to do the encoding.
        data.setImageData(image);
        const PictureSource source = PictureSource::fromMime(&data, kMaxPictureBytes);
        QCOMPARE(source.kind, PictureSource::Kind::Data);
        // PNG is lossless, so the pixels must come back unchanged; the conversion evens out the
        // pixel format the decoder chose.
        QCOMPARE(QImage::fromData(source.bytes, "PNG").convertToFormat(QImage::Format_RGB32),
                 image);
    }

    void lessUsualKeys_data() {
        // Qt Test checks the type of each value against its column, which is why keys are cast to
        // int and single flags are wrapped in KeyboardModifiers.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<KeyGesture::Action>("action");
        using A = KeyGesture::Action;
        QTest::newRow("ctrl+insert")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ControlModifier) << A::Copy;
        QTest::newRow("shift+insert")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ShiftModifier) << A::Paste;
        // A mix of modifiers that has no meaning of its own gives no action, and does not fall
        // back to that of the key with fewer of them.
        QTest::newRow("ctrl+shift+arrow")
            << int(Qt::Key_Left) << (Qt::ControlModifier | Qt::ShiftModifier) << A::None;
        // Windows reports AltGr as Ctrl+Alt, so this may be someone typing and must not act as
        // Ctrl+Z.
        QTest::newRow("ctrl+alt+z")
            << int(Qt::Key_Z) << (Qt::ControlModifier | Qt::AltModifier) << A::None;
        QTest::newRow("plain z") << int(Qt::Key_Z) << Qt::KeyboardModifiers() << A::None;
        // A selected sticker's keys; with other modifiers they are no gesture.
        const Qt::KeyboardModifiers none;
        QTest::newRow("ctrl+shift+v")
            << int(Qt::Key_V) << (Qt::ControlModifier | Qt::ShiftModifier) << A::PasteSticker;
        QTest::newRow("ctrl+d") << int(Qt::Key_D) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << A::Duplicate;
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << A::Delete;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << A::Delete;
        QTest::newRow("ctrl+delete")
            << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier) << A::None;
        // Both directions give Restack; the table compares the action and not which way it goes.
        QTest::newRow("page up") << int(Qt::Key_PageUp) << none << A::Restack;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << none << A::Restack;
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << A::Cycle;
        // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift.
        QTest::newRow("shift+tab")
            << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << A::Cycle;
        QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                  << A::None;
        QTest::newRow("esc") << int(Qt::Key_Escape) << none << A::Deselect;
    }
    void lessUsualKeys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(KeyGesture::Action, action);
        QCOMPARE(KeyGesture::of(key, modifiers).action, action);
    }

    // An icon with nothing visible, or none at all, never counts as cut off.
    void shapeWithoutVisiblePixelsIsInside() {
        QImage clear(20, 20, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        CircleCoverage coverage;
        coverage.setShape(clear);
        // (500, 500) is far outside the 100 px box, so Inside can only come from there being no
        // visible pixel to cut off.
        QCOMPARE(coverage.placeOf({500, 500}, {0, 0, 100, 100}), CircleCoverage::Place::Inside);
        // A size in place of a picture: with no width it has no pixels, and the answer is the same
        // as for the clear image.
        coverage.setShape(QSize(0, 20));
        QCOMPARE(coverage.placeOf({500, 500}, {0, 0, 100, 100}), CircleCoverage::Place::Inside);
        // A single pixel is enough for the position to count again.
        coverage.setShape(QSize(1, 1));
        QCOMPARE(coverage.placeOf({50, 50}, {0, 0, 100, 100}), CircleCoverage::Place::Inside);
        // The circle touches the sides of the box, with radius 50 around (50, 50). The pixel at
        // (1, 1) is about 69 from the centre: within the box but outside the circle.
        QCOMPARE(coverage.placeOf({1, 1}, {0, 0, 100, 100}), CircleCoverage::Place::Outside);
    }
};

QTEST_MAIN(GestureLogicTest)
#include "GestureLogicTest.moc"
