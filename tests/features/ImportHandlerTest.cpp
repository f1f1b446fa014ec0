/*
 * Imports pictures through the real main window: a click on one of the two import buttons asks for
 * a file, and the chosen picture must reach the avatar or the icon, or leave both as they were.
 * Scene owns the window and a folder for the files; in most tests it answers the file dialog and
 * the messages from a script, which has to be filled before the click. Where Qt's own file dialog
 * is used, a watcher set up before the click acts on it while it is open. The Pictures folder is
 * arranged once in initTestCase() and shared by the tests, so one that removes it puts it back.
 */
#include "app/ControlNames.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "platform/ui/QtTranslations.h"
#include "support/ImportWait.h"
#include "support/KeyDriver.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace pelomir;

namespace {

// What is wrong with a file in the failure table. Each value selects the message that
// failedFileKeepsThePicture() expects.
enum class Failure { Empty, NotShown, Damaged, TooLarge, Unreadable };

// What the test saw of the file dialog as it opened.
struct DialogVisit {
    // Stays false when no file dialog came up, which tells that case apart from a dialog with
    // empty properties.
    bool shown = false;
    QString objectName;
    QString title;
    bool modal = false;
    QString directory;
    QString typedName; // the file name box as the dialog opened
    // A QPointer, because the timer may be deleted before the visit ends; it then reads as null.
    QPointer<QTimer> watcher;

    DialogVisit() = default;
    // The watcher's callback keeps the address of this object, so a copy would not receive what
    // the dialog showed.
    DialogVisit(const DialogVisit&) = delete;
    DialogVisit& operator=(const DialogVisit&) = delete;
    // A dialog that shows up later must not find this visit gone.
    ~DialogVisit() {
        if (watcher) {
            watcher->stop();
            watcher->deleteLater();
        }
    }
};

// Runs then on the next file dialog; the dialog is always closed afterwards,
// with Cancel when then left it open.
void whenDialogShows(DialogVisit* visit, std::function<void(QFileDialog*, QLineEdit*)> then) {
    // Has to be called before the click that opens the dialog. The callback writes through visit
    // and often through references held by then, so both must outlive the dialog.
    visit->watcher = test::whenModalShows([visit, then = std::move(then)](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Another kind of modal window is left alone, and the visit keeps shown at false.
        if (!dialog) {
            return;
        }
        // The name belongs to a child widget of Qt's own dialog, so a native dialog of the
        // platform has no such box.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        visit->shown = true;
        visit->objectName = dialog->objectName();
        visit->title = dialog->windowTitle();
        visit->modal = dialog->isModal();
        visit->directory = dialog->directory().absolutePath();
        // Without the name box then is not run, but the dialog is still closed below.
        if (edit) {
            visit->typedName = edit->text();
            then(dialog, edit);
        }
        // A dialog that then confirmed is hidden by now. One still open is rejected, as the click
        // that opened it could not return otherwise.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
}

// The names that the dialog's file list shows.
QStringList listedNames(QFileDialog* dialog) {
    // Also a child of Qt's own dialog. If it is not found the list comes back empty, and the
    // caller's checks on the names decide.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!view || !view->model()) {
        return names;
    }
    // The root index stands for the folder on show. Its rows have already passed the name filter,
    // so they are what the user would see.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        names << view->model()->index(row, 0, root).data().toString();
    }
    return names;
}

// The dialog reads its folder in the background, so the names appear some time after it opens or
// its filter changes. Waits for the given names to be present and takes no notice of others; on a
// timeout it only warns, and the test's own comparison fails afterwards.
void waitUntilListed(QFileDialog* dialog, const QStringList& names) {
    const bool listed = QTest::qWaitFor([&] {
        const QStringList shown = listedNames(dialog);
        return std::all_of(names.begin(), names.end(),
                           [&](const QString& n) { return shown.contains(n); });
    });
    if (!listed) {
        qWarning("the dialog does not list all of %s", qPrintable(names.join(' ')));
    }
}

// Left half one colour, right half another.
QImage halves(QSize size, QColor left, QColor right) {
    QImage image(size, QImage::Format_ARGB32);
    // The right colour goes in first because it may be transparent. Painted over another colour, a
    // transparent one would change nothing.
    image.fill(right);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), left);
    return image;
}

// Compares colours channel by channel, without alpha. The tolerance takes up the small shifts that
// JPEG and smooth scaling cause: 243 still passes for 255, 242 does not.
bool near(QColor a, QColor b, int tolerance = 12) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// The real window; its prompts are answered from a script unless the real dialogs are asked
// for.
struct Scene {
    test::ScriptedPrompts prompts; // made before the window and gone after it
    std::unique_ptr<WindowAssembly> main;
    // Null until start() has loaded the window, as is icon.
    SkinPicture* avatar = nullptr;
    SkinPicture* icon = nullptr;
    QTemporaryDir dir;

    // Call it first and check the result, since the other methods use main without testing it.
    // With realDialogs the script stays unattached until a test sets it.
    bool start(bool realDialogs = false) {
        main = WindowAssembly::load(mainWindowDescription());
        if (!main || !dir.isValid()) {
            return false;
        }
        if (!realDialogs) {
            // Attached before the window is shown, so no click can reach a real dialog.
            main->setPrompts(&prompts);
        }
        avatar = main->controls().avatar;
        icon = main->controls().icon;
        main->show();
        // Clicks and grabs need a window that is really on screen, so this waits for it.
        return QTest::qWaitForWindowExposed(main->window());
    }
    // Any name other than the icon box gives the avatar.
    SkinPicture* box(const QString& name) const { return name == names::IconBox ? icon : avatar; }
    const PictureRef& picture(Layer layer) const { return main->document().picture(layer); }
    ImportHandler& importer() const { return main->editor().importer(); }
    // Clicks the button; an import it starts has ended when this returns.
    void click(const QString& button) {
        QWidget* widget = main->window()->findChild<QWidget*>(button);
        // geometry() is given in the parent's coordinates, so the point is right for a button that
        // is a direct child of the window. The name must be one the window has, as the result of
        // the search is used unchecked.
        test::PointerDriver(main->window()).click(widget->geometry().center());
        test::waitForImport(importer());
    }
    // The file the next dialog offers: the one confirmed last.
    QString remembered() const {
        // Asks the importer what it would put to the next dialog, so the remembered file can be
        // read without opening one.
        const FileRequest next = importer().fileRequest();
        return next.fileName.isEmpty() ? QString() : QDir(next.directory).filePath(next.fileName);
    }
    // Puts the bytes into the scene's folder as they are, so that the name and the content need
    // not agree. A failed write only warns, and the path is returned all the same.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qWarning("cannot write %s", qPrintable(path));
        }
        return path;
    }
    // The suffix of the name selects the format, so "photo.jpg" is compressed with loss and its
    // colours come back slightly changed.
    QString save(const QString& name, const QImage& image) {
        const QString path = dir.filePath(name);
        if (!image.save(path)) {
            qWarning("cannot save %s", qPrintable(path));
        }
        return path;
    }
    // Clicks the button and confirms path in its dialog; true when the dialog was asked for.
    bool import(const QString& button, const QString& path) {
        return ask(button, [&] { prompts.chooseFile(path); });
    }
    // The script runs before the click because the prompt is answered during it. Exactly one new
    // request must have been recorded; none, or a second one, gives false.
    bool ask(const QString& button, const std::function<void()>& script) {
        const size_t before = prompts.fileRequests().size();
        script();
        click(button);
        return prompts.fileRequests().size() == before + 1;
    }
    // Valid only after at least one request, since back() needs a list that is not empty.
    const FileRequest& lastRequest() const { return prompts.fileRequests().back(); }
};

// Where the centre of a picture's pixel lands in the window when the box shows
// that part of the picture over its whole size.
QPoint windowPointOf(const SkinPicture* box, QRect shown, QPoint pixel) {
    // Computes (i + 1/2) * box width / picture width in whole numbers, doubled to avoid the half.
    // For 40 pixels across a box 60 wide, pixel 0 lands at 60 / 80 = 0 and pixel 39 at 79 * 60 /
    // 80 = 59, so both ends stay inside the box.
    const int x = (2 * (pixel.x() - shown.x()) + 1) * box->width() / (2 * shown.width());
    const int y = (2 * (pixel.y() - shown.y()) + 1) * box->height() / (2 * shown.height());
    return box->pos() + QPoint(x, y);
}

// The dialog's listing of a folder holding every name of the filter table,
// under the picture filter and under "所有文件".
struct Listing {
    QStringList pictures;
    QStringList all;
};

// Besides suffixes in mixed case it holds names that only look like pictures: a hidden file called
// ".gif", "png" at the start of a name, and ".jpg" in front of the real suffix.
const QStringList kFilterNames = {"a.jpg",         "b.JPEG",   "c.png",  "d.PNG", "e.gif",
                                  "f.bmp",         "g.tif",    "h.tiff", "i.ico", "j.webp",
                                  "m.jpe",         "n.JFIF",   "k.txt",  ".gif",  "Ico.Tiff",
                                  "png-notes.txt", "l.jpg.txt"};
// Each of these must also stand in kFilterNames: the files are created from that list, and the
// wait for the listing looks for every name here.
const QStringList kPictureNames = {"a.jpg", "b.JPEG", "c.png",   "d.PNG", "e.gif",
                                   "f.bmp", "g.tif",  "h.tiff",  "i.ico", "j.webp",
                                   "m.jpe", "n.JFIF", "Ico.Tiff"};

} // namespace

// QtTest runs the slots in order on a single object, so the members below last from one test to
// the next.
class ImportHandlerTest : public QObject {
    Q_OBJECT
private:
    // Filled by the first row of the filter test and kept for the other sixteen, so the real
    // dialog has to be opened just once for them.
    std::optional<Listing> m_listing;

    // Holds the settings folder and, except on Windows, the Pictures folder. It is removed with
    // the test object, after the last test.
    QTemporaryDir m_config;
    QString m_pictures;

    // Opens the real dialog on a folder with every name and lists it under both filters. If the
    // window does not start, both lists are empty and the rows that expect a name fail.
    Listing listFilterFolder() {
        Scene s;
        if (!s.start(true)) {
            return {};
        }
        for (const QString& name : kFilterNames) {
            // The content does not matter, as the dialog filters by name alone.
            s.write(name, "x");
        }
        // The file confirmed last makes the dialog open in its folder.
        s.main->setPrompts(&s.prompts);
        // The script is attached for this one import. The file holds just "x" and is no picture,
        // so the failure message must go to the script too; a real one would wait for a user.
        s.import(names::ImportButton, s.dir.filePath("a.jpg"));
        // Goes back to the real dialogs for the visit below.
        s.main->setPrompts(nullptr);
        Listing listing;
        DialogVisit visit;
        whenDialogShows(&visit, [&](QFileDialog* dialog, QLineEdit*) {
            // Once the names it must show are there, the folder has been read.
            waitUntilListed(dialog, kPictureNames);
            listing.pictures = listedNames(dialog);
            dialog->selectNameFilter(dialog->nameFilters().value(1));
            // Neither name passes the picture filter, so seeing both proves that the new filter
            // has taken effect.
            waitUntilListed(dialog, {"k.txt", "png-notes.txt"});
            listing.all = listedNames(dialog);
        });
        s.click(names::ImportButton);
        return listing;
    }

private Q_SLOTS:
    // The user's Pictures folder, as the desktop names it, lies in a folder of the test's own.
    void initTestCase() {
#if defined(Q_OS_WIN)
        // Windows names the Pictures folder itself; the tests only read it.
        m_pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(QDir().mkpath(m_pictures));
#else
        QVERIFY(m_config.isValid());
        // The name is outside ASCII on purpose of the check: the path has to survive the way
        // through the settings file as UTF-8.
        m_pictures = m_config.filePath("图片");
        QFile dirs(m_config.filePath("user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + m_pictures.toUtf8() + "\"\n");
        // Closed so that the line is on disk before QStandardPaths reads the file.
        dirs.close();
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QVERIFY(QDir().mkpath(m_pictures));
        // Must hold before any test runs, because firstDialogOpensInPictures() deletes this folder
        // with all it contains. When a check fails here, QtTest runs none of the tests, and the
        // user's own folder stays untouched.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), m_pictures);
#endif
        // Gives Qt's dialog the Chinese button texts that realDialogImports() looks for.
        installQtTranslations();
    }

    void importShowsThePicture_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("fixture"); // empty: made by the test
        QTest::newRow("jpeg into the avatar")
            << names::ImportButton << names::AvatarBox << "photo.jpg" << QString();
        QTest::newRow("png with alpha into the icon")
            << names::IconImportButton << names::IconBox << "sticker.png" << QString();
        QTest::newRow("gif into the avatar")
            << names::ImportButton << names::AvatarBox << "grid.gif"
            << "grid.gif";
        QTest::newRow("animated gif into the icon")
            << names::IconImportButton << names::IconBox << "moving.GIF"
            << "animated.gif";
        // The suffix names the wrong format, so the picture only appears if the content decides
        // how it is read.
        QTest::newRow("bmp named .jpg into the icon")
            << names::IconImportButton << names::IconBox << "odd.jpg"
            << "grid.bmp";
    }

    void importShowsThePicture() {
        QFETCH(QString, button);
        QFETCH(QString, boxName);
        QFETCH(QString, fileName);
        QFETCH(QString, fixture);
        const Layer layer = boxName == names::IconBox ? Layer::Icon : Layer::Avatar;
        const Layer otherLayer = layer == Layer::Icon ? Layer::Avatar : Layer::Icon;
        Scene s;
        QVERIFY(s.start());
        // A made PNG has a transparent right half.
        const QString path =
            fixture.isEmpty()
                ? s.save(fileName, halves({40, 30}, Qt::green,
                                          fileName.endsWith("png") ? Qt::transparent : Qt::red))
                : s.write(fileName, test::fixtureBytes(fixture));
        SkinPicture* box = s.box(boxName);
        // Keeping the reference holds on to the old picture, so the comparison after the import is
        // with the very one that was there.
        const PictureRef before = s.picture(layer);
        const PictureRef otherBefore = s.picture(otherLayer);

        QVERIFY(s.import(button, path));
        QCOMPARE(s.lastRequest().name, names::FileDialog);
        QVERIFY(s.picture(layer) != before);
        QCOMPARE(s.picture(otherLayer), otherBefore);
        QCOMPARE(s.remembered(), path);

        // The window shows the first frame over the box, the avatar as its square cut and the
        // icon in its own proportions; transparent pixels of the icon show the avatar behind it.
        const QImage source = QImageReader(path).read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(s.picture(layer)->sourceSize(), source.size());
        QCOMPARE(s.picture(layer)->frameCount() > 1, fixture == "animated.gif");
        const QRect shown = layer == Layer::Avatar
                                ? s.main->document().framing().sourceIn(source.size())
                                : source.rect();
        const QImage shot = s.main->window()->grab().toImage();
        // Grabbing the avatar alone leaves out the icon in front of it, which gives the colours
        // that must show through the icon's transparent pixels.
        const QImage avatarAlone = s.avatar->grab().toImage();
        // The two top corners fall one in each half of a made picture, so a picture shown mirrored
        // or cut wrongly would not match.
        for (const QPoint pixel : {shown.topLeft(), shown.topRight()}) {
            const QPoint at = windowPointOf(box, shown, pixel);
            // A transparent pixel has no colour of its own to compare. The window point is moved
            // into the avatar's coordinates to look up what lies behind it.
            const QColor expected = qAlpha(source.pixel(pixel)) == 0
                                        ? avatarAlone.pixelColor(at - s.avatar->pos())
                                        : source.pixelColor(pixel);
            QVERIFY2(near(shot.pixelColor(at), expected),
                     qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
        }
    }

    // A photo that is not square comes as the centred square cut of its short side; one undo
    // brings back the picture before and its framing.
    void photoComesSquareCut_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(300, 100);
        QTest::newRow("tall") << QSize(100, 300);
    }
    void photoComesSquareCut() {
        QFETCH(QSize, size);
        Scene s;
        QVERIFY(s.start());
        AvatarDocument& doc = s.main->document();
        s.main->editor().framing().zoom(1, QPointF(40, 40)); // the cut, then zoomed in
        s.main->editor().framing().zoom(3, QPointF(40, 40));
        // Ends the run of zooming, so that it is closed before the import adds its own undo step.
        s.main->editor().framing().settle();
        const PictureRef before = s.picture(Layer::Avatar);
        const Framing framed = doc.framing();
        // Makes sure that the framing really differs from the one an import sets; otherwise the
        // undo below would prove little.
        QVERIFY(framed.zoom > 1.5);
        // Thirds along the long side: red, green, blue.
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(Qt::green);
        QPainter p(&photo);
        const bool wide = size.width() > size.height();
        p.fillRect(QRect(0, 0, 100, 100), Qt::red);
        p.fillRect(wide ? QRect(200, 0, 100, 100) : QRect(0, 200, 100, 100), Qt::blue);
        // The painter must have finished before the image is saved.
        p.end();
        QVERIFY(s.import(names::ImportButton, s.save("photo.png", photo)));
        QCOMPARE(doc.framing(), (Framing{true, 1, QPointF(0.5, 0.5)}));
        const QImage shown = s.avatar->grab().toImage();
        // The centred cut of 300 x 100 is the middle 100 x 100, which is all green. The points lie
        // close to the corners, where a cut that is off centre or too large would let red or blue
        // in.
        for (const QPoint at : {QPoint(1, 1), QPoint(148, 1), QPoint(1, 148), QPoint(148, 148)}) {
            QVERIFY2(near(shown.pixelColor(at), Qt::green),
                     qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
        }
        const int steps = s.main->editor().history().undoCount();
        // The undo key goes to the widget with the focus, so the avatar is clicked first. The
        // count was taken before this click, which must add no step itself.
        test::PointerDriver(s.main->window())
            .click(s.avatar->geometry().topLeft() + QPoint(20, 20));
        QVERIFY(test::focusForKeys(s.avatar));
        test::pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s.picture(Layer::Avatar), before);
        QCOMPARE(doc.framing(), framed);
        QCOMPARE(s.main->editor().history().undoCount(), steps - 1);
    }

    void cancelChangesNothing() {
        Scene s;
        QVERIFY(s.start());
        const PictureRef avatarStart = s.picture(Layer::Avatar);
        const PictureRef iconStart = s.picture(Layer::Icon);
        QVERIFY(s.ask(names::ImportButton, [&] { s.prompts.cancelFile(); }));
        // Nothing has been confirmed so far, so a cancelled dialog must leave nothing to remember.
        QCOMPARE(s.remembered(), QString());
        QCOMPARE(s.picture(Layer::Avatar), avatarStart);

        const QString path = s.save("kept.png", halves({8, 8}, Qt::blue, Qt::yellow));
        QVERIFY(s.import(names::IconImportButton, path));
        const PictureRef iconNow = s.picture(Layer::Icon);
        QVERIFY(iconNow != iconStart);
        // Now there is a remembered file and an imported icon to lose; cancelling from either
        // button must keep them both.
        for (const QString& button : {names::ImportButton, names::IconImportButton}) {
            QVERIFY(s.ask(button, [&] { s.prompts.cancelFile(); }));
            QCOMPARE(s.remembered(), path);
            QCOMPARE(s.picture(Layer::Avatar), avatarStart);
            QCOMPARE(s.picture(Layer::Icon), iconNow);
        }
    }

    void bothButtonsShareTheRememberedFile() {
        Scene s;
        QVERIFY(s.start());
        // Separate folders show that the directory is remembered along with the name. They are
        // made first because saving an image creates no folders.
        QVERIFY(QDir(s.dir.path()).mkdir("one") && QDir(s.dir.path()).mkdir("two"));
        const QString first = s.save("one/first.png", halves({6, 6}, Qt::red, Qt::red));
        const QString second = s.save("two/second.jpg", halves({6, 6}, Qt::blue, Qt::blue));

        QVERIFY(s.import(names::ImportButton, first));
        QCOMPARE(s.lastRequest().directory, m_pictures); // nothing chosen yet
        QCOMPARE(s.lastRequest().fileName, QString());
        QVERIFY(s.import(names::IconImportButton, second));
        // A request is recorded as the dialog is asked for, before its answer. It therefore
        // carries the file of the import before, not the one just chosen.
        QCOMPARE(s.lastRequest().directory, QFileInfo(first).absolutePath());
        QCOMPARE(s.lastRequest().fileName, QString("first.png"));

        QVERIFY(s.ask(names::ImportButton, [&] { s.prompts.cancelFile(); }));
        QCOMPARE(s.lastRequest().directory, QFileInfo(second).absolutePath());
        QCOMPARE(s.lastRequest().fileName, QString("second.jpg"));
        // The cancelled dialog was offered the second file, and that file stays the remembered
        // one.
        QCOMPARE(s.remembered(), second);
    }

    // Until a file is chosen the dialog opens in the Pictures folder, or at home without one;
    // never in the program's folder.
    void firstDialogOpensInPictures_data() {
        QTest::addColumn<bool>("picturesExist");
        QTest::newRow("Pictures") << true;
        QTest::newRow("no Pictures folder") << false;
    }
    void firstDialogOpensInPictures() {
        QFETCH(bool, picturesExist);
#if defined(Q_OS_WIN)
        if (!picturesExist) {
            QSKIP("the user's own Pictures folder is not removed");
        }
#endif
        if (!picturesExist) {
            // Takes away the test's own folder, which initTestCase() has put in place of the
            // user's.
            QVERIFY(QDir(m_pictures).removeRecursively());
        }
        Scene s;
        QVERIFY(s.start());
        QVERIFY(s.ask(names::IconImportButton, [&] { s.prompts.cancelFile(); }));
        QCOMPARE(s.lastRequest().directory, picturesExist ? m_pictures : QDir::homePath());
        QCOMPARE(s.lastRequest().fileName, QString());
        QCOMPARE(s.lastRequest().title, QString("导入DIY图标"));
        // Puts the folder back for the tests that follow; realDialogImports() expects the dialog
        // to open in it.
        QVERIFY(QDir().mkpath(m_pictures));
    }

    // The real dialog, once: Qt's own here, in Chinese, opening in Pictures; a typed name is
    // imported and remembered.
    void realDialogImports() {
        Scene s;
        QVERIFY(s.start(true));
        const QString path = s.save("real.png", halves({8, 8}, Qt::green, Qt::blue));
        DialogVisit visit;
        QStringList buttons;
        whenDialogShows(&visit, [&](QFileDialog* dialog, QLineEdit* edit) {
            // The texts are collected while the dialog is open, and compared once the click has
            // returned.
            for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
                buttons << b->text();
            }
            // Return only confirms the dialog when the name box has the keyboard. Without it the
            // dialog is cancelled by whenDialogShows(), and the checks on the picture fail.
            if (test::focusForKeys(edit)) {
                edit->setText(path);
                test::pressKey(Qt::Key_Return);
            }
        });
        s.click(names::ImportButton);
        QVERIFY(visit.shown);
        QCOMPARE(visit.objectName, names::FileDialog);
        QCOMPARE(visit.title, QString("打开图片"));
        QVERIFY(visit.modal);
        QCOMPARE(visit.directory, m_pictures);
        QVERIFY2(buttons.contains("打开(&O)") && buttons.contains("取消"),
                 qPrintable(buttons.join(' ')));
        QCOMPARE(s.picture(Layer::Avatar)->sourceSize(), QSize(8, 8));
        // The point lies in the left half at mid height, where the made picture is green.
        QVERIFY(near(s.avatar->grab().toImage().pixelColor(10, 75), Qt::green));
        QCOMPARE(s.remembered(), path);
    }

    void filterOffersPictureNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offeredForPictures");
        QTest::addColumn<bool>("offeredForAll");
        for (const QString& name : kFilterNames) {
            const bool hidden = name.startsWith('.');
            // The expected values come from the two lists: "k.txt" is offered only under all
            // files, while ".gif" is hidden and offered under neither.
            QTest::newRow(qPrintable(name)) << name << kPictureNames.contains(name) << !hidden;
        }
    }

    // Names match the patterns whatever their case; hidden files stay hidden.
    void filterOffersPictureNames() {
        QFETCH(QString, name);
        QFETCH(bool, offeredForPictures);
        QFETCH(bool, offeredForAll);
        // Done here and not in the data function, so that the window and the dialog only open when
        // a row really runs.
        if (!m_listing) {
            m_listing = listFilterFolder();
        }
        QCOMPARE(m_listing->pictures.contains(name), offeredForPictures);
        QCOMPARE(m_listing->all.contains(name), offeredForAll);
    }

    void failedFileKeepsThePicture_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("removeAfterChoosing");
        QTest::addColumn<Failure>("failure");
        const QString avatar = names::ImportButton;
        const QString icon = names::IconImportButton;
        QTest::newRow("empty") << avatar << "empty.jpg" << QByteArray() << false << Failure::Empty;
        QTest::newRow("truncated png") << avatar << "cut.png" << test::fixtureBytes("truncated.png")
                                       << false << Failure::Damaged;
        QTest::newRow("text named .png into the icon")
            << icon << "notes.png" << test::fixtureBytes("notes.txt") << false << Failure::NotShown;
        // The header claims 400 million pixels, about 1.6 GB at four bytes each, so the size has
        // to be refused before room is made for them.
        QTest::newRow("picture bomb") << icon << "bomb.png" << test::makePngHeader({20000, 20000})
                                      << false << Failure::TooLarge;
        QTest::newRow("removed after choosing")
            << avatar << "gone.bmp" << test::fixtureBytes("grid.bmp") << true
            << Failure::Unreadable;
    }

    void failedFileKeepsThePicture() {
        QFETCH(QString, button);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, removeAfterChoosing);
        QFETCH(Failure, failure);
        Scene s;
        QVERIFY(s.start());
        SkinPicture* box = button == names::ImportButton ? s.avatar : s.icon;
        const Layer layer = button == names::ImportButton ? Layer::Avatar : Layer::Icon;
        const PictureRef before = s.picture(layer);
        // Taken besides the reference, to show that what is drawn stays the same as well as what
        // the document holds.
        const QImage shownBefore = box->grab().toImage();
        const QString path = s.write(fileName, bytes);

        QVERIFY(s.ask(button, [&] {
            // The second argument takes the file away after the choice and before it is read, a
            // moment that a file missing from the start would not test.
            s.prompts.chooseFile(path, [&] {
                if (removeAfterChoosing) {
                    QFile::remove(path);
                }
            });
        }));
        // One failure gives one message; a second would mean that it was reported twice.
        QCOMPARE(s.prompts.messages().size(), size_t(1));
        const test::ScriptedPrompts::Message seen = s.prompts.lastMessage();
        QCOMPARE(seen.title, messages::ImportFailedTitle);
        // Empty and unreadable files have messages of their own. The others share one that varies
        // with the decoding status, and NotShown stands for content that is no picture at all.
        const QString expected =
            failure == Failure::Empty ? messages::fileEmpty(path)
            : failure == Failure::Unreadable
                ? messages::fileUnreadable(path)
                : messages::fileNotShown(
                      path, failure == Failure::TooLarge  ? DecodedPicture::Status::TooLarge
                            : failure == Failure::Damaged ? DecodedPicture::Status::Damaged
                                                          : DecodedPicture::Status::NotAPicture);
        QCOMPARE(seen.text, expected);
        QCOMPARE(s.picture(layer), before);
        QCOMPARE(box->grab().toImage(), shownBefore);
    }

    void sameFileInBothBoxes() {
        Scene s;
        QVERIFY(s.start());
        const QString path = s.save("both.png", halves({10, 10}, Qt::magenta, Qt::cyan));
        QVERIFY(s.import(names::ImportButton, path));
        // The second dialog offers the same file.
        QVERIFY(s.import(names::IconImportButton, path));
        QCOMPARE(s.lastRequest().fileName, QString("both.png"));
        QCOMPARE(s.picture(Layer::Avatar)->sourceSize(), QSize(10, 10));
        QCOMPARE(s.picture(Layer::Icon)->sourceSize(), QSize(10, 10));
        QCOMPARE(s.icon->geometry(), QRect(96, 136, 60, 60));
        const QImage shot = s.main->window()->grab().toImage();
        // Read after both imports, so it also shows that the second one left the avatar as it was.
        QVERIFY(near(shot.pixelColor(s.avatar->pos() + QPoint(10, 10)), Qt::magenta));
        // At 50 of 60 across, the point falls on the ninth of ten pixels, well inside the right
        // half.
        QVERIFY(near(shot.pixelColor(s.icon->pos() + QPoint(50, 10)), Qt::cyan));
    }
};

QTEST_MAIN(ImportHandlerTest)
#include "ImportHandlerTest.moc"
