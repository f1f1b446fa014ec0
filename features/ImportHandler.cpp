#include "features/ImportHandler.h"

#include "features/ControlNames.h"
#include "features/Messages.h"
#include "platform/PropertyIds.h"
#include "platform/RunTime.h"
#include "platform/skin/SkinPicture.h"

#include <QFileInfo>

namespace pelomir {

namespace {

// Larger files are refused before reading: no picture the boxes can decode
// safely comes near this.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

void tell(RunTime& runTime, const QString& text) {
    runTime.messageBox(text, mb::IconWarning, messages::ImportFailedTitle);
}

} // namespace

void importPicture(RunTime& runTime, const QString& boxName) {
    if (!runTime.fileDialogOpen(names::FileDialog)) {
        return;
    }
    const QString path = runTime.readProperty(names::FileDialog, prop::DialogFileName).toString();
    loadPictureFile(runTime, boxName, path);
}

bool loadPictureFile(RunTime& runTime, const QString& boxName, const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        tell(runTime, messages::fileIsFolder(path));
        return false;
    }
    // Devices, pipes and sockets are never read: a pipe blocks until someone writes to it,
    // and /dev/zero never ends.
    if (info.exists() && !info.isFile()) {
        tell(runTime, messages::fileNotShown(path, DecodedPicture::Status::NotAPicture));
        return false;
    }
    if (info.size() > kMaxFileBytes) {
        tell(runTime, messages::fileNotShown(path, DecodedPicture::Status::TooLarge));
        return false;
    }
    const QByteArray bytes = RunTime::readFile(path);
    if (bytes.isEmpty()) {
        const bool empty = info.isFile() && info.size() == 0;
        tell(runTime, empty ? messages::fileEmpty(path) : messages::fileUnreadable(path));
        return false;
    }
    auto* box = runTime.control<SkinPicture>(boxName);
    const DecodedPicture::Status status = box->loadPicture(bytes);
    if (status != DecodedPicture::Status::Ok) {
        tell(runTime, messages::fileNotShown(path, status));
        return false;
    }
    return true;
}

} // namespace pelomir
