#pragma once

#include "features/WrittenNotice.h"
#include "platform/os/SafeFileWriter.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace pelomir {

class AvatarDocument;
class EditorView;
class Prompts;

// Saves what the window shows in the avatar box, the icon over it included, as a JPEG in the
// run directory (an installed program: the Pictures folder) named after the moment of saving,
// and tells the user where it went or why it could not be saved. Nothing already there is
// replaced.
class SaveHandler {
public:
    SaveHandler(const AvatarDocument& document, const EditorView& view, Prompts& prompts,
                QString runDirectory);

    void save();

    // <dir><separator>Kwent<date-time text>.jpg
    static QString savedFileName(const QString& directory, const QDateTime& moment);

    // Where saves go when the run directory takes nothing; the Pictures
    // folder by default.
    void setFallbackDirectory(const QString& directory) { m_fallback = directory; }
    SafeFileWriter& writer() { return m_writer; }
    QString runDirectory() const { return m_runDirectory; }
    void setRunDirectory(const QString& directory) { m_runDirectory = directory; }
    // Whether the program was installed (isInstalledIn() its run directory): then it saves
    // into the Pictures folder.
    void setInstalled(bool installed) { m_installed = installed; }
    // The moment of saving, to the second; the system clock unless set.
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    QString fallbackDirectory() const;
    WriteOutcome write(const QString& fileName, const QByteArray& jpeg);
    void saveInPictures(const QString& folder, const QByteArray& jpeg, const QDateTime& moment);
    void saveInstead(const QString& fileName, const WriteOutcome& failed, const QByteArray& jpeg,
                     const QDateTime& moment);
    void showSaved(const QString& text, const QString& path);

    const AvatarDocument& m_document;
    const EditorView& m_view;
    Prompts& m_prompts;
    QString m_runDirectory;
    Clock m_clock;
    SafeFileWriter m_writer;
    QString m_fallback;
    bool m_installed;
};

} // namespace pelomir
