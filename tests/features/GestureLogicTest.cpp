#include "features/CircleCoverage.h"
#include "features/EditHistory.h"
#include "features/KeyGesture.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"

#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <map>

using namespace pelomir;

namespace {

using Formats = QList<QPair<QString, QByteArray>>;

EditStep moveBy(int x) {
    return EditStep::move("icon", {x, 0}, {x + 1, 0});
}

// Steps written as words: "m" a move; "a30" the avatar's picture replaced by one of 30 file
// bytes, "i30" the icon's; "a30p4" with 4 decoded pixels (16 bytes) beside. Each box starts
// with a picture of 5 file bytes.
ShownPicture fileOf(int size, char fill) {
    ShownPicture picture;
    picture.bytes = QByteArray(size, fill);
    return picture;
}

std::vector<EditStep> stepsOf(const QString& script) {
    static const QRegularExpression word(R"(([ai])(\d+)(?:p(\d+))?)");
    std::map<QString, ShownPicture> shown{{"a", fileOf(5, 'a')}, {"i", fileOf(5, 'i')}};
    std::vector<EditStep> steps;
    for (const QString& w : script.split(' ')) {
        const QRegularExpressionMatch m = word.match(w);
        if (!m.hasMatch()) {
            steps.push_back(moveBy(int(steps.size())));
            continue;
        }
        ShownPicture next = fileOf(m.captured(2).toInt(), char('A' + steps.size()));
        if (m.hasCaptured(3)) {
            next.decoded.image = QImage(m.captured(3).toInt(), 1, QImage::Format_ARGB32);
        }
        ShownPicture& box = shown[m.captured(1)];
        steps.push_back(EditStep::picture(m.captured(1), box, next));
        box = next;
    }
    return steps;
}

// Which of the steps this one is.
int placeOf(const EditStep& step, const std::vector<EditStep>& steps) {
    for (int i = 0; i < int(steps.size()); ++i) {
        const bool same = step.kind == EditStep::Kind::Move
                              ? step.from == steps[i].from
                              : step.after.bytes.constData() == steps[i].after.bytes.constData();
        if (same && step.kind == steps[i].kind) {
            return i;
        }
    }
    return -1;
}

} // namespace

class GestureLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void historyKeepsTheNewestSteps() {
        EditHistory history;
        for (int i = 0; i < 130; ++i) {
            history.record(moveBy(i));
        }
        QCOMPARE(history.undoCount(), EditHistory::kDefaultLimit);
        QVERIFY(EditHistory::kDefaultLimit >= 50);
        std::optional<EditStep> last;
        while (std::optional<EditStep> step = history.undo()) {
            last = step;
        }
        QCOMPARE(last->from, QPoint(130 - EditHistory::kDefaultLimit, 0));
        QCOMPARE(history.redoCount(), EditHistory::kDefaultLimit);
    }

    void newStepDropsTheRedoneOnes() {
        EditHistory history;
        history.record(moveBy(1));
        history.record(moveBy(2));
        QVERIFY(history.undo());
        QCOMPARE(history.redoCount(), 1);
        history.record(EditStep::move("icon", {5, 5}, {5, 5})); // changes nothing: not kept
        QCOMPARE(history.redoCount(), 1);
        history.record(moveBy(3));
        QCOMPARE(history.redoCount(), 0);
        QVERIFY(!history.redo());
        QCOMPARE(history.undo()->from, QPoint(3, 0));
    }

    // Many steps over one large picture hold one copy of it and of its decoded picture.
    void picturesAreShared() {
        ShownPicture big{QByteArray(4 << 20, 'x'), {}, QSize(150, 150)};
        big.decoded.image = QImage(150, 150, QImage::Format_ARGB32_Premultiplied);
        EditHistory history;
        history.record(EditStep::picture("avatar", big, {QByteArray("small"), {}, {}}));
        const ShownPicture before = history.undo()->before;
        QCOMPARE(before.bytes.constData(), big.bytes.constData());
        QCOMPARE(before.decoded.image.constBits(), big.decoded.image.constBits());
    }

    void historyKeepsPicturesWithinItsBudget_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qsizetype>("budget");
        QTest::addColumn<QList<int>>("kept"); // the steps left to undo, oldest first
        QTest::addColumn<qsizetype>("held");
        QTest::newRow("within the budget")
            << "a10 a20 a30" << qsizetype(100) << QList{0, 1, 2} << qsizetype(65);
        QTest::newRow("oldest pictures go first")
            << "a30 a30 a30 a30" << qsizetype(100) << QList{2, 3} << qsizetype(90);
        QTest::newRow("moves stay")
            << "m a30 m a30 a30 a30" << qsizetype(100) << QList{0, 2, 4, 5} << qsizetype(90);
        QTest::newRow("a picture shared by two steps counts once")
            << "a45 a45" << qsizetype(100) << QList{0, 1} << qsizetype(95);
        QTest::newRow("decoded pixels count")
            << "a20p4 a20p4" << qsizetype(60) << QList{1} << qsizetype(72);
        QTest::newRow("each box its own pictures")
            << "a40 i40 a40 i40" << qsizetype(160) << QList{2, 3} << qsizetype(160);
        QTest::newRow("a step larger than the budget stays")
            << "a30 a500" << qsizetype(100) << QList{1} << qsizetype(530);
        QTest::newRow("and stays after a move")
            << "a500 m" << qsizetype(100) << QList{0, 1} << qsizetype(505);
    }
    void historyKeepsPicturesWithinItsBudget() {
        QFETCH(QString, script);
        QFETCH(qsizetype, budget);
        QFETCH(QList<int>, kept);
        QFETCH(qsizetype, held);
        const std::vector<EditStep> steps = stepsOf(script);
        EditHistory history(EditHistory::kDefaultLimit, budget);
        for (const EditStep& step : steps) {
            history.record(step);
        }
        QCOMPARE(history.heldBytes(), held);
        QCOMPARE(history.undoCount(), int(kept.size()));
        QList<int> undone;
        while (const std::optional<EditStep> step = history.undo()) {
            undone.prepend(placeOf(*step, steps));
        }
        QCOMPARE(undone, kept);
        QCOMPARE(history.heldBytes(), held); // undone steps are held for redo
    }

    void pictureSource_data() {
        QTest::addColumn<Formats>("formats");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<PictureSource::Kind>("kind");
        QTest::addColumn<QByteArray>("found"); // the path, or the bytes
        using K = PictureSource::Kind;
        const QUrl remote("https://example.com/a.png");
        const QUrl local = QUrl::fromLocalFile("/tmp/a.png");
        QTest::newRow("local file before picture data")
            << Formats{{"image/png", "png"}} << QList<QUrl>{remote, local} << K::File
            << QByteArray("/tmp/a.png");
        QTest::newRow("png before other formats")
            << Formats{{"image/bmp", "bmp"}, {"image/png", "png"}} << QList<QUrl>{remote} << K::Data
            << QByteArray("png");
        QTest::newRow("an empty format is passed over")
            << Formats{{"image/png", ""}, {"image/jpeg", "jpeg"}} << QList<QUrl>{} << K::Data
            << QByteArray("jpeg");
        QTest::newRow("remote address only")
            << Formats{} << QList<QUrl>{remote} << K::None << QByteArray();
        QTest::newRow("text only")
            << Formats{{"text/plain", "a.png"}} << QList<QUrl>{} << K::None << QByteArray();
    }
    void pictureSource() {
        QFETCH(Formats, formats);
        QFETCH(QList<QUrl>, urls);
        QFETCH(PictureSource::Kind, kind);
        QFETCH(QByteArray, found);
        QMimeData data;
        if (!urls.isEmpty()) {
            data.setUrls(urls);
        }
        for (const auto& [format, bytes] : formats) {
            data.setData(format, bytes);
        }
        const PictureSource source = PictureSource::fromMime(&data, kMaxPictureBytes);
        QCOMPARE(source.kind, kind);
        QCOMPARE(kind == PictureSource::Kind::File ? source.path.toUtf8() : source.bytes, found);
        QCOMPARE(PictureSource::offeredBy(&data), kind != PictureSource::Kind::None);
    }

    void pictureObjectBecomesPng() {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        QMimeData data;
        data.setImageData(image);
        const PictureSource source = PictureSource::fromMime(&data, kMaxPictureBytes);
        QCOMPARE(source.kind, PictureSource::Kind::Data);
        QCOMPARE(QImage::fromData(source.bytes, "PNG").convertToFormat(QImage::Format_RGB32),
                 image);
    }

    void lessUsualKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<KeyGesture::Action>("action");
        using A = KeyGesture::Action;
        QTest::newRow("ctrl+insert")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ControlModifier) << A::Copy;
        QTest::newRow("shift+insert")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ShiftModifier) << A::Paste;
        QTest::newRow("ctrl+shift+arrow")
            << int(Qt::Key_Left) << (Qt::ControlModifier | Qt::ShiftModifier) << A::None;
        QTest::newRow("ctrl+alt+z")
            << int(Qt::Key_Z) << (Qt::ControlModifier | Qt::AltModifier) << A::None;
        QTest::newRow("plain z") << int(Qt::Key_Z) << Qt::KeyboardModifiers() << A::None;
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
        QCOMPARE(coverage.placeOf({500, 500}, {0, 0, 100, 100}), CircleCoverage::Place::Inside);
        coverage.setShape(QSize(0, 20));
        QCOMPARE(coverage.placeOf({500, 500}, {0, 0, 100, 100}), CircleCoverage::Place::Inside);
        coverage.setShape(QSize(1, 1));
        QCOMPARE(coverage.placeOf({50, 50}, {0, 0, 100, 100}), CircleCoverage::Place::Inside);
        QCOMPARE(coverage.placeOf({1, 1}, {0, 0, 100, 100}), CircleCoverage::Place::Outside);
    }
};

QTEST_MAIN(GestureLogicTest)
#include "GestureLogicTest.moc"
