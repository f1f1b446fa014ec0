/*
 * Puts the main window together and wires it up. load() makes the controls from the description,
 * then the document from the boxes' geometry, then the handlers, and last the connections, each
 * step using what the ones before it made. From then on, buttons, keys, drops and drags go to the
 * handlers, these change the document, and its signals repaint or move the boxes. Downloads,
 * imports and the reading of designs share one InputHold, which holds input back while they run.
 * Document positions count from the avatar box's top left corner, widget positions from the
 * window's.
 */
#include "app/WindowAssembly.h"

#include "app/BatchDialog.h"
#include "app/BuiltInIcon.h"
#include "app/ControlFactory.h"
#include "app/ControlNames.h"
#include "app/EditMenus.h"
#include "app/ExportProgress.h"
#include "app/PromptsRelay.h"
#include "app/StartingPictures.h"
#include "app/WindowDescription.h"
#include "features/AnimationClock.h"
#include "features/AvatarRenderer.h"
#include "features/DesignHandler.h"
#include "features/DownloadHandler.h"
#include "features/EditController.h"
#include "features/ExportHandler.h"
#include "features/FailureReport.h"
#include "features/Messages.h"
#include "features/NumberValidator.h"
#include "features/SaveHandler.h"
#include "platform/os/RunDirectory.h"
#include "platform/skin/CircleGuide.h"
#include "platform/skin/InputHold.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinFrame.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinStyle.h"
#include "platform/skin/SkinWindow.h"
#include "platform/ui/DesktopPrompts.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>

namespace pelomir {

namespace {

// While its work runs a button says so; then it says again what it said before.
void showBusy(SkinButton* button, QString& caption, bool busy, const QString& busyCaption) {
    // The caller's caption carries the old text from the first call to the second, so busy has to
    // come on once and then go off. A second true in a row would save the busy caption as the
    // plain one.
    if (busy) {
        caption = button->text();
    }
    button->setText(busy ? busyCaption : caption);
}

// Gives nullptr when no direct child has both this name and this type, which createControls()
// takes as a failed load.
template <typename T> T* widgetNamed(SkinWindow* window, const QString& name) {
    return window->findChild<T*>(name, Qt::FindDirectChildrenOnly);
}

// A resource that cannot be opened gives a null picture, which leaves its layer empty.
PictureRef startingPicture(const QString& resource) {
    QFile file(resource);
    return file.open(QIODevice::ReadOnly) ? holdPicture(file.readAll()).picture : nullptr;
}

} // namespace

// The handlers behind the window. Members are constructed in the order declared, and later ones
// take references to earlier ones: relay to desktop, download to relay, exporter to download,
// exportProgress to exporter, design to editor. Reordering them would hand out references to
// objects not yet made; destruction runs the other way round, so users go before what they use.
struct WindowAssembly::Handlers {
    Handlers(AvatarDocument& document, WindowView& view, QWidget* window, QWidget* close)
        : desktop(window), relay(desktop), download(relay),
          save(document, view, relay, programRunDirectory()), editor(document, view, relay),
          exporter(document, relay, download), exportProgress(exporter, window),
          design(document, editor, relay), hold(*window, close), clock(document) {
        desktop.setReport(messages::CopyDetailsButton, failureReport);
    }
    DesktopPrompts desktop;
    PromptsRelay relay;
    DownloadHandler download;
    SaveHandler save;
    EditController editor;
    ExportHandler exporter;
    ExportProgress exportProgress;
    DesignHandler design;
    InputHold hold;
    AnimationClock clock;
    // The captions that showBusy() puts back when the work ends.
    QString downloadCaption;
    QString saveCaption;
};

// Defaulted here, where Handlers is a complete type, as deleting it requires.
WindowAssembly::WindowAssembly() = default;
WindowAssembly::~WindowAssembly() = default;

// The order of the steps matters: bindDocument() makes the handlers, which need the document and
// the boxes, and the other bind functions use those handlers. nullptr means that a control could
// not be made or that a needed one is missing.
std::unique_ptr<WindowAssembly> WindowAssembly::load(const WindowDescription& description) {
    // Starts the decoding on a worker thread now, so that it overlaps the making of the controls
    // below.
    StartingPictures pictures(description.icon);
    std::unique_ptr<WindowAssembly> main(new WindowAssembly);
    main->m_window = std::make_unique<SkinWindow>();
    SkinWindow* w = main->m_window.get();
    main->m_c.window = w;
    w->setWindowTitle(description.caption);
    w->setFixedSize(description.size);
    w->setFont(skin::defaultFont());
    w->centerOnPrimaryScreen();
    if (!main->createControls(description)) {
        return nullptr;
    }
    // Waits for the worker if it is still decoding, and may be called once only. m_c.skin is not
    // null from here on, as createControls() has checked it.
    StartingPictures::Images images = pictures.take();
    w->setWindowIcon(BuiltInIcon::of(description.icon, images.icon));
    SkinFrame::Settings settings = main->m_c.skin->settings();
    settings.panel = std::move(images.panel);
    settings.photograph = std::move(images.photograph);
    settings.badge = std::move(images.badge);
    settings.badgeToolTip = messages::SkinBadgeTip;
    main->m_c.skin->setSettings(std::move(settings));
    main->createDocument(description);
    main->bindDocument();
    main->bindButtons();
    main->bindWindow();
    main->bindAddressDrops();
    main->bindShortcuts();
    main->setTabOrder();
    return main;
}

bool WindowAssembly::createControls(const WindowDescription& description) {
    // In the description's order, whose first control ends up in front. Controls A, B and C are
    // made as C, B, A, and inserting each at the start leaves A, B, C. The loop tests i before
    // lowering it, so it stops after index 0 and does nothing for an empty list.
    std::vector<SkinControl*> frontToBack;
    // Created from the last in the description to the first.
    for (size_t i = description.controls.size(); i-- > 0;) {
        const ControlDescription& d = description.controls[i];
        if (d.kind == ControlKind::FileDialog) {
            continue; // the prompts' open-file dialog, made when it is asked for
        }
        SkinControl* c = createControl(d);
        if (!c) {
            return false;
        }
        frontToBack.insert(frontToBack.begin(), c);
        m_window->addControl(c);
    }
    m_window->setStackingOrder(frontToBack);
    SkinWindow* w = m_window.get();
    m_c.close = widgetNamed<SkinButton>(w, names::CloseButton);
    m_c.import = widgetNamed<SkinButton>(w, names::ImportButton);
    m_c.iconImport = widgetNamed<SkinButton>(w, names::IconImportButton);
    m_c.download = widgetNamed<SkinButton>(w, names::DownloadButton);
    m_c.save = widgetNamed<SkinButton>(w, names::SaveButton);
    m_c.hint = widgetNamed<SkinLabel>(w, names::HintLabel);
    m_c.number = widgetNamed<SkinEdit>(w, names::NumberBox);
    m_c.avatar = widgetNamed<SkinPicture>(w, names::AvatarBox);
    m_c.icon = widgetNamed<SkinPicture>(w, names::IconBox);
    m_c.guide = new CircleGuide(w);
    w->addOverlay(m_c.guide);
    // The bindings below use controls from this list without a null check, so a description that
    // lacks one of the names, or gives it to another kind of control, has to fail here.
    return m_c.skin && m_c.close && m_c.import && m_c.iconImport && m_c.download && m_c.save &&
           m_c.hint && m_c.number && m_c.avatar && m_c.icon;
}

// Makes one control, or gives nullptr. The frame is no child widget of the window, so it is
// attached as the skin instead.
SkinControl* WindowAssembly::createControl(const ControlDescription& d) {
    if (d.kind != ControlKind::Frame) {
        return makeControlWidget(d, m_window.get());
    }
    std::unique_ptr<SkinFrame> frame = makeSkinFrame(d);
    m_window->attachSkin(frame.get());
    m_c.skin = frame.get();
    // m_nonVisual owns the frame from here. Moving the unique_ptr does not move the frame itself,
    // so the pointers already given to the window and to m_c.skin stay good.
    m_nonVisual.push_back(std::move(frame));
    return m_c.skin;
}

// The document, from the boxes' places and starting pictures.
void WindowAssembly::createDocument(const WindowDescription& description) {
    // The icon's place is turned from window to avatar box coordinates: with the avatar box at
    // (20, 30), an icon box at (110, 120) lies at (90, 90) in the document.
    const QRect avatar = m_c.avatar->geometry();
    m_document = std::make_unique<AvatarDocument>(
        avatar.size(), m_c.icon->geometry().translated(-avatar.topLeft()));
    for (const ControlDescription& d : description.controls) {
        if (d.name == names::AvatarBox) {
            m_document->setPicture(Layer::Avatar, startingPicture(d.picture));
        } else if (d.name == names::IconBox) {
            m_document->setPicture(Layer::Icon, startingPicture(d.picture));
        }
    }
}

// The boxes draw the document's layers; a change of the document shows at once.
void WindowAssembly::bindDocument() {
    AvatarDocument& doc = *m_document;
    // The handlers keep working on this document and these controls, so both must exist already.
    m_handlers = std::make_unique<Handlers>(doc, m_view, m_window.get(), m_c.close);
    StickerControl& stickers = m_handlers->editor.stickers();
    // The avatar box draws the stickers over the avatar, and the selected one's outline.
    // What lies under the selected sticker is kept, so that a drag draws only what moves.
    auto under = std::make_shared<AvatarRenderer::Under>();
    const AnimationClock& clock = m_handlers->clock;
    // The copied shared_ptr keeps what lies under the selected sticker from one paint to the next,
    // and lets this lambda, which is not mutable, write to it. The document, the stickers and the
    // clock are captured by reference and must exist whenever the box paints.
    m_c.avatar->setContent([&doc, &stickers, under, &clock](qreal dpr) {
        QImage shown = AvatarRenderer::screenAvatar(doc, dpr, stickers.selected(), *under);
        const PictureRef& avatar = doc.picture(Layer::Avatar);
        // A painter cannot start on a null image, and without a selected sticker or an animated
        // avatar there is no outline or frame label to paint.
        if (!shown.isNull() && (stickers.selected() >= 0 || (avatar && avatar->animated()))) {
            QPainter p(&shown);
            AvatarRenderer::paintSelection(p, doc, stickers.selected());
            AvatarRenderer::paintFrameLabel(p, doc, clock.paused());
        }
        return shown;
    });
    QObject::connect(&doc, &AvatarDocument::frameShown, m_c.avatar, qOverload<>(&QWidget::update));
    m_handlers->clock.watch(m_window.get());
    m_c.icon->setContent(
        [&doc](qreal dpr) { return AvatarRenderer::screenLayer(doc, Layer::Icon, dpr); });
    QObject::connect(&doc, &AvatarDocument::stickersChanged, m_c.avatar,
                     qOverload<>(&QWidget::update));
    QObject::connect(&stickers, &StickerControl::selectionChanged, m_c.avatar,
                     qOverload<>(&QWidget::update));
    // Without an icon its box is gone: nothing there to grab, and drops reach the avatar.
    const auto showIconBox = [this, &doc] { m_c.icon->setHidden(!doc.picture(Layer::Icon)); };
    // The starting pictures were set before these connections were made, so no signal has set the
    // box's first state.
    showIconBox();
    QObject::connect(&doc, &AvatarDocument::pictureChanged, m_window.get(),
                     [this, showIconBox](Layer layer) {
                         m_view.box(layer)->update();
                         if (layer == Layer::Icon) {
                             showIconBox();
                         }
                     });
    QObject::connect(&doc, &AvatarDocument::iconChanged, m_window.get(), [this, &doc] {
        // The way back from document to window: (90, 90) with the avatar box at (20, 30) puts the
        // icon box at (110, 120). If this move is reported through placeChanged below, the
        // document gets back the same corner it gave.
        m_c.icon->setGeometry(doc.iconRect().translated(m_c.avatar->pos()));
        m_c.icon->update();
    });
    QObject::connect(&doc, &AvatarDocument::framingChanged, m_c.avatar,
                     qOverload<>(&QWidget::update));
    // However the icon box gets moved, the document follows.
    QObject::connect(m_c.icon, &SkinPicture::placeChanged, &doc,
                     [this, &doc](QPoint pos) { doc.setIconPos(pos - m_c.avatar->pos()); });
}

// Keeps to one batch window: a call while it is open brings that one to the front instead of
// making another.
BatchDialog* WindowAssembly::openBatch() {
    if (!m_batch) {
        m_batch = new BatchDialog(m_window.get(), *m_document, m_handlers->relay);
        // The dialog deletes itself when closed, and the test above counts on m_batch being null
        // after that.
        m_batch->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_batch->show();
    m_batch->raise();
    m_batch->activateWindow();
    return m_batch;
}

// The download button and Enter in the number box both come here. While a download or an import
// runs, the request is dropped without a message.
void WindowAssembly::fetch() {
    if (!download().busy() && !editor().importer().busy()) {
        download().download(m_c.number->text());
    }
}

void WindowAssembly::bindButtons() {
    Handlers& h = *m_handlers;
    QWidget* w = m_window.get();
    // exit(0) ends the event loop whatever closeAllWindows() returns, so a window that refuses to
    // close does not keep the program running.
    QObject::connect(m_c.close, &SkinButton::clicked, w, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    QObject::connect(m_c.import, &SkinButton::clicked, w,
                     [&h] { h.editor.importPicture(Layer::Avatar); });
    QObject::connect(m_c.iconImport, &SkinButton::clicked, w,
                     [&h] { h.editor.importPicture(Layer::Icon); });
    QObject::connect(m_c.download, &SkinButton::clicked, w, [this] { fetch(); });
    QObject::connect(m_c.save, &SkinButton::clicked, w, [&h] { h.save.save(); });
    QObject::connect(&h.save, &SaveHandler::busyChanged, w, [this, &h](bool busy) {
        showBusy(m_c.save, h.saveCaption, busy, messages::SaveBusyCaption);
    });
    // The avatar's menu and Ctrl+Shift+S export, not during an import (nor a download, which
    // the export itself checks).
    QObject::connect(&h.editor, &EditController::exportRequested, &h.exporter, [&h] {
        if (!h.editor.importer().busy()) {
            h.exporter.exportAvatar();
        }
    });
    bindDesign();
    // A download's picture is one step to take back.
    QObject::connect(&h.download, &DownloadHandler::arrived, &h.editor,
                     [&h](PictureRef picture) { h.editor.changePicture(Layer::Avatar, picture); });
    QObject::connect(&h.exporter, &ExportHandler::cancelled, &h.editor, [&h] {
        h.editor.hint().show(messages::ExportCancelled, EditController::kNoteMs);
    });
    QObject::connect(&h.download, &DownloadHandler::cancelled, &h.editor, [&h] {
        if (!h.editor.hint().showing(messages::ExportCancelled)) { // an export's, told already
            h.editor.hint().show(messages::DownloadCancelled, EditController::kNoteMs);
        }
    });
    // Busy has to be followed by not busy, or the button would keep its busy caption and the hold
    // would never end.
    QObject::connect(&h.download, &DownloadHandler::busyChanged, w, [this, &h](bool busy) {
        showBusy(m_c.download, h.downloadCaption, busy, messages::DownloadBusyCaption);
        if (busy) {
            // Esc cancels; 关闭 still works; the export's keys hear why they wait.
            h.hold.begin([&h] { h.download.cancel(); },
                         [&h](const QKeySequence& keys) {
                             if (keys == QKeySequence(EditMenus::kExportKeys)) {
                                 // The exporter being busy means that this download is a fetch for
                                 // the export itself; otherwise the export has to wait for
                                 // somebody else's download, and the note says so.
                                 h.editor.hint().show(h.exporter.busy()
                                                          ? messages::ExportFetchUnderWay
                                                          : messages::ExportWaitsForDownload,
                                                      EditController::kNoteMs);
                             }
                         });
        } else {
            h.hold.end();
        }
    });
    ImportHandler& importer = h.editor.importer();
    QObject::connect(&importer, &ImportHandler::busyChanged, w, [&h, &importer](bool busy) {
        // Each begin() needs its end(), so input comes back when the import reports that it is no
        // longer busy.
        if (!busy) {
            return h.hold.end();
        }
        // Esc cancels; what else is held back hears why.
        h.hold.begin(
            [&importer] { importer.cancel(); }, {},
            [&h] { h.editor.hint().show(messages::ImportUnderWay, EditController::kNoteMs); });
    });
    QObject::connect(&importer, &ImportHandler::cancelled, &h.editor, [&h] {
        h.editor.hint().show(messages::ImportCancelled, EditController::kNoteMs);
    });
    SkinEdit* number = m_c.number;
    h.hold.setTypingBox(number); // typing goes on during any work
    number->setDefaultButton(m_c.download);
    // The number box owns the validator as its parent. Input that the validator refuses raises
    // inputRejected, which the next connection answers with a note.
    number->setValidator(new NumberValidator(number));
    QObject::connect(number, &QLineEdit::inputRejected, &h.editor, [&h] {
        h.editor.hint().show(messages::NumberDigitsOnly, EditController::kNoteMs);
    });
    // A line edit with a validator emits this only for text the validator accepts in full, so
    // Enter on an unfinished number does not start a download.
    QObject::connect(number, &QLineEdit::returnPressed, number, [this] { fetch(); });
    // A number being typed is a download to come: load the HTTP library meanwhile.
    QObject::connect(number, &QLineEdit::textEdited, &h.download, &DownloadHandler::prepare);
}

// 保存作品 and 打开作品, not during an import; while a design is read, Esc drops it.
void WindowAssembly::bindDesign() {
    // The editor only announces the wish to save or open a design; the check for a running import
    // is made here, so the menu and the shortcuts share it.
    Handlers& h = *m_handlers;
    QObject::connect(&h.editor, &EditController::saveDesignRequested, &h.design, [&h] {
        if (!h.editor.importer().busy()) {
            h.design.saveDesign();
        }
    });
    QObject::connect(&h.editor, &EditController::openDesignRequested, &h.design, [&h] {
        if (!h.editor.importer().busy()) {
            h.design.openDesign();
        }
    });
    QObject::connect(&h.design, &DesignHandler::busyChanged, m_window.get(), [&h](bool busy) {
        if (!busy) {
            return h.hold.end();
        }
        // The hint is shown by the cancel action itself; a cancelled download or import is told
        // through its handler's cancelled signal instead.
        h.hold.begin(
            [&h] {
                h.design.cancel();
                h.editor.hint().show(messages::DesignCancelled, EditController::kNoteMs);
            },
            {}, [&h] { h.editor.hint().show(messages::DesignUnderWay, EditController::kNoteMs); });
    });
}

// A picture's web address, dropped or pasted, is fetched as an avatar is (the same limits,
// busy state, cancel and messages) for the box it was meant for.
void WindowAssembly::bindAddressDrops() {
    Handlers& h = *m_handlers;
    QObject::connect(
        &h.editor, &EditController::addressOffered, &h.download,
        [&h](Layer layer, const QUrl& address) {
            // Runs when the fetch ends, after the signal's arguments are gone, so it copies the
            // layer. A result with neither a picture nor a problem changes nothing and shows no
            // message.
            const auto done = [&h, layer](const AvatarFetched& fetched) {
                if (fetched.picture) {
                    h.editor.changePicture(layer, fetched.picture);
                } else if (!fetched.problem.isEmpty()) {
                    // The general text for a web page in place of a picture is swapped for one
                    // that speaks of the address; other problems are shown as they come.
                    const bool page = fetched.problem == messages::WebPageInstead;
                    h.relay.message(page ? messages::AddressIsWebPage : fetched.problem,
                                    MessageKind::Failure, messages::DownloadFailedTitle);
                }
            };
            // The import is tested first, so that no fetch starts while one runs. When
            // fetchAddress() returns false the address was not taken, and the same note is shown.
            // toEncoded() gives the percent-encoded form, with a space as %20.
            if (h.editor.importer().busy() || !h.download.fetchAddress(address.toEncoded(), done)) {
                h.editor.hint().show(messages::AddressWhileBusy, EditController::kNoteMs);
            }
        });
}

// Keys, drops and the icon's drag, from the window to the edit controller.
void WindowAssembly::bindWindow() {
    SkinWindow* w = m_window.get();
    EditController& editor = m_handlers->editor;
    // Space plays or pauses the avatar's animation while a picture box has the keys.
    w->setKeyHandler([this, &editor](QKeyEvent* event, bool inTextBox) {
        const QWidget* focus = QApplication::focusWidget();
        // togglePaused() comes last because it acts: placed earlier, it would also answer a Space
        // typed in the number box. When it returns false, the key goes on to the editor like any
        // other.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !inTextBox &&
            (focus == m_c.avatar || focus == m_c.icon) && m_handlers->clock.togglePaused()) {
            return true;
        }
        return editor.keyPressed(event->key(), event->modifiers(), inTextBox);
    });
    w->setDropHandler(
        [&editor](const QMimeData* data, QPoint at, bool dropped, Qt::KeyboardModifiers mods) {
            return editor.dropOffered(data, at, dropped, mods);
        });
    QObject::connect(w, &SkinWindow::dragEnded, &editor, &EditController::dragEnded);
    // Pressed and moved, the icon follows the pointer until the button is let go; not while
    // the pointer pans a framed avatar or drags a sticker.
    QObject::connect(m_c.icon, &SkinPicture::pointerMoved, w, [this, &editor] {
        // The avatar keeps a held press only when it has a use for it. A sticker dragged across
        // the icon box leaves the icon where it is, while a press on an uncropped avatar with no
        // sticker grabbed does not stop the icon's drag.
        const bool heldByAvatar = m_document->framing().cropped || editor.stickers().grabbed();
        if (!(m_c.avatar->pressHeld() && heldByAvatar)) {
            m_window->beginMove(m_c.icon);
        }
    });
    // Made before bindShortcuts(), whose actions for words and layers go through m_menus.
    m_menus = std::make_unique<EditMenus>(m_c, editor, *m_document);
    m_menus->bind();
    QObject::connect(m_menus.get(), &EditMenus::batchRequested, w, [this] { openBatch(); });
    IconPlacement& placement = editor.placement();
    // From window to avatar box coordinates, which the placement works in: with the box at (20,
    // 30), the window's (110, 120) becomes (90, 90).
    const auto boxPos = [this](QPoint windowPos) { return windowPos - m_c.avatar->pos(); };
    // The window's move signals name the widget that moves, so each of the three connections
    // checks that it is the icon. One drag passes through them in order: started, dragged for each
    // move, finished.
    QObject::connect(w, &SkinWindow::moveStarted, &placement, [this, &placement](QWidget* c) {
        if (c == m_c.icon) {
            placement.dragStarted();
        }
    });
    QObject::connect(w, &SkinWindow::moved, &placement, [this, &placement, boxPos](QWidget* c) {
        if (c == m_c.icon) {
            placement.dragged(boxPos(c->pos()));
        }
    });
    QObject::connect(w, &SkinWindow::moveFinished, &placement,
                     [this, &placement, boxPos](QWidget* c, QPoint from) {
                         if (c == m_c.icon) {
                             // Gets the place the drag started from, in box coordinates; the new
                             // place has already come in through dragged().
                             placement.dragFinished(boxPos(from));
                         }
                     });
}

// Ctrl+S saves, Ctrl+O imports the avatar and Ctrl+Shift+O the icon, as their buttons do,
// Ctrl+Shift+S exports, Ctrl+Shift+T adds a sticker from a file, Ctrl+T words, Ctrl+L opens
// the layers' list, Ctrl+Alt+S saves the design and Ctrl+Alt+O opens one, wherever the focus
// is; not while a download runs.
void WindowAssembly::bindShortcuts() {
    // Puts the test for a running download in one place for the keys bound below. It runs when the
    // keys are pressed, not when they are bound. Imports are not tested here; exporting and the
    // design keys have that check in the connections made earlier.
    const auto bind = [this](const QKeySequence& keys, const std::function<void()>& action) {
        auto* shortcut = new QShortcut(keys, m_window.get());
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, m_window.get(), [this, action] {
            if (!m_handlers->download.busy()) {
                action();
            }
        });
    };
    // Goes through the button's own click, so a shortcut and its button take the same path.
    const auto press = [](SkinButton* button) { return [button] { button->click(); }; };
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), press(m_c.save));
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), press(m_c.import));
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), press(m_c.iconImport));
    // This and the next two raise a request on the editor, as its menu does, and so pass the
    // checks for a running import.
    bind(EditMenus::kExportKeys, [this] { editor().requestExport(); });
    bind(EditMenus::kSaveDesignKeys, [this] { editor().requestSaveDesign(); });
    bind(EditMenus::kOpenDesignKeys, [this] { editor().requestOpenDesign(); });
    bind(EditMenus::kAddStickerKeys, [this] { editor().importSticker(); });
    bind(EditMenus::kAddTextKeys, [this] { m_menus->addText(); });
    bind(EditMenus::kLayersKeys, [this] { m_menus->openLayers(); });
}

// The picture boxes come right after the number box, so that the arrow keys can reach the icon.
void WindowAssembly::setTabOrder() {
    m_c.avatar->setFocusPolicy(Qt::StrongFocus);
    m_c.icon->setFocusPolicy(Qt::StrongFocus);
    QWidget* order[] = {m_c.number,     m_c.avatar, m_c.icon, m_c.download,
                        m_c.iconImport, m_c.import, m_c.save, m_c.close};
    // Qt sets the tab order in pairs, so each widget is linked to the next: eight widgets make
    // seven links. The pairs must run from first to last, as each call builds on the one before.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

// This and the accessors below read m_handlers, which bindDocument() makes, so they must not be
// called before that step of load().
DownloadHandler& WindowAssembly::download() const {
    return m_handlers->download;
}

SaveHandler& WindowAssembly::save() const {
    return m_handlers->save;
}

ExportHandler& WindowAssembly::exporter() const {
    return m_handlers->exporter;
}

AnimationClock& WindowAssembly::clock() const {
    return m_handlers->clock;
}

DesignHandler& WindowAssembly::design() const {
    return m_handlers->design;
}

EditController& WindowAssembly::editor() const {
    return m_handlers->editor;
}

// nullptr puts the desktop's prompts back. The handlers keep their reference to the relay, so a
// change reaches them at the next prompt. The relay stores a plain pointer: the caller keeps
// ownership, and has to keep the prompts alive until others are set.
void WindowAssembly::setPrompts(Prompts* prompts) {
    m_handlers->relay.setTarget(prompts ? *prompts : m_handlers->desktop);
}

// The number box gets the keys at the start, so a number can be typed at once.
void WindowAssembly::show() {
    m_window->show();
    m_c.number->setFocus();
}

} // namespace pelomir
