#include "features/EditHistory.h"

#include "ShownBy.h"
#include "features/AvatarDocument.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <map>

using namespace pelomir;

namespace {

constexpr QSize kBox{150, 150};
constexpr QRect kIconRect{96, 96, 50, 50};

// A picture of `pixels` pixels in one row: it holds 4 bytes a pixel.
PictureRef pictureOf(int pixels) {
    QImage image(pixels, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    return holdImage(image);
}

// A document whose layers start with pictures of 5 pixels, and its history, driven by a script
// of words, one change or command each:
//   a, i        the avatar's or the icon's picture replaced (an import, a paste, a download)
//   a30, i30    ... by a picture of 30 pixels (120 bytes)
//   a=          the avatar given the picture it shows already
//   a^3         the avatar given the picture that step 3 brought (a picture shared by steps)
//   d           the icon dragged 10 pixels down; d0 a drag that ends where it began
//   r, l        an arrow press right or left, within the run open now
//   .           the run of arrow presses ends (the pause after the last press)
//   u, y        undo, redo
// The changes are numbered from 0 in the order written.
struct Scene {
    AvatarDocument document{kBox, kIconRect};
    EditHistory history;
    std::vector<PictureRef> brought; // by each change; nullptr for a move
    std::vector<QPoint> ends;        // the icon's place after each change
    QString answers;                 // of undo and redo: 1 when they did something
    int run = 1;

    explicit Scene(qsizetype budget = EditHistory::kDefaultBudgetBytes, int limit = 100)
        : history(document, limit, budget) {
        document.setPicture(Layer::Avatar, pictureOf(5));
        document.setPicture(Layer::Icon, pictureOf(5));
    }

    void play(const QString& script) {
        static const QRegularExpression picture(R"(^([ai])(\d*|=|\^\d+)$)");
        for (const QString& word : script.split(' ', Qt::SkipEmptyParts)) {
            if (word == "u" || word == "y") {
                answers += (word == "u" ? history.undo() : history.redo()) ? '1' : '0';
            } else if (word == ".") {
                ++run;
            } else if (word == "r" || word == "l") {
                history.nudgeIcon({word == "r" ? 1 : -1, 0}, run);
                brought.push_back(nullptr);
                ends.push_back(document.iconPos());
            } else if (word.startsWith('d')) {
                const QPoint from = document.iconPos();
                document.setIconPos(from + QPoint(0, word == "d0" ? 0 : 10));
                history.iconMoved(from);
                brought.push_back(nullptr);
                ends.push_back(document.iconPos());
            } else if (const QRegularExpressionMatch m = picture.match(word); m.hasMatch()) {
                const Layer layer = m.captured(1) == "a" ? Layer::Avatar : Layer::Icon;
                const QString how = m.captured(2);
                const PictureRef next = how == "=" ? document.picture(layer)
                                        : how.startsWith('^')
                                            ? brought.at(how.mid(1).toInt())
                                            : pictureOf(how.isEmpty() ? 10 : how.toInt());
                history.changePicture(layer, next);
                brought.push_back(next);
                ends.push_back(document.iconPos());
            } else {
                qFatal("unknown word %s", qPrintable(word));
            }
        }
    }

    struct Shown {
        PictureRef avatar;
        PictureRef icon;
        QPoint pos;
    };
    Shown now() const {
        return {document.picture(Layer::Avatar), document.picture(Layer::Icon), document.iconPos()};
    }
    // The change that an undo from `before` took back, the newest below `below`: the one that
    // brought the picture that went, or for a move, the one that ended where the icon was.
    int changeUndone(const Shown& before, int below) const {
        const Shown after = now();
        const PictureRef gone = after.avatar != before.avatar ? before.avatar
                                : after.icon != before.icon   ? before.icon
                                                              : nullptr;
        for (int i = below; i-- > 0;) {
            if (gone ? brought[i] == gone : !brought[i] && ends[i] == before.pos) {
                return i;
            }
        }
        return -1;
    }

    // Which change brought what the document shows.
    QString shown() const { return test::shownBy(document, brought, kIconRect.topLeft()); }
};

} // namespace

class EditHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind of change is one step to take back and do again, in any order.
    void undoAndRedo_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answers"); // of each u and y
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("undos");
        QTest::addColumn<int>("redos");
        QTest::newRow("nothing to take back") << "u y"
                                              << "00"
                                              << "a- i- (0,0)" << 0 << 0;
        QTest::newRow("a picture") << "a u"
                                   << "1"
                                   << "a- i- (0,0)" << 0 << 1;
        QTest::newRow("and again") << "a u y"
                                   << "11"
                                   << "a0 i- (0,0)" << 1 << 0;
        QTest::newRow("each kind in turn") << "a d i r r . a u u u"
                                           << "111"
                                           << "a0 i- (0,10)" << 2 << 3;
        // The new icon picture comes 50 x 5 about the starting centre.
        QTest::newRow("all back and all again") << "a d i r . d a u u u u u u y y y y y y"
                                                << "111111111111"
                                                << "a5 i2 (1,33)" << 6 << 0;
        QTest::newRow("too far either way") << "a d u u u y y y"
                                            << "110110"
                                            << "a0 i- (0,10)" << 2 << 0;
        QTest::newRow("a new change after undo drops what was undone") << "a i u a y"
                                                                       << "10"
                                                                       << "a2 i- (0,0)" << 2 << 0;
        QTest::newRow("the picture shown already is no step") << "a a="
                                                              << ""
                                                              << "a0 i- (0,0)" << 1 << 0;
        QTest::newRow("a picture brought back by a later step") << "a a a^0 u"
                                                                << "1"
                                                                << "a1 i- (0,0)" << 2 << 1;
        QTest::newRow("a drag that ends where it began is no step") << "d d0"
                                                                    << ""
                                                                    << "a- i- (0,10)" << 1 << 0;
        QTest::newRow("presses of one run are one step") << "r r r u"
                                                         << "1"
                                                         << "a- i- (0,0)" << 0 << 1;
        QTest::newRow("each run a step") << "r r . r u"
                                         << "1"
                                         << "a- i- (2,0)" << 1 << 1;
        QTest::newRow("a run that comes back is no step") << "r l u"
                                                          << "0"
                                                          << "a- i- (0,0)" << 0 << 0;
        QTest::newRow("and the run goes on from there") << "r l r r"
                                                        << ""
                                                        << "a- i- (2,0)" << 1 << 0;
        QTest::newRow("a picture between presses ends the step") << "r a r u"
                                                                 << "1"
                                                                 << "a1 i- (1,0)" << 2 << 1;
        QTest::newRow("one drag is one step") << "d d u"
                                              << "1"
                                              << "a- i- (0,10)" << 1 << 1;
        // Two drags after an undo: each stays a step of its own.
        QTest::newRow("drags after an undo") << "a a u d d u"
                                             << "11"
                                             << "a0 i- (0,10)" << 2 << 1;
        QTest::newRow("redo of a run") << "d r r u y"
                                       << "11"
                                       << "a- i- (2,10)" << 2 << 0;
    }
    void undoAndRedo() {
        QFETCH(QString, script);
        QFETCH(QString, answers);
        QFETCH(QString, shown);
        QFETCH(int, undos);
        QFETCH(int, redos);
        Scene scene;
        scene.play(script);
        QCOMPARE(scene.answers, answers);
        QCOMPARE(scene.shown(), shown);
        QCOMPARE(scene.history.undoCount(), undos);
        QCOMPARE(scene.history.redoCount(), redos);
    }

    // A run counts as one step from its first press on, so that the undo count never jumps.
    void runCountsFromItsFirstPress() {
        Scene scene;
        scene.play("a");
        for (int press = 0; press < 5; ++press) {
            scene.play("r");
            QCOMPARE(scene.history.undoCount(), 2);
        }
    }

    // Undo and redo change the document, which tells the window what to draw again.
    void documentTellsOfEachUndo() {
        Scene scene;
        scene.play("a d");
        QSignalSpy pictures(&scene.document, &AvatarDocument::pictureChanged);
        QSignalSpy icons(&scene.document, &AvatarDocument::iconChanged);
        scene.play("u u");
        QCOMPARE(icons.size(), 1);
        QCOMPARE(scene.document.iconPos(), kIconRect.topLeft());
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.at(0).at(0).value<Layer>(), Layer::Avatar);
    }

    void limitKeepsTheNewestSteps_data() {
        QTest::addColumn<QString>("step"); // repeated 130 times
        QTest::newRow("drags") << "d";
        QTest::newRow("runs") << "r .";
        QTest::newRow("pictures") << "a";
    }
    void limitKeepsTheNewestSteps() {
        QFETCH(QString, step);
        Scene scene;
        for (int i = 0; i < 130; ++i) {
            scene.play(step);
        }
        QCOMPARE(scene.history.undoCount(), EditHistory::kDefaultLimit);
        const QString newest = scene.shown();
        while (scene.history.undo()) {
        }
        // Back to the state after the 30 steps the history forgot.
        Scene first30;
        for (int i = 0; i < 130 - EditHistory::kDefaultLimit; ++i) {
            first30.play(step);
        }
        QCOMPARE(scene.document.iconPos(), first30.document.iconPos());
        if (step == "a") {
            QCOMPARE(scene.document.picture(Layer::Avatar), scene.brought.at(29));
        }
        QCOMPARE(scene.history.redoCount(), EditHistory::kDefaultLimit);
        while (scene.history.redo()) {
        }
        QCOMPARE(scene.shown(), newest);
    }

    void historyKeepsPicturesWithinItsBudget_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qsizetype>("budget");
        QTest::addColumn<QList<int>>("kept"); // the changes left to undo, oldest first
        QTest::addColumn<qsizetype>("held");
        const auto bytes = [](int pixels) { return qsizetype(4) * pixels; };
        QTest::newRow("within the budget")
            << "a10 a20 a30" << bytes(100) << QList{0, 1, 2} << bytes(65);
        QTest::newRow("oldest pictures go first")
            << "a30 a30 a30 a30" << bytes(100) << QList{2, 3} << bytes(90);
        QTest::newRow("moves stay")
            << "d a30 d a30 a30 a30" << bytes(100) << QList{0, 2, 4, 5} << bytes(90);
        QTest::newRow("arrow runs stay")
            << "r r . a30 a30 a30 a30" << bytes(100) << QList{1, 4, 5} << bytes(90);
        QTest::newRow("a picture shared by two steps counts once")
            << "a45 a45" << bytes(100) << QList{0, 1} << bytes(95);
        QTest::newRow("a picture brought back counts once")
            << "a40 a40 a^0" << bytes(90) << QList{0, 1, 2} << bytes(85);
        QTest::newRow("each layer its own pictures")
            << "a40 i40 a40 i40" << bytes(160) << QList{2, 3} << bytes(160);
        QTest::newRow("the newest picture step stays, however large")
            << "a30 a500" << bytes(100) << QList{1} << bytes(530);
        QTest::newRow("and stays after a move")
            << "a500 d" << bytes(100) << QList{0, 1} << bytes(505);
        QTest::newRow("forgotten steps stay forgotten after undo")
            << "a30 a30 a30 a30 u u" << bytes(100) << QList<int>{} << bytes(90);
    }
    void historyKeepsPicturesWithinItsBudget() {
        QFETCH(QString, script);
        QFETCH(qsizetype, budget);
        QFETCH(QList<int>, kept);
        QFETCH(qsizetype, held);
        Scene scene(budget);
        scene.play(script);
        QCOMPARE(scene.history.heldBytes(), held);
        QCOMPARE(scene.history.undoCount(), int(kept.size()));
        QList<int> undone;
        int below = int(scene.brought.size());
        while (true) {
            const Scene::Shown before = scene.now();
            if (!scene.history.undo()) {
                break;
            }
            below = scene.changeUndone(before, below);
            undone.prepend(below);
        }
        QCOMPARE(undone, kept);
        QCOMPARE(scene.history.heldBytes(), held); // undone steps are held for redo
    }

    // The stickers' pictures count in the same budget: past it the oldest sticker steps let
    // go of theirs and are passed over, and what undo brings back is still a whole stack.
    void stickerPicturesCountInTheBudget() {
        AvatarDocument document(kBox, kIconRect);
        EditHistory history(document, 100, 1000);
        const auto sticker = [](int pixels) {
            return Sticker{pictureOf(pixels), {}, 1, nullptr, 0};
        };
        const Sticker a = sticker(100); // 400 bytes each
        const Sticker b = sticker(100);
        history.changeStickers({a}, -1, QStringLiteral("add"));
        history.changeStickers({a, b}, -1, QStringLiteral("add"));
        QCOMPARE(history.heldBytes(), qsizetype(800));
        history.changeStickers({b}, -1, QStringLiteral("delete"));
        history.changeStickers({b, sticker(100)}, -1, QStringLiteral("add"));
        // a goes with all three steps that held it; the newest keeps b and the new one.
        QCOMPARE(history.heldBytes(), qsizetype(800));
        QCOMPARE(history.undoCount(), 1);
        QCOMPARE(history.undoName(), QStringLiteral("add"));
        QVERIFY(history.undo());
        QCOMPARE(document.stickers(), StickerStack({b}));
        QVERIFY(!history.undo());
        QVERIFY(history.redo());
        QCOMPARE(document.stickers().size(), size_t(2));
        QVERIFY(!history.redo());
    }

    // Stickers on screen past the budget by themselves: every sticker step holds them, so
    // letting go of older steps would free nothing, and they all stay undoable.
    void stickersOverTheBudgetKeepTheHistory() {
        AvatarDocument document(kBox, kIconRect);
        EditHistory history(document, 100, 1000);
        StickerStack stack;
        for (int i = 0; i < 3; ++i) { // 400 bytes each
            stack.push_back(Sticker{pictureOf(100), {}, 1, nullptr, quint64(i + 1)});
            history.changeStickers(stack, -1, QStringLiteral("add"));
        }
        QCOMPARE(history.heldBytes(), qsizetype(1200));
        QCOMPARE(history.undoCount(), 3);
        for (int i = 2; i >= 0; --i) {
            QVERIFY(history.undo());
            QCOMPARE(document.stickers().size(), size_t(i));
        }
    }
};

QTEST_MAIN(EditHistoryTest)
#include "EditHistoryTest.moc"
