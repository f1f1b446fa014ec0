/*
 * Assembles the main window from its description and wires its controls to the features. load
 * makes the window, the run time and the controls first, then adds pictures, event bindings,
 * shortcuts and tab order, since these steps look the controls up by name. Handlers keeps the
 * download, save and gesture objects that the bound lambdas refer to. If the controls cannot be
 * created, load gives a null pointer and nothing is bound.
 */
#include "app/MainWindow.h"

#include "app/StartingPictures.h"
#include "app/WindowDescription.h"
#include "features/ControlNames.h"
#include "features/DownloadHandler.h"
#include "features/DragHandler.h"
#include "features/Messages.h"
#include "features/NumberValidator.h"
#include "features/SaveHandler.h"
#include "features/WindowGestures.h"
#include "platform/os/PropertyIds.h"
#include "platform/os/RunTime.h"
#include "platform/skin/CircleGuide.h"
#include "platform/skin/FileDialogControl.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinFrame.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinStyle.h"

#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QShortcut>

namespace pelomir {

namespace {

QByteArray resourceBytes(const QString& path) {
    return RunTime::readFile(path);
}

// The skin's settings but its images, which arrive later (StartingPictures).
SkinFrame::Settings skinSettings() {
    SkinFrame::Settings s;
    s.borderType = 3;
    s.firstColor = QColor(128, 128, 128, 150);
    s.secondColor = QColor(255, 255, 255, 140);
    s.transparentWindow = false;
    s.opacity = 255;
    s.font = skin::font(skin::kSongTi, 12);
    s.textColor = Qt::black;
    return s;
}

QIcon iconOf(const QList<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images) {
        // The icon gathers one pixmap for each image, and Qt picks among them by the size asked
        // for.
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

FileDialogControl::Settings dialogSettings() {
    FileDialogControl::Settings s;
    s.type = 0;
    // Labels and patterns alternate, parted by bars, and semicolons part the patterns. A new
    // picture type belongs in the first group, as the second already takes every file.
    s.filter = QStringLiteral("图片文件|*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.bmp;*.gif;*.tif;*.tiff;"
                              "*.ico;*.webp|所有文件|*");
    s.initialFilter = 0;
    s.fileMustExist = true;
    s.promptToOverwrite = true;
    s.pathMustExist = true;
    return s;
}

QFont fontOf(const ControlDescription& d) {
    return d.fontFamily.isEmpty() ? skin::defaultFont() : skin::font(d.fontFamily, d.fontPixels);
}

} // namespace

struct MainWindow::Handlers {
    Handlers(RunTime& rt, CircleGuide& guide) : download(rt), save(rt), gestures(rt, guide) {}
    DownloadHandler download;
    SaveHandler save;
    WindowGestures gestures;
};

// Defined here, after Handlers, because unique_ptr can delete only a complete type.
MainWindow::~MainWindow() = default;

std::unique_ptr<MainWindow> MainWindow::load(const WindowDescription& description) {
    // Made first so that its worker runs while the controls are built; take collects the result
    // only when they are ready.
    StartingPictures pictures(description.icon);
    std::unique_ptr<MainWindow> main(new MainWindow);
    main->m_window = std::make_unique<SkinWindow>();
    SkinWindow* w = main->m_window.get();
    w->setWindowTitle(description.caption);
    w->setFixedSize(description.size);
    w->setFont(skin::defaultFont());
    w->centerOnPrimaryScreen();
    main->m_runTime = std::make_unique<RunTime>(w);
    if (!main->createControls(description)) {
        return nullptr;
    }
    main->showPictures(description, pictures.take());
    main->bindEvents();
    main->bindShortcuts();
    main->setTabOrder();
    return main;
}

bool MainWindow::createControls(const WindowDescription& description) {
    // Filled by index, so it keeps the description's order although the loop runs backwards: with
    // three controls i is 2, 1, 0. An empty description skips the loop, as the test comes before
    // the decrement.
    std::vector<SkinControl*> frontToBack(description.controls.size(), nullptr);
    // Created from the last in the description to the first.
    for (size_t i = description.controls.size(); i-- > 0;) {
        SkinControl* c = createControl(description.controls[i]);
        if (!c) {
            return false;
        }
        frontToBack[i] = c;
        m_runTime->registerControl(c);
        m_window->addControl(c);
    }
    m_window->setStackingOrder(frontToBack);
    return true;
}

SkinControl* MainWindow::createControl(const ControlDescription& d) {
    SkinWindow* w = m_window.get();
    QWidget* widget = nullptr;
    SkinControl* control = nullptr;
    switch (d.kind) {
    case ControlKind::Frame: {
        auto frame = std::make_unique<SkinFrame>(d.name);
        frame->setSettings(skinSettings());
        // The frame and the dialog return early, without the font and geometry set at the end. Of
        // its rectangle the frame keeps only the left edge, as a property.
        frame->setProperty(prop::Left, d.rect.x());
        w->attachSkin(frame.get());
        // The plain pointer is taken before the move leaves frame empty. m_nonVisual owns the
        // object from then on, so it must last while the window and the run time use that pointer.
        control = frame.get();
        m_nonVisual.push_back(std::move(frame));
        return control;
    }
    case ControlKind::FileDialog: {
        auto dialog = std::make_unique<FileDialogControl>(d.name);
        dialog->setSettings(dialogSettings());
        control = dialog.get();
        m_nonVisual.push_back(std::move(dialog));
        return control;
    }
    case ControlKind::Button: {
        auto* b = new SkinButton(d.name, w);
        b->setText(d.caption);
        // A first name made from the caption, with line breaks turned into commas; a name given in
        // the description replaces it at the end.
        b->setAccessibleName(
            QString(d.caption).replace(QStringLiteral("\r\n"), QStringLiteral("，")));
        b->setTextColor(d.textColor);
        widget = b;
        control = b;
        break;
    }
    case ControlKind::Label: {
        auto* l = new SkinLabel(d.name, w);
        l->setText(d.caption);
        l->setTextColor(d.textColor);
        l->setAlignment(Qt::AlignCenter);
        widget = l;
        control = l;
        break;
    }
    case ControlKind::Edit: {
        auto* e = new SkinEdit(d.name, w);
        e->setText(d.caption);
        e->setTextColor(d.textColor);
        widget = e;
        control = e;
        break;
    }
    case ControlKind::Picture: {
        auto* p = new SkinPicture(d.name, w);
        p->setGeometry(d.rect);
        p->setDisplayMode(DisplayMode::Stretch);
        widget = p;
        control = p;
        break;
    }
    }
    // widget and control point to the same object: the first serves the Qt calls here, the second
    // is what the caller registers.
    widget->setFont(fontOf(d));
    widget->setGeometry(d.rect);
    if (!d.toolTip.isEmpty()) {
        widget->setToolTip(d.toolTip); // the window shows it in lines (SkinWindow)
    }
    if (!d.accessibleName.isEmpty()) {
        widget->setAccessibleName(d.accessibleName);
    }
    return control;
}

// The window icon, the skin's images and the boxes' starting pictures, once the worker has
// decoded what it could while the controls were made.
void MainWindow::showPictures(const WindowDescription& description,
                              StartingPictures::Images images) {
    m_window->setWindowIcon(iconOf(images.icon));
    // The settings are read back and set again whole, so the colours, font and border given in
    // createControl survive the images. The frame has to be registered already, as the pointer is
    // used without a test.
    auto* frame = m_runTime->control<SkinFrame>(names::SkinControl);
    SkinFrame::Settings settings = frame->settings();
    settings.panel = std::move(images.panel);
    settings.photograph = std::move(images.photograph);
    settings.badge = std::move(images.badge);
    frame->setSettings(std::move(settings));
    for (const ControlDescription& d : description.controls) {
        if (d.kind == ControlKind::Picture) {
            control(d.name)->setProperty(prop::Picture, resourceBytes(d.picture));
        }
    }
}

void MainWindow::bindEvents() {
    RunTime& rt = *m_runTime;
    auto* guide = new CircleGuide(m_window.get());
    m_window->addOverlay(guide);
    // The bindings below hold references to these handlers and to the run time, so both must live
    // as long as events can arrive.
    m_handlers = std::make_unique<Handlers>(rt, *guide);
    DownloadHandler& download = m_handlers->download;
    SaveHandler& save = m_handlers->save;
    WindowGestures& gestures = m_handlers->gestures;
    const int click = SkinButton::kClickEvent;
    control(names::CloseButton)->bindEvent(click, [&rt] { rt.exit(0); });
    // Imports and downloads can be taken back.
    const auto bindImport = [&](const QString& button, const QString& box) {
        // box is copied into the inner lambda, since the parameter may be gone when a click comes.
        control(button)->bindEvent(click, [&gestures, box] { gestures.importPicture(box); });
    };
    bindImport(names::ImportButton, names::AvatarBox);
    bindImport(names::IconImportButton, names::IconBox);
    const auto fetch = [&download, &gestures] {
        // One change at a time: nothing starts while a download or an import is running. The
        // change is announced before the download begins, and the finished signal, connected
        // below, ends it.
        if (!download.busy() && !gestures.importer().busy()) {
            gestures.pictureChangeBegins(names::AvatarBox);
            download.download();
        }
    };
    QObject::connect(&download, &DownloadHandler::finished, &gestures,
                     &WindowGestures::pictureChangesEnded);
    QObject::connect(&download, &DownloadHandler::cancelled, &gestures, [&gestures] {
        gestures.hint().show(messages::DownloadCancelled, WindowGestures::kNoteMs);
    });
    // The button and the Return key share fetch, so the busy test holds for both.
    control(names::DownloadButton)->bindEvent(click, fetch);
    control(names::SaveButton)->bindEvent(click, [&save] { save.save(); });
    control(names::IconBox)->bindEvent(SkinPicture::kPointerMovedEvent, [&rt] { dragIconBox(rt); });
    auto* numberBox = rt.control<SkinEdit>(names::NumberBox);
    numberBox->setDefaultButton(rt.control<SkinButton>(names::DownloadButton));
    numberBox->setValidator(new NumberValidator(numberBox));
    QObject::connect(numberBox, &QLineEdit::inputRejected, &gestures, [&gestures] {
        gestures.hint().show(messages::NumberDigitsOnly, WindowGestures::kNoteMs);
    });
    // QLineEdit sends returnPressed only while the validator accepts the text, so other input
    // starts no download here.
    QObject::connect(numberBox, &QLineEdit::returnPressed, numberBox, fetch);
    // A number being typed is a download to come: load the HTTP library meanwhile.
    QObject::connect(numberBox, &QLineEdit::textEdited, &download, &DownloadHandler::prepare);
}

// Ctrl+S saves, Ctrl+O imports the avatar and Ctrl+Shift+O the icon, as their buttons do,
// wherever the focus is; not while a download runs.
void MainWindow::bindShortcuts() {
    const auto press = [this](const QKeySequence& keys, const QString& button) {
        auto* shortcut = new QShortcut(keys, m_window.get());
        shortcut->setContext(Qt::WindowShortcut);
        auto* target = m_runTime->control<SkinButton>(button);
        QObject::connect(shortcut, &QShortcut::activated, target, [this, target] {
            // busy is asked when the keys are pressed, not when they are bound. click then sends
            // them down the button's own path, so a change to its binding holds for the shortcut
            // too.
            if (!m_handlers->download.busy()) {
                target->click();
            }
        });
    };
    press(QKeySequence(Qt::CTRL | Qt::Key_S), names::SaveButton);
    press(QKeySequence(Qt::CTRL | Qt::Key_O), names::ImportButton);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), names::IconImportButton);
}

// The picture boxes come right after the number box, so that the arrow keys can reach the icon.
void MainWindow::setTabOrder() {
    for (const QString& box : {names::AvatarBox, names::IconBox}) {
        // StrongFocus lets Tab as well as a click reach the box; without Tab focus its place in
        // the order below would have no effect.
        control(box)->widget()->setFocusPolicy(Qt::StrongFocus);
    }
    const QString order[] = {names::NumberBox,      names::AvatarBox,        names::IconBox,
                             names::DownloadButton, names::IconImportButton, names::ImportButton,
                             names::SaveButton,     names::CloseButton};
    // setTabOrder puts the second widget after the first, so the pairs run from front to back and
    // link into one chain: eight names give seven calls.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(control(order[i])->widget(), control(order[i + 1])->widget());
    }
}

DownloadHandler& MainWindow::downloadHandler() const {
    // m_handlers is set in bindEvents, which load runs before it returns, so this and the two
    // accessors below are for a loaded window.
    return m_handlers->download;
}

SaveHandler& MainWindow::saveHandler() const {
    return m_handlers->save;
}

WindowGestures& MainWindow::gestures() const {
    return m_handlers->gestures;
}

void MainWindow::show() {
    m_window->show();
    // Puts the focus in the number box, so that a number can be typed as soon as the window is up.
    control(names::NumberBox)->widget()->setFocus();
}

} // namespace pelomir
