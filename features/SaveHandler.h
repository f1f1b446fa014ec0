#pragma once

#include "features/WrittenNotice.h"
#include "platform/os/SafeFileWriter.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace pelomir {

class AvatarDocument;
class EditorView;
class Prompts;
class ResultCourier;
struct SaveJob;
struct SaveShown;

// Saves what the window shows in the avatar box, the icon over it included, as a JPEG in the
// run directory (an installed program: the Pictures folder) named after the moment of saving, and
// tells the user where it went or why it could not be saved. Nothing already there is replaced. The
// picture is taken at once; its encode and write run on a worker (busyChanged) while the window
// goes on, and the message comes when the file is in place or has failed.
class SaveHandler : public QObject {
    Q_OBJECT
public:
    SaveHandler(const AvatarDocument& document, const EditorView& view, Prompts& prompts,
                QString runDirectory);
    ~SaveHandler() override;

    // False, and nothing taken, while a save is under way.
    bool save();
    bool busy() const { return m_busy; }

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

Q_SIGNALS:
    void busyChanged(bool busy);
    // A save ended, its message shown.
    void finished();

private:
    void finish(const SaveShown& shown);
    void setBusy(bool busy);

    const AvatarDocument& m_document;
    const EditorView& m_view;
    Prompts& m_prompts;
    QString m_runDirectory;
    Clock m_clock;
    SafeFileWriter m_writer;
    QString m_fallback;
    bool m_installed;
    std::shared_ptr<ResultCourier> m_courier;
    bool m_busy = false;
};

} // namespace pelomir
