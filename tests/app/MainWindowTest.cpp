/*
 * Runs the real main window, built from mainWindowDescription(), and checks its geometry,
 * stacking, capture, closing, dragging, wrapped texts, tool tips and message box. Each of these
 * tests builds a window of its own through shownWindow(), so a moved icon or window does not carry
 * over to the next. The last two tests start the built program as a separate process instead,
 * because they look at its exit code, its error output and what remains after it is killed.
 */
#include "app/ControlNames.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarCapture.h"
#include "features/Messages.h"
#include "platform/os/RunningMark.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinFrame.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinStyle.h"
#include "platform/skin/SkinWindow.h"
#include "platform/ui/DesktopPrompts.h"
#include "support/KeyDriver.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace pelomir;

namespace {

// Null when the description cannot be loaded or the window is not exposed in time, so each test
// verifies the result first. The caller owns the assembly, and the window goes with it at the end
// of the test.
std::unique_ptr<WindowAssembly> shownWindow() {
    auto main = WindowAssembly::load(mainWindowDescription());
    if (main) {
        main->show();
        if (!QTest::qWaitForWindowExposed(main->window())) {
            return nullptr;
        }
    }
    return main;
}

// Sum of the red, green and blue differences, from 0 for equal colours to 765 for black against
// white; alpha is left out.
int colourDistance(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// Where a wrapped text breaks without splitting a word (拉伸, 头像) or a number from its unit
// (8倍, 1°): after a clause's punctuation, at a space, or before an opening bracket.
QString badBreak(const QString& text, const QStringList& lines) {
    // Returns an empty string when all breaks are good, otherwise up to four characters from each
    // side of the first bad one, joined by a slash, for the failure message. Lines must not be
    // empty, since back() and front() need a character.
    static const QString after = QStringLiteral("，。；：、！？）,.;:!?)");
    static const QString before = QStringLiteral("（(");
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& a = lines[i];
        const QString& b = lines[i + 1];
        // Wrapping drops the space it breaks at, so the lines alone no longer show it. The
        // original text is searched instead: for lines ending in "ab" and starting with "cd" it
        // must contain "ab cd".
        const bool spaced = text.contains(a.right(2) + QLatin1Char(' ') + b.left(2));
        if (!spaced && !after.contains(a.back()) && !before.contains(b.front())) {
            return a.right(4) + QLatin1Char('/') + b.left(4);
        }
    }
    return {};
}

// Notes that textsBreakBetweenWords wraps to the hint line's font and width. The first is taken by
// position, so reordering the description's controls changes which caption is tested.
QStringList hintNotes() {
    return {mainWindowDescription().controls.at(1).caption, // the window's own hint
            messages::FramingNote,
            messages::IconLookNote,
            messages::StickerNote,
            messages::LockedStickerNote,
            messages::IconPartlyOutsideCircle,
            messages::Copied,
            messages::DroppedFolder,
            messages::AddressNotWeb,
            messages::severalFiles(true, 12, QStringLiteral("我的假期照片（海边）.png"))};
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowIsFixedCentredAndFrameless() {
        auto main = shownWindow();
        QVERIFY(main);
        SkinWindow* w = main->window();
        QCOMPARE(w->size(), QSize(369, 253));
        // Equal limits are what keep the user from resizing the window.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->windowTitle(), QString("Pelomir"));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!w->windowIcon().isNull());
        if (QGuiApplication::platformName() == "wayland") {
            return; // a Wayland client cannot place its own window
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred on the whole screen, not on the part left free by panels. The division drops
        // halves: on 1920 by 1080 the corner is at (775, 413).
        QCOMPARE(w->frameGeometry().topLeft(),
                 screen.topLeft() +
                     QPoint((screen.width() - 369) / 2, (screen.height() - 253) / 2));
    }

    void controlsStandWhereTheDescriptionPutsThem() {
        auto main = shownWindow();
        QVERIFY(main);
        const auto& controls = mainWindowDescription().controls;
        // A control added to or removed from the description has to be counted here too.
        QCOMPARE(controls.size(), size_t(13));
        const WindowControls& c = main->controls();
        for (const ControlDescription& d : controls) {
            auto* w = main->window()->findChild<QWidget*>(d.name, Qt::FindDirectChildrenOnly);
            // The frame is the window's skin rather than a child widget, so it is reached through
            // the controls and must not be found among the children.
            if (d.kind == ControlKind::Frame) {
                QCOMPARE(c.skin->name(), d.name);
                QVERIFY(!w);
            } else if (d.kind == ControlKind::FileDialog) {
                QVERIFY(!w); // the open-file dialog exists only while it is shown
            } else {
                QVERIFY2(w, qPrintable(d.name));
                // Gives null for a widget that is not a SkinControl, which the next check turns
                // into a failure instead of a crash.
                auto* control = dynamic_cast<SkinControl*>(w);
                QVERIFY(control);
                QCOMPARE(control->kind(), d.kind);
                QCOMPARE(w->geometry(), d.rect);
                QVERIFY2(w->isVisible(), qPrintable(d.name));
            }
        }
        QCOMPARE(c.download->text(), QString("获取QQ头像\r\n不清晰请本地导入"));
        QCOMPARE(c.hint->text(), QString("可以用鼠标左键按住图标就可以任意调整位置拉 ＞ω＜"));
        QCOMPARE(c.hint->font().pixelSize(), 12);
        QCOMPARE(main->document().picture(Layer::Avatar)->sourceSize(), QSize(274, 275));
        QCOMPARE(main->document().picture(Layer::Icon)->sourceSize(), QSize(801, 819));
        // The document keeps the icon's place relative to the avatar box, while both widgets are
        // placed relative to the window.
        QCOMPARE(main->document().iconPos(), c.icon->pos() - c.avatar->pos());
    }

    void stackingFollowsTheDescription() {
        auto main = shownWindow();
        QVERIFY(main);
        SkinWindow* w = main->window();
        QCOMPARE(w->controlAt({120, 160})->name(), names::IconBox); // icon over avatar
        QCOMPARE(w->controlAt({20, 60})->name(), names::AvatarBox);
        QCOMPARE(w->controlAt({300, 170})->name(), names::CloseButton);
        // The icon dragged under the save button stays behind it.
        main->controls().icon->move(160, 160);
        // Both points lie inside the moved icon, at (10, 15) and (5, 5) from its corner. The save
        // button covers only the first, so the first must answer with the button and the second
        // with the icon.
        QCOMPARE(w->controlAt({170, 175})->name(), names::SaveButton);
        QCOMPARE(w->controlAt({165, 165})->name(), names::IconBox);
    }

    void iconLiesOverTheAvatarInTheCapture() {
        auto main = shownWindow();
        QVERIFY(main);
        const QImage shot = captureAvatar(main->document(), main->view().screenLook());
        QCOMPARE(shot.size(), QSize(150, 150));
        // The icon is a sibling of the avatar box, not its child, so grabbing the box leaves the
        // icon out and gives a picture to compare the capture with.
        const QImage avatarAlone = main->controls().avatar->grab().toImage();
        // The icon's middle differs from the avatar alone; the top-left corner does not.
        QVERIFY(colourDistance(shot.pixelColor(118, 118), avatarAlone.pixelColor(118, 118)) > 30);
        // A small difference is allowed because the capture and the widget are drawn by separate
        // calls.
        QVERIFY(colourDistance(shot.pixelColor(20, 20), avatarAlone.pixelColor(20, 20)) < 8);
    }

    void closeButtonEndsWithZero() {
        auto main = shownWindow();
        QVERIFY(main);
        // Queued before exec() so that the click arrives once the event loop runs; exec() then
        // returns only when the click has ended the program. The point is the one
        // stackingFollowsTheDescription finds the close button at.
        QTimer::singleShot(0, [&] { test::PointerDriver(main->window()).click({300, 170}); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!main->window()->isVisible());
    }

    void closeRequestEndsWithZero() {
        auto main = shownWindow();
        QVERIFY(main);
        // The same end by way of the window's own close request, as a desktop sends it, without
        // the button.
        QTimer::singleShot(0, [&] { main->window()->close(); });
        QCOMPARE(QApplication::exec(), 0);
    }

    void backgroundMovesTheWindow() {
        auto main = shownWindow();
        QVERIFY(main);
        SkinWindow* w = main->window();
        const QPoint start = w->pos();
        test::PointerDriver pointer(w);
        // The press at (180, 20) and the move to (200, 50) shift the window by (20, 30). The
        // second move must add nothing, otherwise the window would drift while the pointer rests.
        // The icon's position inside the window stays as it was, so the drag did not take hold of
        // it.
        pointer.press({180, 20}); // the background beside the banner
        pointer.moveTo({200, 50});
        // The window moved under the pointer: the same screen point is now (180, 20).
        pointer.moveTo({180, 20});
        pointer.release();
        QCOMPARE(w->pos(), start + QPoint(20, 30));
        QCOMPARE(main->controls().icon->pos(), QPoint(96, 136));
    }

    // The tool tips and the hint line break between clauses, never inside a word or between a
    // number and its unit; the avatar's tool tip keeps to what matters, in three lines at most.
    void textsBreakBetweenWords() {
        auto main = shownWindow();
        QVERIFY(main);
        for (const ControlDescription& d : mainWindowDescription().controls) {
            if (d.toolTip.isEmpty()) {
                continue;
            }
            // The tip is wrapped by the function under test, then split again so that each break
            // can be judged against the unwrapped text.
            const QStringList lines = skin::toolTipText(d.toolTip).split('\n');
            QVERIFY2(badBreak(d.toolTip, lines).isEmpty(),
                     qPrintable(d.name + QLatin1Char(' ') + badBreak(d.toolTip, lines)));
            if (d.name == names::AvatarBox) {
                QVERIFY2(lines.size() <= 3, qPrintable(lines.join('|')));
            }
        }
        const SkinLabel* hint = main->controls().hint;
        for (const QString& note : hintNotes()) {
            // Measured with the label's real font and width, so a change to either can move the
            // breaks and the line count.
            const QStringList lines =
                skin::wrapText(note, QFontMetrics(hint->font()), hint->width()).split('\n');
            QVERIFY2(badBreak(note, lines).isEmpty(), qPrintable(badBreak(note, lines)));
            QVERIFY2(lines.size() <= 2, qPrintable(lines.join('|'))); // the line's room
        }
    }

    // The T-shirt at the top right is the skin's decoration; its tool tip says so.
    void skinBadgeSaysWhatItIs() {
        auto main = shownWindow();
        QVERIFY(main);
        SkinWindow* w = main->window();
        const QPoint badge(w->width() - 21, 19);
        // childAt() gives null where no control lies. The badge must be such a place, because a
        // control there would receive the tool tip event instead of the window.
        QWidget* under = w->childAt(badge);
        QWidget* target = under ? under : w;
        QCOMPARE(target, w);
        // Sent directly, which spares the test the hover delay; the tip itself may still take a
        // moment, hence the retrying comparison.
        QHelpEvent help(QEvent::ToolTip, badge, w->mapToGlobal(badge));
        QApplication::sendEvent(target, &help);
        QTRY_COMPARE(QToolTip::text(), skin::toolTipText(messages::SkinBadgeTip));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // A point on the background away from the badge must bring up no tip. The earlier one is
        // hidden first so that it cannot be mistaken for a new one, and the short wait gives a
        // wrong tip time to appear.
        QHelpEvent elsewhere(QEvent::ToolTip, QPoint(200, 20), w->mapToGlobal(QPoint(200, 20)));
        QApplication::sendEvent(w, &elsewhere);
        QTest::qWait(20);
        QVERIFY(!QToolTip::isVisible());
    }

    // A message box wider than the window stands centred over it.
    void messageBoxIsCentredOnTheWindow() {
        auto main = shownWindow();
        QVERIFY(main);
        DesktopPrompts prompts(main->window());
        QRect box;
        // Has to be set up before message() is called, since the box is measured and closed from
        // here while that call is showing it.
        test::whenModalShows([&](QWidget* modal) {
            QTest::qWait(50); // as it is seen, once laid out
            box = modal->frameGeometry();
            modal->close();
        });
        prompts.message(
            messages::saveFailed(
                QStringLiteral("/home/用户/图片/一个很长很长的文件夹名字/Kwent2027.jpg"),
                QStringLiteral("磁盘已满")),
            MessageKind::Failure, messages::SaveFailedTitle);
        const QRect window = main->window()->frameGeometry();
        // Makes sure that the long path really produced a box wider than the window; a narrower
        // one would not test this case.
        QVERIFY2(box.width() > window.width(), qPrintable(QString::number(box.width())));
        // Two pixels of slack in each direction cover the rounding of the two centres.
        const QPoint offset = box.center() - window.center();
        QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
                 qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
    }

    void escapeDoesNotClose() {
        auto main = shownWindow();
        QVERIFY(main);
        // Focus goes to the number field first, so that the key really reaches the window's
        // controls.
        QVERIFY(test::focusForKeys(main->controls().number));
        test::pressKey(Qt::Key_Escape);
        QVERIFY(main->window()->isVisible());
    }

    void withoutDisplayTheErrorGoesToStandardError_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        // The first row leaves the child without any platform or display variable, so Qt chooses
        // the platform itself; the second forces xcb towards a display that nothing should be
        // serving.
        QTest::newRow("none named") << QString() << QString();
        QTest::newRow("display that is not there") << "xcb"
                                                   << ":97";
    }
    void withoutDisplayTheErrorGoesToStandardError() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
#if !defined(Q_OS_LINUX) && !defined(Q_OS_FREEBSD)
        QSKIP("only X11 and Wayland desktops can lack a display");
#endif
        QProcess p;
        // A copy for the child process: removing the variables here leaves this test's own display
        // alone. They are all removed before a row's values are set, so nothing from the desktop
        // leaks into either row.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            env.remove(name);
        }
        if (!platform.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", platform);
            env.insert("DISPLAY", display);
        }
        p.setProcessEnvironment(env);
        p.start(PELOMIR_BINARY, {});
        QVERIFY(p.waitForFinished(20000));
        // Only the low eight bits of an exit status survive on these systems, so -1 arrives as
        // 255.
        QCOMPARE(p.exitCode(), 255); // -1
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("运行时出错!"));
    }

    // While the program runs it holds the mark that the Windows installer and uninstaller
    // look for, and the mark goes with the process however it ends.
    void runningProgramHoldsTheMark() {
#if !defined(Q_OS_WIN)
        QSKIP("only Windows has the mark");
#endif
        // Fails if another copy of the program is already running, since its mark could not be
        // told from that of the process started below.
        QVERIFY(!markedRunning());
        QProcess p;
        p.start(PELOMIR_BINARY, {});
        QVERIFY(p.waitForStarted());
        QVERIFY(QTest::qWaitFor([] { return markedRunning(); }, 20000));
        // kill() gives the program no chance to tidy up, so the mark must vanish by the end of the
        // process alone. Both waits poll, because the mark may appear or go a little after the
        // process does.
        p.kill();
        QVERIFY(p.waitForFinished(10000));
        QVERIFY(QTest::qWaitFor([] { return !markedRunning(); }, 5000));
    }
};

// Unlike the gallery's test this one needs a full QApplication, for the widgets and for the exec()
// calls in the closing tests.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
