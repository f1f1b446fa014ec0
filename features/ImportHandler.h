#pragma once

#include "features/AvatarDocument.h"

#include <QObject>
#include <QString>
#include <memory>

namespace pelomir {

class Prompts;
struct FileRequest;
struct ImportJob;
struct ImportResult;
struct PictureSource;

// Takes a picture for a layer from a file or from picture data. Reading and decoding run on a
// worker thread while the window paints and holds back its input (busyChanged); the result
// comes back to the GUI thread as imported(), or as a message that says why not. The
// document is never touched here: on any failure or cancel the user's pictures stay as they
// were. One import at a time: another is refused while busy.
//
// A decode cannot be stopped midway, so the worker is never waited for: a cancel, or a handler
// that goes (the program's end), leaves it to finish on its own and its result is dropped.
class ImportHandler : public QObject {
    Q_OBJECT
public:
    explicit ImportHandler(Prompts& prompts);
    ~ImportHandler() override;

    // Asks for a picture file with the open-file dialog, then as loadFile(). False when the
    // dialog was cancelled or an import is under way.
    bool importPicture(Layer layer);
    // Only a file whose first bytes name a picture format is read on, and never past
    // byteLimit(). False, with nothing started, while an import is under way.
    bool loadFile(Layer layer, const QString& path);
    // A dropped or pasted picture: a file as loadFile() (of a list's files, the first whose
    // first bytes name a picture, looked at on the worker), data decoded as it is. False when
    // the source holds nothing to take or an import is under way.
    bool take(Layer layer, const PictureSource& source);

    // Ends the import under way at once (cancelled(), then finished(false)); its result, when
    // it comes, is dropped.
    void cancel();
    bool busy() const { return m_busy; }
    // The file of the import under way, or of the last one once it has ended (of a list's
    // files, the one taken); empty for picture data.
    QString path() const { return m_path; }
    // The most a file or a pasted or dropped picture may hold: kMaxPictureBytes, less in tests.
    qint64 byteLimit() const { return m_byteLimit; }
    void setByteLimit(qint64 bytes) { m_byteLimit = bytes; }
    // The open-file dialog's request for layer: in the folder of the file chosen last.
    FileRequest fileRequest(Layer layer = Layer::Avatar) const;
    // Workers still reading or decoding, whether or not their result is still wanted.
    static int workersRunning();

Q_SIGNALS:
    void busyChanged(bool busy);
    void imported(Layer layer, PictureRef picture);
    // An import ended: taken is true when it gave a picture.
    void finished(bool taken);
    void cancelled();

private:
    struct Courier;
    void start(Layer layer, ImportJob job);
    void finish(unsigned generation, const ImportResult& result);
    void setBusy(bool busy);

    Prompts& m_prompts;
    std::shared_ptr<Courier> m_courier;
    bool m_busy = false;
    unsigned m_generation = 0; // of the import under way; a late result of another is dropped
    qint64 m_byteLimit;
    Layer m_layer = Layer::Avatar;
    QString m_path;     // empty for picture data
    QString m_lastFile; // the file the dialog confirmed last
};

// A picture file read and decoded as the import reads one, on the calling thread: the picture,
// or in problem why there is none, for the user.
HeldDecode readPictureFile(const QString& path, QString* problem);

} // namespace pelomir
