#pragma once

#include "features/DesignFile.h"
#include "features/WrittenNotice.h"
#include "platform/os/SafeFileWriter.h"
#include "platform/ui/Prompts.h"

#include <QObject>
#include <memory>
#include <optional>

namespace pelomir {

class EditController;
class ResultCourier;

// 保存作品 and 打开作品: writes the document as a design file (.pelomir), through the save
// dialog, which asks before replacing, and the no-replace writer; reads one, from the open
// dialog or a path given, and puts it in the document's place as one step. The file is made
// and written, or read and decoded, on a worker while the window goes on; a file that cannot
// be read whole or is refused leaves the document as it was, and the user hears why.
// Reads the design file at path into document on this (the GUI) thread, as one change;
// the problem's words when it is refused, the document then as it was.
QString readDesignInto(const QString& path, AvatarDocument& document);

class DesignHandler : public QObject {
    Q_OBJECT
public:
    DesignHandler(AvatarDocument& document, EditController& editor, Prompts& prompts);
    ~DesignHandler() override;

    void saveDesign();
    void openDesign();
    // Opens the design at path (the command line, the file manager).
    void openPath(const QString& path);
    // Drops the design being read; the document stays as it is.
    void cancel();
    bool busy() const { return m_reading || m_writing; }

    FileRequest saveRequest() const;
    FileRequest openRequest() const;
    // Where the first dialog opens; the Pictures folder unless set.
    void setPicturesFolder(const QString& folder) { m_picturesFolder = folder; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    SafeFileWriter& writer() { return m_writer; }

Q_SIGNALS:
    // Reading a design began or ended.
    void busyChanged(bool busy);
    // A design is in place (opened), or a save ended.
    void opened();
    void saved(bool written);

private:
    struct Target {
        QString path;
        std::optional<fs::FileIdentity> asked; // the file the dialog asked about replacing
    };
    static Target targetOf(const QString& chosen);
    void written(const Target& target, const WriteOutcome& outcome);
    void arrived(const QString& path, int reading, const DesignFile::Read& read,
                 const QString& readProblem);
    void endReading();
    QString folder() const;

    AvatarDocument& m_document;
    EditController& m_editor;
    Prompts& m_prompts;
    SafeFileWriter m_writer;
    Clock m_clock;
    QString m_lastFolder;
    QString m_picturesFolder;
    std::shared_ptr<ResultCourier> m_courier;
    bool m_reading = false;
    bool m_writing = false;
    int m_readCount = 0; // which read is wanted; an older one's result is dropped
};

} // namespace pelomir
