#pragma once

#include "features/ExportPicture.h"
#include "features/WrittenNotice.h"
#include "platform/os/SafeFileWriter.h"
#include "platform/ui/Prompts.h"

#include <QDateTime>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

namespace pelomir {

class AvatarDocument;
class DownloadHandler;
class ResultCourier;

// Exports the avatar in high definition: asks for the size and shape (with a preview, and a
// warning when a source has too few pixels for the size), then for the file, until its name
// has an ending it can write, and writes a PNG or a JPEG (by that ending) drawn from the
// pictures' own pixels, not from the screen. A downloaded avatar is fetched again at 640
// pixels for it, through the download, so that it shows busy and Esc cancels; if that fails,
// the user may export from the small picture, and if it comes smaller, is asked. Only the file
// the save dialog asked about is replaced, while it is unchanged; the user hears where the
// picture went or why it did not. The picture is drawn on the window's thread; its encode and
// write run on a worker while the window goes on. An animated avatar written as a GIF or a
// WebP keeps every frame: drawn and coded on the worker, with progress told frame by frame,
// and cancelled before anything is written.
class ExportHandler : public QObject {
    Q_OBJECT
public:
    ExportHandler(const AvatarDocument& document, Prompts& prompts, DownloadHandler& download);
    ~ExportHandler() override;

    void exportAvatar();
    // Waiting for a downloaded avatar's large picture.
    bool busy() const { return m_busy; }
    // Encoding and writing the file, on a worker; the message comes when it is done.
    bool writing() const { return m_writing; }
    // Stops an animation's export under way: nothing is written, and cancelled() follows.
    void cancelWriting();

    // What the export dialog and the save dialog after it are asked for.
    ExportRequest optionsRequest() const;
    FileRequest fileRequest(const ExportChoice& choice) const;

    // Kwent<date-time text>.png
    static QString exportFileName(const QDateTime& moment);

    // Where the first export's save dialog opens; the Pictures folder unless set.
    void setPicturesFolder(const QString& folder) { m_picturesFolder = folder; }
    // The moment in the file name offered; the system clock unless set.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    SafeFileWriter& writer() { return m_writer; }

    // Why an export of side from document will not be sharp, and which side would be; empty
    // when it will be. largeAvatar: the size the avatar picture will have by then.
    static QString warningAt(const AvatarDocument& document, int side, QSize largeAvatar = QSize());

Q_SIGNALS:
    // The export ended: written, or not (cancelled, failed).
    void finished(bool written);
    // The user cancelled the large picture's download (Esc), or an animation's writing.
    void cancelled();
    // Frames of an animation drawn and coded so far, of frames.
    void progressed(int done, int frames);

private:
    struct Target {
        QString path;
        ExportFormat format = ExportFormat::Png;
        // The file the save dialog asked about replacing, as it was then; it alone is
        // replaced, and only while it is unchanged.
        std::optional<fs::FileIdentity> asked;
    };

    // The save dialog until it gives a name with a known ending, or is cancelled.
    std::optional<Target> askTarget(const ExportChoice& choice);
    static std::optional<Target> targetOf(const QString& chosen);
    // The size a downloaded avatar's large picture is expected to have; none for another.
    QSize largeAvatarSize() const;
    // After the large picture came: whether to go on when it is smaller than expected.
    bool goOnWith(const AvatarDocument& document, const ExportChoice& choice);
    void fetchLarge(const QString& number, std::shared_ptr<AvatarDocument> copy,
                    const ExportChoice& choice, const Target& target);
    void write(const AvatarDocument& document, const ExportChoice& choice, const Target& target);
    void writeAnimation(const AvatarDocument& document, const ExportChoice& choice,
                        const Target& target);
    void written(const Target& target, const WriteOutcome& outcome);
    void end(bool written);

    const AvatarDocument& m_document;
    Prompts& m_prompts;
    DownloadHandler& m_download;
    SafeFileWriter m_writer;
    Clock m_clock;
    ExportChoice m_lastChoice;
    QString m_lastFolder;
    QString m_picturesFolder;
    std::shared_ptr<ResultCourier> m_courier;
    std::shared_ptr<std::atomic_bool> m_cancel;
    bool m_busy = false;
    bool m_writing = false;
};

} // namespace pelomir
