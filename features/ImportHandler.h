#pragma once

#include "features/InputHold.h"

#include <QObject>
#include <QString>
#include <memory>

namespace pelomir {

class RunTime;
struct ImportJob;
struct ImportResult;
struct PictureSource;

// Takes a picture into a picture box from a file or from picture data. Reading and decoding
// run on a worker thread while the window paints and holds back its input (InputHold); the
// result comes back to the GUI thread, which shows it or a message that says why not. The box
// keeps its picture on any failure. One import at a time: another is refused while busy.
//
// A decode cannot be stopped midway, so the worker is never waited for: a handler that goes
// (the program's end) leaves it to finish on its own and its result is dropped.
class ImportHandler : public QObject {
    Q_OBJECT
public:
    explicit ImportHandler(RunTime& runTime);
    ~ImportHandler() override;

    // Asks for a picture file with the window's file dialog, then as loadFile(). False when
    // the dialog was cancelled or an import is under way.
    bool importPicture(const QString& box);
    // Only a file whose first bytes name a picture format is read on, and never past
    // kMaxPictureBytes. False, with nothing started, while an import is under way.
    bool loadFile(const QString& box, const QString& path);
    // A dropped or pasted picture: a file as loadFile(), data decoded as it is. False when
    // the source holds nothing to take or an import is under way.
    bool take(const QString& box, const PictureSource& source);

    bool busy() const { return m_hold.active(); }
    // Workers still reading or decoding, whether or not their result is still wanted.
    static int workersRunning();

Q_SIGNALS:
    // An import ended: taken is true when the box shows the new picture.
    void finished(bool taken);

private:
    struct Courier;
    void start(const QString& box, ImportJob job);
    void finish(const ImportResult& result);

    RunTime& m_runTime;
    InputHold m_hold;
    std::shared_ptr<Courier> m_courier;
    QString m_box;
    QString m_path; // empty for picture data
};

} // namespace pelomir
