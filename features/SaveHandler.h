#pragma once

#include "platform/os/SafeFileWriter.h"

#include <QDateTime>
#include <QString>

namespace pelomir {

class RunTime;

// Saves what the window shows in the avatar box, the icon over it included,
// as a JPEG named after the moment of saving, and tells the user where it
// went or why it could not be saved. Nothing already there is replaced.
class SaveHandler {
public:
    explicit SaveHandler(RunTime& runTime);

    void save();

    // <dir><separator>Kwent<date-time text>.jpg
    static QString savedFileName(const QString& directory, const QDateTime& moment);

    // Where saves go when the run directory takes nothing; the Pictures
    // folder by default.
    void setFallbackDirectory(const QString& directory) { m_fallback = directory; }
    SafeFileWriter& writer() { return m_writer; }

private:
    QString fallbackDirectory() const;
    void saveInstead(const QString& fileName, const WriteOutcome& failed, const QByteArray& jpeg,
                     const QDateTime& moment);
    void showSaved(const QString& text, const QString& path);

    RunTime& m_runTime;
    SafeFileWriter m_writer;
    QString m_fallback;
};

} // namespace pelomir
