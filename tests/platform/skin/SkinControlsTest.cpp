#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinStyle.h"
#include "platform/skin/SkinWindow.h"
#include "support/KeyDriver.h"
#include "support/PointerDriver.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace pelomir;

namespace {

QImage solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Left half opaque blue, right half fully transparent.
QImage halfTransparent() {
    QImage image = solid({20, 20}, Qt::transparent);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            image.setPixelColor(x, y, Qt::blue);
        }
    }
    return image;
}

// The box shows the picture stretched over it at the screen's device pixels.
void show(SkinPicture* box, const QImage& picture) {
    box->setContent([box, picture](qreal dpr) {
        QImage scaled = picture.scaled((QSizeF(box->size()) * dpr).toSize());
        scaled.setDevicePixelRatio(dpr);
        return scaled;
    });
}

bool near(QColor a, QColor b, int tolerance = 3) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// A small window: back box, front box over it, a label and a button over both.
struct Scene {
    SkinWindow window;
    SkinPicture* back = new SkinPicture("back", &window);
    SkinPicture* front = new SkinPicture("front", &window);
    SkinLabel* label = new SkinLabel("label", &window);
    SkinButton* button = new SkinButton("button", &window);

    Scene() {
        window.setFixedSize(240, 160);
        back->setGeometry(10, 10, 100, 100);
        front->setGeometry(60, 40, 40, 40);
        label->setGeometry(10, 90, 100, 20);
        label->setText("hint");
        button->setGeometry(150, 20, 60, 30);
        button->setText("go");
        show(back, solid({8, 8}, Qt::red));
        show(front, halfTransparent());
        for (SkinControl* c : std::vector<SkinControl*>{button, label, front, back}) {
            window.addControl(c);
        }
        window.setStackingOrder({button, label, front, back});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QImage shot() { return window.grab().toImage(); }
    // What the window shows in a control's place, marks and overlays left out.
    QImage plainShot(QWidget* control) { return window.grabContent(control->geometry()).toImage(); }
    // The front box follows the pointer once moved over it with the button held.
    void letFrontBeDragged() {
        QObject::connect(front, &SkinPicture::pointerMoved, &window,
                         [this] { window.beginMove(front); });
    }
    // Focus needs an active window, which a window system without a window manager gives
    // only when asked.
    bool activate() {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class SkinControlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each skin font names one installed family, which draws the Chinese and the Latin letters
    // of the captions alike.
    void skinFontsUseOneInstalledFamily() {
        const QString text = QStringLiteral("Zelvor小站 zelvor.example QQ号码 ＞ω＜");
        for (const QString& family : {skin::kYaHei, skin::kSongTi}) {
            const QFont font = skin::font(family, 12);
            QCOMPARE(font.families().size(), 1);
            QVERIFY(QFontDatabase::families().contains(font.families().first()));
            QCOMPARE(QFontInfo(font).family(), font.families().first());
            const QFontMetrics metrics(font);
            for (const QChar c : text) {
                QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
            }
        }
    }

    // Dialogs and messages keep the system's size but take the skin's sans-serif family, which
    // a message box then draws with.
    void programFontIsTheSkinsSansSerif() {
        QFont system(QStringLiteral("MS Shell Dlg 2"));
        system.setPointSize(9);
        const QFont font = skin::programFont(system);
        QCOMPARE(font.pointSize(), 9);
        QCOMPARE(font.families(), skin::font(skin::kYaHei, 12).families());
        const QFont before = QApplication::font();
        QApplication::setFont(font);
        QLabel message(QStringLiteral("Kwent 2024 已保存"));
        QCOMPARE(QFontInfo(message.font()).family(), font.families().first());
        QApplication::setFont(before);
    }

    void frontMostControlTakesThePointer() {
        Scene s;
        QCOMPARE(s.window.controlAt({20, 20}), static_cast<SkinControl*>(s.back));
        QCOMPARE(s.window.controlAt({65, 45}), static_cast<SkinControl*>(s.front));
        QCOMPARE(s.window.controlAt({95, 45}),
                 static_cast<SkinControl*>(s.front)); // transparent part
        QCOMPARE(s.window.controlAt({50, 95}), static_cast<SkinControl*>(s.label));
        QCOMPARE(s.window.controlAt({200, 140}), nullptr);
        // Moving does not change the order: under the label the front box stays behind it.
        s.front->move(40, 85);
        QCOMPARE(s.window.controlAt({50, 95}), static_cast<SkinControl*>(s.label));
        QCOMPARE(s.window.controlAt({50, 87}), static_cast<SkinControl*>(s.front));
    }

    void transparentPixelsShowWhatLiesBehind() {
        Scene s;
        const QImage img = s.shot();
        QVERIFY(near(img.pixelColor(20, 20), Qt::red));
        QVERIFY(near(img.pixelColor(65, 50), Qt::blue));  // opaque half of the front box
        QVERIFY(near(img.pixelColor(95, 50), Qt::red));   // its transparent half
        QVERIFY(near(img.pixelColor(104, 100), Qt::red)); // label has no background
    }

    // A box shows what its content gives, and what lies behind it while that is nothing.
    void contentShowsAndNoneLetsTheBackgroundThrough() {
        Scene s;
        const QColor behind = s.shot().pixelColor(200, 140);
        show(s.back, solid({5, 7}, Qt::green));
        QVERIFY(near(s.shot().pixelColor(20, 20), Qt::green));
        QVERIFY(near(s.shot().pixelColor(108, 108), Qt::green)); // stretched over the box
        s.back->setContent([](qreal) { return QImage(); });
        QCOMPARE(s.shot().pixelColor(20, 20), behind);
        s.back->setContent({});
        QCOMPARE(s.shot().pixelColor(20, 20), behind);
    }

    void plainShotIsWhatTheWindowShowsInTheBox() {
        Scene s;
        const QImage shot = s.plainShot(s.back);
        QCOMPARE(shot.size(), QSize(100, 100));
        QVERIFY(near(shot.pixelColor(10, 10), Qt::red));
        QVERIFY(near(shot.pixelColor(55, 35), Qt::blue)); // the front box lies over it
        QVERIFY(near(shot.pixelColor(85, 35), Qt::red));
    }

    void pointerMovementFiresTheFrontBoxEvent() {
        Scene s;
        QSignalSpy frontMoves(s.front, &SkinPicture::pointerMoved);
        QSignalSpy backMoves(s.back, &SkinPicture::pointerMoved);
        test::PointerDriver pointer(&s.window);
        pointer.moveTo({20, 20});
        pointer.moveTo({70, 50});
        pointer.moveTo({72, 52});
        pointer.moveTo({50, 95}); // over the label
        QCOMPARE(frontMoves.size(), 2);
        QCOMPARE(backMoves.size(), 1);
    }

    void pressedBoxMovesWithThePointer() {
        Scene s;
        s.letFrontBeDragged();
        QSignalSpy started(&s.window, &SkinWindow::moveStarted);
        QSignalSpy finished(&s.window, &SkinWindow::moveFinished);
        QSignalSpy placed(s.front, &SkinPicture::placeChanged);
        test::PointerDriver pointer(&s.window);
        // No button held: nothing moves.
        pointer.moveTo({70, 50});
        pointer.moveTo({75, 55});
        QCOMPARE(s.front->pos(), QPoint(60, 40));

        pointer.press({70, 50});
        QCOMPARE(s.front->pos(), QPoint(60, 40)); // the press itself moves nothing
        pointer.moveTo({71, 50});                 // first movement: the move starts here
        pointer.glideTo({171, 100});
        QCOMPARE(s.front->pos(), QPoint(160, 90)); // offset (11, 10) kept
        pointer.glideTo({230, 150});               // partly outside the window
        QCOMPARE(s.front->pos(), QPoint(219, 140));
        pointer.release();
        pointer.moveTo({20, 20});
        QCOMPARE(s.front->pos(), QPoint(219, 140)); // stays where dropped
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).value<QWidget*>(), s.front);
        QCOMPARE(finished.first().at(1).toPoint(), QPoint(60, 40));
        QCOMPARE(placed.last().at(0).toPoint(), QPoint(219, 140));
    }

    void pressBegunElsewhereCarriedOntoTheBoxPicksItUp() {
        Scene s;
        s.letFrontBeDragged();
        test::PointerDriver pointer(&s.window);
        pointer.press({20, 45});
        pointer.glideTo({60, 45}, 8); // the last step reaches the front box's edge
        QCOMPARE(s.front->pos(), QPoint(60, 40));
        pointer.glideTo({40, 25}, 4);
        QCOMPARE(s.front->pos(), QPoint(40, 20));
        pointer.release();
    }

    void buttonClicksFromPointerAndKeyboard() {
        Scene s;
        QSignalSpy clicks(s.button, &SkinButton::clicked);
        test::PointerDriver pointer(&s.window);
        pointer.click({170, 30});
        QCOMPARE(clicks.size(), 1);
        pointer.press({170, 30}); // released elsewhere: no click
        pointer.moveTo({20, 140});
        pointer.release();
        QCOMPARE(clicks.size(), 1);
        QVERIFY(test::focusForKeys(s.button));
        test::pressKey(Qt::Key_Space);
        QCOMPARE(clicks.size(), 2);
        test::pressKey(Qt::Key_Return);
        QTRY_COMPARE(clicks.size(), 3);
    }

    void editTextReadsBackAsTyped() {
        SkinWindow window;
        auto* edit = new SkinEdit("edit", &window);
        window.show();
        QVERIFY(test::focusForKeys(edit));
        test::typeKeys(" 12 3a&# ");
        QCOMPARE(edit->text(), QString(" 12 3a&# "));
        edit->setText(QStringLiteral("号码"));
        QCOMPARE(edit->text(), QString("号码"));
    }

    // Hover, pressed, the keyboard focus and the default button each have a look of their own,
    // and a focused default button shows both.
    void buttonStatesLookDifferent() {
        using State = skin::ButtonState;
        const std::vector<std::pair<const char*, State>> states = {
            {"plain", {}},
            {"hovered", {true, false, false, false, true}},
            {"pressed", {true, true, false, false, true}},
            {"focused", {false, false, true, false, true}},
            {"default", {false, false, false, true, true}},
            {"focused default", {false, false, true, true, true}},
            {"disabled", {false, false, false, false, false}},
        };
        std::vector<QImage> faces;
        for (const auto& [name, state] : states) {
            QImage face(120, 32, QImage::Format_ARGB32_Premultiplied);
            face.fill(Qt::white);
            QPainter p(&face);
            skin::paintButtonFace(p, face.rect(), state);
            p.end();
            for (size_t i = 0; i < faces.size(); ++i) {
                QVERIFY2(faces[i] != face,
                         qPrintable(QStringLiteral("%1 looks like %2").arg(name, states[i].first)));
            }
            faces.push_back(face);
        }
    }

    // The number box marks its default button while it has the focus.
    void defaultButtonFollowsTheEditsFocus() {
        Scene s;
        QVERIFY(s.activate());
        auto* edit = new SkinEdit("edit", &s.window);
        edit->setGeometry(150, 60, 80, 24);
        edit->show();
        edit->setDefaultButton(s.button);
        QVERIFY(!s.button->isDefault());
        edit->setFocus();
        QTRY_VERIFY(s.button->isDefault());
        s.front->setFocusPolicy(Qt::StrongFocus);
        s.front->setFocus();
        QTRY_VERIFY(!s.button->isDefault());
    }

    // The focus and drop marks show on screen but never in a plain shot.
    void marksAreForTheEyesOnly_data() {
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("dropTarget");
        QTest::newRow("focus") << true << false;
        QTest::newRow("drop target") << false << true;
        QTest::newRow("both") << true << true;
    }
    void marksAreForTheEyesOnly() {
        QFETCH(bool, focus);
        QFETCH(bool, dropTarget);
        Scene s;
        QVERIFY(s.activate());
        const QImage plain = s.plainShot(s.back);
        const QColor edge = s.shot().pixelColor(11, 11);
        s.back->setFocusPolicy(Qt::StrongFocus);
        if (focus) {
            s.back->setFocus();
            QTRY_VERIFY(s.back->hasFocus());
        }
        s.back->setDropTarget(dropTarget);
        QVERIFY(!near(s.shot().pixelColor(11, 11), edge, 20));
        QCOMPARE(s.plainShot(s.back), plain);
        s.back->setDropTarget(false);
        s.back->clearFocus();
        QTRY_VERIFY(near(s.shot().pixelColor(11, 11), edge));
    }

    // Tool tips break into lines of about 30 Chinese characters where the language allows.
    void toolTipsWrap_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");     // at least
        QTest::addColumn<QString>("whole"); // a word no line may split
        QTest::newRow("short") << "关闭程序" << 1 << "关闭程序";
        QTest::newRow("Chinese with key names")
            << "DIY图标。用鼠标拖动，或点一下后用方向键移动（Shift+方向键一次10像素）；"
               "把图片拖到这里，或鼠标停在这里按 Ctrl+V，就能换图标。"
               "Ctrl+Z 撤销，Ctrl+Shift+Z 或 Ctrl+Y 重做"
            << 3 << "Ctrl+Shift+Z";
        QTest::newRow("Latin words")
            << QString("Drag a picture file here or press the keys to paste it ").repeated(2) << 2
            << "picture";
        QTest::newRow("own line breaks") << "第一行\n第二行" << 2 << "第二行";
    }
    void toolTipsWrap() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(QString, whole);
        const QFont font = skin::font(skin::kYaHei, 12);
        const QFontMetrics metrics(font);
        const int width = 30 * metrics.horizontalAdvance(QChar(0x4E2D));
        const QStringList wrapped = skin::wrapText(text, metrics, width).split('\n');
        QVERIFY(wrapped.size() >= lines);
        bool wholeSeen = false;
        for (const QString& line : wrapped) {
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            // Lines are filled before they break, but where the text breaks them itself.
            const bool last = &line == &wrapped.last() || text.contains('\n');
            QVERIFY2(last || metrics.horizontalAdvance(line) > width * 2 / 3, qPrintable(line));
            wholeSeen = wholeSeen || line.contains(whole);
        }
        QVERIFY(wholeSeen);
        const auto bare = [](QString t) { return t.remove(QRegularExpression("\\s")); };
        QCOMPARE(bare(wrapped.join(QString())), bare(text));
    }

    // A control's tool tip shows in those lines; the control keeps its text whole, for screen
    // readers.
    void controlsShowTheirToolTipsInLines() {
        Scene s;
        const QString tip = QString("把图片文件或网页上的图片拖到这里就能换头像，").repeated(3);
        s.button->setToolTip(tip);
        QHelpEvent help(QEvent::ToolTip, {5, 5}, s.button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(s.button, &help);
        const QLabel* shown = nullptr;
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel") && top->isVisible()) {
                shown = qobject_cast<const QLabel*>(top);
            }
        }
        QVERIFY(shown);
        QCOMPARE(shown->text(), skin::toolTipText(tip));
        QVERIFY(shown->text().count('\n') >= 1);
        QCOMPARE(s.button->toolTip(), tip);
        QToolTip::hideText();
    }
};

QTEST_MAIN(SkinControlsTest)
#include "SkinControlsTest.moc"
