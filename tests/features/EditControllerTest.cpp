#include "features/EditController.h"

#include "ShownBy.h"
#include "features/Messages.h"
#include "support/ImportWait.h"
#include "support/PlainView.h"
#include "support/ScriptedPrompts.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

namespace {

constexpr QRect kIconRect{96, 96, 50, 50};
const QString kOwnHint = QStringLiteral("own hint");

QImage filled(QColor colour) {
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The controller over a document, driven by a script of words, one gesture each:
//   o, O   the avatar's or the icon's picture imported through the file dialog
//   c      the file dialog cancelled;   x   a file that is no picture chosen
//   w      a downloaded avatar arrives
//   p      a picture pasted from the clipboard;   v   a picture dropped on the window
//   d      the icon dragged 10 pixels down
//   r      the right arrow;   .   the pause that ends a run of arrow presses
//   u, y   Ctrl+Z, Ctrl+Y
struct Scene {
    QTemporaryDir dir;
    AvatarDocument document{{150, 150}, kIconRect};
    test::PlainView view{Layer::Avatar, kOwnHint};
    test::ScriptedPrompts prompts;
    EditController controller{document, view, prompts};
    PictureRef startAvatar = holdImage(filled(Qt::red));
    PictureRef startIcon = holdImage(filled(Qt::blue));
    QString green = dir.filePath("green.png");
    QString notes = dir.filePath("notes.png");
    std::vector<PictureRef> brought; // by each word; nullptr when it brought no picture

    Scene() {
        document.setPicture(Layer::Avatar, startAvatar);
        document.setPicture(Layer::Icon, startIcon);
        filled(Qt::green).save(green);
        QFile text(notes);
        if (text.open(QIODevice::WriteOnly)) {
            text.write("minutes of the meeting");
        }
    }

    void play(const QString& script) {
        for (const QString& word : script.split(' ', Qt::SkipEmptyParts)) {
            const PictureRef avatar = document.picture(Layer::Avatar);
            const PictureRef icon = document.picture(Layer::Icon);
            gesture(word);
            if (word == "u" || word == "y") {
                brought.push_back(nullptr); // what it brings back came from another word
                continue;
            }
            const PictureRef nowAvatar = document.picture(Layer::Avatar);
            const PictureRef nowIcon = document.picture(Layer::Icon);
            brought.push_back(nowAvatar != avatar ? nowAvatar
                              : nowIcon != icon   ? nowIcon
                                                  : nullptr);
        }
    }

    void gesture(const QString& word) {
        if (word == "o" || word == "O" || word == "c" || word == "x") {
            prompts.chooseFile(word == "c" ? std::nullopt
                                           : std::optional(word == "x" ? notes : green));
            controller.importPicture(word == "O" ? Layer::Icon : Layer::Avatar);
            test::waitForImport(controller.importer());
        } else if (word == "w") {
            controller.changePicture(Layer::Avatar, holdImage(filled(Qt::magenta)));
        } else if (word == "p") {
            QGuiApplication::clipboard()->setImage(filled(Qt::yellow));
            controller.paste();
            test::waitForImport(controller.importer());
        } else if (word == "v") {
            QMimeData data;
            data.setImageData(filled(Qt::cyan));
            controller.dropOffered(&data, {20, 20}, true);
            QTest::qWait(20); // taken once the drop has ended
            test::waitForImport(controller.importer());
        } else if (word == "d") {
            const QPoint from = document.iconPos();
            controller.placement().dragStarted();
            controller.placement().dragged(from + QPoint(0, 5));
            controller.placement().dragged(from + QPoint(0, 10));
            controller.placement().dragFinished(from);
        } else if (word == "r") {
            controller.keyPressed(Qt::Key_Right, Qt::NoModifier, false);
        } else if (word == ".") {
            controller.placement().settle();
        } else if (word == "u" || word == "y") {
            controller.keyPressed(word == "u" ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier, false);
        } else {
            qFatal("unknown word %s", qPrintable(word));
        }
    }

    // Which word brought what the document shows.
    QString shown() const { return test::shownBy(document, brought, kIconRect.topLeft()); }
};

} // namespace

class EditControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each way a picture comes in, each move, is one step; undo and redo go through them all.
    void everyKindOfChangeIsAStep_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("undos");
        QTest::addColumn<int>("redos");
        QTest::addColumn<QString>("hint"); // empty: the line's own
        QTest::newRow("each kind") << "o O w p v d r r"
                                   << "a4 i1 (2,10)" << 7 << 0 << QString();
        QTest::newRow("each kind taken back") << "o O w p v d r r u u u u u u u"
                                              << "a- i- (0,0)" << 0 << 7 << QString();
        QTest::newRow("and once more") << "o O w p v d r r u u u u u u u u"
                                       << "a- i- (0,0)" << 0 << 7 << messages::NothingToUndo;
        QTest::newRow("each kind done again") << "o O w p v d r r u u u u u u u y y y y y y y"
                                              << "a4 i1 (2,10)" << 7 << 0 << QString();
        QTest::newRow("a download ends a run of arrows") << "r r w r u"
                                                         << "a2 i- (2,0)" << 2 << 1 << QString();
        QTest::newRow("an import ends a run of arrows") << "r o r u u"
                                                        << "a- i- (1,0)" << 1 << 2 << QString();
        QTest::newRow("a drag ends a run of arrows") << "r d r u u"
                                                     << "a- i- (1,0)" << 1 << 2 << QString();
        QTest::newRow("undo ends a run of arrows") << "r r u r r u"
                                                   << "a- i- (0,0)" << 0 << 1 << QString();
        QTest::newRow("two drags after an undo") << "o O u d d u"
                                                 << "a0 i- (0,10)" << 2 << 1 << QString();
        QTest::newRow("a cancelled dialog is no step") << "o c u"
                                                       << "a- i- (0,0)" << 0 << 1 << QString();
        QTest::newRow("a file that is no picture is no step")
            << "o x u"
            << "a- i- (0,0)" << 0 << 1 << QString();
        QTest::newRow("a new step leaves nothing to redo")
            << "o u r y"
            << "a- i- (1,0)" << 1 << 0 << messages::NothingToRedo;
    }
    void everyKindOfChangeIsAStep() {
        QFETCH(QString, script);
        QFETCH(QString, shown);
        QFETCH(int, undos);
        QFETCH(int, redos);
        QFETCH(QString, hint);
        Scene scene;
        scene.play(script);
        QCOMPARE(scene.shown(), shown);
        QCOMPARE(scene.controller.history().undoCount(), undos);
        QCOMPARE(scene.controller.history().redoCount(), redos);
        if (!hint.isEmpty()) {
            QCOMPARE(scene.view.hint, hint);
        }
        const bool refused = script.contains('x');
        QCOMPARE(scene.prompts.messages().size(), size_t(refused ? 1 : 0));
        if (refused) {
            QCOMPARE(scene.prompts.lastMessage().title, messages::ImportFailedTitle);
        }
    }

    // While the number box has the keys, only a paste of a picture goes to the controller.
    void textBoxKeepsItsKeys() {
        Scene scene;
        QVERIFY(!scene.controller.keyPressed(Qt::Key_Right, Qt::NoModifier, true));
        QVERIFY(!scene.controller.keyPressed(Qt::Key_Z, Qt::ControlModifier, true));
        QGuiApplication::clipboard()->setText("10001");
        QVERIFY(!scene.controller.keyPressed(Qt::Key_V, Qt::ControlModifier, true));
        QGuiApplication::clipboard()->setImage(filled(Qt::yellow));
        QVERIFY(scene.controller.keyPressed(Qt::Key_V, Qt::ControlModifier, true));
        QVERIFY(test::waitForImport(scene.controller.importer()));
        QCOMPARE(scene.document.iconPos(), kIconRect.topLeft());
        QCOMPARE(scene.controller.history().undoCount(), 1);
    }

    // While the icon follows the pointer, the keys do nothing else.
    void dragHoldsTheKeys() {
        Scene scene;
        scene.play("o");
        scene.view.dragging = true;
        QVERIFY(scene.controller.keyPressed(Qt::Key_Z, Qt::ControlModifier, false));
        QVERIFY(scene.controller.keyPressed(Qt::Key_Right, Qt::NoModifier, false));
        QCOMPARE(scene.shown(), QString("a0 i- (0,0)"));
    }
};

QTEST_MAIN(EditControllerTest)
#include "EditControllerTest.moc"
