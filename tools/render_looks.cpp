// Renders the main window in its states (hover, focus, default button, focus and drop marks)
// and every dialog the program can show, headless, into PNGs for a look:
//   QT_QPA_PLATFORM=offscreen render_looks OUTPUT_DIR
#include "app/ExportProgress.h"
#include "app/TextDialog.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarDocument.h"
#include "features/EditController.h"
#include "features/ExportHandler.h"
#include "features/ExportPicture.h"
#include "features/FailureReport.h"
#include "features/Messages.h"
#include "platform/imaging/GifEncoder.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "platform/ui/DesktopPrompts.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/StartupFailure.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cstdio>

using namespace pelomir;

namespace {

// The output folder; main sets it before anything is rendered, as save and the direct grabs build
// their paths from it.
QString g_out;

// Pending events are handled first, so that a hover, focus or text change made just before is
// already in the widget when it is grabbed.
void save(QWidget* w, const QString& name) {
    QApplication::processEvents();
    w->grab().save(QDir(g_out).filePath(name + QStringLiteral(".png")));
}

// Grabs the next modal dialog into name.png and closes it.
void grabNextModal(const QString& name) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            timer->deleteLater();
            // Stopped before the wait below, which runs the event loop: a live timer would fire
            // again there and grab the same dialog twice.
            timer->stop();
            QTest::qWait(200); // a file dialog lists its folder
            save(modal, name);
            modal->close();
        }
    });
    timer->start(20);
}

// Steps through the states on one live window, so each change lasts until it is undone; pointer,
// focus and drop marks carry over from one picture to the next.
void renderStates(WindowAssembly& main) {
    SkinWindow* w = main.window();
    const WindowControls& c = main.controls();
    QWindow* handle = w->windowHandle();
    // geometry() is relative to the parent, so this is a position in the window only for controls
    // that sit directly in it.
    const auto centre = [](QWidget* control) { return control->geometry().center(); };
    QTest::mouseMove(handle, centre(c.import));
    save(w, QStringLiteral("window-start-hover-import"));
    // The Tab reason makes the focus arrive as it does from the keyboard, not as from a click.
    c.save->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(handle, centre(c.close));
    save(w, QStringLiteral("window-focus-save-hover-close"));
    c.download->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(handle, centre(c.download));
    save(w, QStringLiteral("window-focus-and-hover-download"));
    // Takes the pointer away from the download button's centre; it is not moved again for the
    // pictures that follow.
    QTest::mouseMove(handle, QPoint(360, 10));
    c.icon->setFocus(Qt::TabFocusReason);
    save(w, QStringLiteral("window-focus-icon"));
    c.avatar->setFocus(Qt::TabFocusReason);
    save(w, QStringLiteral("window-focus-avatar"));
    // Moves the focus off the avatar, so that the drop marks are shown without its focus mark.
    c.number->setFocus(Qt::TabFocusReason);
    c.avatar->setDropTarget(true);
    save(w, QStringLiteral("window-drop-on-avatar"));
    c.avatar->setDropTarget(false);
    c.icon->setDropTarget(true);
    save(w, QStringLiteral("window-drop-on-icon"));
    c.icon->setDropTarget(false);
    // The skin's badge at the top right, then the controls.
    for (QWidget* control : {static_cast<QWidget*>(w), static_cast<QWidget*>(c.icon),
                             static_cast<QWidget*>(c.avatar), static_cast<QWidget*>(c.number)}) {
        const QPoint at = control == w ? QPoint(w->width() - 21, 19) : QPoint(10, 10);
        // Asks for the tooltip directly instead of hovering and waiting. sendEvent returns after
        // the control has handled the event, so a tip it shows at once can be looked for right
        // away.
        QHelpEvent help(QEvent::ToolTip, at, control->mapToGlobal(at));
        QApplication::sendEvent(control, &help);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Qt's tooltip label is a private class, so it can be recognised only by name among
            // the top-level widgets. A control that shows no tip yields no picture.
            if (top->inherits("QTipLabel") && top->isVisible()) {
                save(top, QStringLiteral("tooltip-") +
                              (control == w ? QStringLiteral("badge") : control->objectName()));
            }
        }
        QToolTip::hideText();
    }
    const struct {
        const char* name;
        QString text;
    } notes[] = {
        {"framing", messages::FramingNote},
        {"icon-look", messages::IconLookNote},
        {"several-files", messages::severalFiles(true, 3, QStringLiteral("假期照片.png"))},
        {"folder", messages::DroppedFolder},
    };
    for (const auto& note : notes) {
        // Shows the note directly, without the action that would normally lead to it; each note
        // takes the place of the one before.
        main.editor().hint().show(note.text, EditController::kNoteMs);
        save(w, QStringLiteral("hint-") + QLatin1String(note.name));
    }
}

// With an animated avatar of 20 frames: the options, the save dialog and the progress.
void renderAnimatedExport(WindowAssembly& main, DesktopPrompts& prompts) {
    AvatarDocument& document = main.document();
    // Kept to be put back at the end, and also gives the size and format of the frames.
    const PictureRef still = document.picture(Layer::Avatar);
    GifEncoder gif(still->image().size(), 0);
    for (int i = 0; i < 20; ++i) {
        QImage frame = still->image().copy();
        // Twenty steps of 18 degrees go once round the colour circle, from 0 to 342, so no two
        // frames share a hue.
        frame.fill(QColor::fromHsv(i * 18, 160, 230));
        gif.add(frame, 100);
    }
    // Has to come before the requests below, which are asked for while the animated avatar is in
    // the document.
    document.setPicture(Layer::Avatar, holdPicture(gif.finish()).picture);
    save(main.window(), QStringLiteral("window-animated"));
    grabNextModal(QStringLiteral("export-options-animated"));
    prompts.exportOptions(main.exporter().optionsRequest());
    grabNextModal(QStringLiteral("export-file-dialog-animated"));
    prompts.saveFile(main.exporter().fileRequest(ExportChoice{}));
    // Shown without blocking, so it is grabbed directly rather than through grabNextModal. It
    // stands at 7 of the 20 given to makeDialog.
    QProgressDialog* progress = ExportProgress::makeDialog(20, main.window());
    progress->setValue(7);
    progress->show();
    QApplication::processEvents();
    progress->grab().save(QDir(g_out).filePath(QStringLiteral("export-progress.png")));
    // Deleted here rather than left to its parent window, so that it is gone before the next
    // picture.
    delete progress;
    // Later dialogs and the pictures with words are rendered from this same document and expect
    // the still avatar.
    document.setPicture(Layer::Avatar, still);
}

void renderExportDialogs(WindowAssembly& main, DesktopPrompts& prompts) {
    const ExportHandler& exporter = main.exporter();
    grabNextModal(QStringLiteral("export-options"));
    prompts.exportOptions(exporter.optionsRequest());
    grabNextModal(QStringLiteral("export-options-round-2048"));
    // The same request as in the picture before, with only the proposed choice replaced.
    ExportRequest round = exporter.optionsRequest();
    round.proposed = ExportChoice{2048, true};
    prompts.exportOptions(round);
    grabNextModal(QStringLiteral("export-file-dialog"));
    prompts.saveFile(exporter.fileRequest(ExportChoice{}));
    renderAnimatedExport(main, prompts);
    grabNextModal(QStringLiteral("message-large-avatar-failed"));
    // A result filled in by hand, so the text for a 404 answer can be shown without any network.
    HttpResult missing;
    missing.outcome = HttpOutcome::ErrorStatus;
    missing.status = 404;
    prompts.choice(messages::largeAvatarFailed(messages::downloadFailed(missing)),
                   messages::LargeAvatarFailedTitle,
                   {messages::SmallPictureButton, messages::CancelButton});
    grabNextModal(QStringLiteral("message-large-avatar-small"));
    prompts.choice(messages::largeAvatarSmall(
                       {100, 100}, messages::avatarNotSharp({100, 100}, false, 640) +
                                       QLatin1Char('\n') + messages::sharpSuggestion(0, 100)),
                   messages::ExportTitle, {messages::ExportAnywayButton, messages::CancelButton});
    grabNextModal(QStringLiteral("message-export-failed"));
    prompts.message(messages::exportFailed(QStringLiteral("/media/U盘/头像.png"),
                                           QStringLiteral("无法创建文件（磁盘是只读的）")),
                    MessageKind::Failure, messages::ExportFailedTitle);
}

// Opens the dialogs one after another, each armed with grabNextModal just before the call that
// shows it. What the prompts return is ignored, since the dialogs are closed by the timer and not
// answered.
void renderDialogs(WindowAssembly& main) {
    DesktopPrompts prompts(main.window());
    prompts.setReport(messages::CopyDetailsButton, failureReport); // as the window has it
    const QString file = QStringLiteral("/home/用户/图片/照片.jpg");
    // The name becomes part of the picture's file name, so it must be unique; a repeated one would
    // overwrite the earlier picture.
    const struct {
        const char* name;
        QString text;
        MessageKind kind;
        QString title;
    } boxes[] = {
        {"save-failed", messages::saveFailed(file, QStringLiteral("磁盘已满")),
         MessageKind::Failure, messages::SaveFailedTitle},
        {"invalid-number", messages::invalidNumber(), MessageKind::Refusal,
         messages::DownloadFailedTitle},
        {"download-failed", messages::downloadFailed(HttpResult{}), MessageKind::Failure,
         messages::DownloadFailedTitle},
        {"download-not-shown", messages::downloadNotShown(DecodedPicture::Status::NotAPicture),
         MessageKind::Failure, messages::DownloadFailedTitle},
        {"file-unreadable", messages::fileUnreadable(file), MessageKind::Failure,
         messages::ImportFailedTitle},
        {"file-not-shown", messages::fileNotShown(file, DecodedPicture::Status::TooLarge),
         MessageKind::Failure, messages::ImportFailedTitle},
        {"data-not-shown", messages::dataNotShown(DecodedPicture::Status::NotAPicture),
         MessageKind::Failure, messages::ImportFailedTitle},
    };
    for (const auto& box : boxes) {
        grabNextModal(QStringLiteral("message-") + QLatin1String(box.name));
        prompts.message(box.text, box.kind, box.title);
    }
    grabNextModal(QStringLiteral("message-saved"));
    prompts.choice(
        messages::savedTo(QStringLiteral("/home/用户/图片"), QStringLiteral("Kwent.jpg")),
        messages::SaveTitle, {messages::OpenFolderButton, messages::OkButton});
    grabNextModal(QStringLiteral("message-folder-not-opened"));
    prompts.message(messages::folderNotOpened(QStringLiteral("/home/用户/图片")),
                    MessageKind::Failure, messages::SaveTitle);
    grabNextModal(QStringLiteral("message-run-time-error"));
    // Opened without the prompts object, yet grabbed in the same way, as the timer looks for any
    // active modal widget of the application.
    QMessageBox::critical(main.window(), QStringLiteral("错误"),
                          startup::errorText(QStringLiteral("载入启动窗口失败")));
    grabNextModal(QStringLiteral("file-dialog"));
    prompts.openFile(main.editor().importer().fileRequest());
    renderExportDialogs(main, prompts);
}

// Words on the avatar: a ring along its circle, edged columns, shadowed lines; the window, a
// 2048 export and the words' editor, new and over the ring.
void renderWords(WindowAssembly& main) {
    StickerText::Choice ring;
    ring.text = QStringLiteral("新年快乐 万事如意");
    ring.family = QStringLiteral("WenQuanYi Micro Hei");
    ring.pixelSize = 18;
    ring.colour = QColor(255, 200, 40);
    ring.outlineColour = QColor(120, 20, 20);
    ring.flow = TextFlow::Ring;
    // Copies the ring, so the font, the size and whatever is not set again below are shared by all
    // three texts.
    StickerText::Choice column = ring;
    column.text = QStringLiteral("福到\n（春）");
    column.colour = QColor(220, 30, 40);
    column.outlineColour = Qt::white;
    column.flow = TextFlow::Vertical;
    StickerText::Choice shadowed = ring;
    shadowed.text = QStringLiteral("Hi 2027");
    shadowed.colour = Qt::white;
    shadowed.outline = false;
    shadowed.shadow = true;
    shadowed.bold = true;
    shadowed.flow = TextFlow::Lines;
    EditController& editor = main.editor();
    for (const StickerText::Choice& words : {ring, column, shadowed}) {
        editor.addText(words);
    }
    // A copy: the new places reach the document only through setStickers. The ring is left where
    // addText put it.
    StickerStack placed = main.document().stickers();
    placed[placed.size() - 2].place.centre = QPointF(32, 84);
    placed[placed.size() - 1].place.centre = QPointF(62, 108);
    main.document().setStickers(placed);
    // With -1 nothing is selected, so the first picture shows the words without selection marks.
    editor.stickers().select(-1);
    save(main.window(), QStringLiteral("words-window"));
    editor.stickers().select(int(placed.size()) - 3);
    save(main.window(), QStringLiteral("words-window-ring-selected"));
    editor.stickers().select(-1);
    // Drawn from the document at export size, not grabbed from the window.
    exportImage(main.document(), 2048, true)
        .save(QDir(g_out).filePath(QStringLiteral("words-export-2048.png")));
    grabNextModal(QStringLiteral("words-dialog-new"));
    // Here -1 asks for new words, while the second call passes the ring's index to edit it.
    TextDialog::ask(main.window(), main.document(), -1);
    grabNextModal(QStringLiteral("words-dialog-ring"));
    TextDialog::ask(main.window(), main.document(), int(placed.size()) - 3);
}

} // namespace

// Returns 2 for a missing argument, 1 if the window cannot be loaded or does not appear, and 0
// otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: render_looks OUTPUT_DIR\n", stderr);
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // The folder may not exist yet, and saving a picture does not create it.
    QDir().mkpath(g_out);
    installQtTranslations();
    auto main = WindowAssembly::load(mainWindowDescription());
    if (!main) {
        return 1;
    }
    main->show();
    // The states need a window that is really on screen: the mouse moves go to its native handle,
    // which exists only once it is shown.
    if (!QTest::qWaitForWindowExposed(main->window())) {
        return 1;
    }
    renderStates(*main);
    renderDialogs(*main);
    // Comes last because the words stay in the document and would show up in every window picture
    // and export taken after them.
    renderWords(*main);
    return 0;
}
