#include "features/ImportHandler.h"

#include "features/ControlNames.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "platform/BoundedFileReader.h"
#include "platform/PictureSignature.h"
#include "platform/PropertyIds.h"
#include "platform/RunTime.h"
#include "platform/skin/SkinPicture.h"

#include <QFileInfo>

namespace pelomir {

namespace {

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
    // The first bytes must name a picture format before the rest is read.
    using Outcome = BoundedFileReader::Outcome;
    const BoundedFileReader::Result read =
        BoundedFileReader::read(path, kMaxPictureBytes, PictureSignature::kHeadBytes,
                                [](QByteArrayView head) { return isPictureHead(head); });
    switch (read.outcome) {
    case Outcome::Ok:
        break;
    case Outcome::Unreadable:
        tell(runTime, messages::fileUnreadable(path));
        return false;
    case Outcome::Empty:
        tell(runTime, messages::fileEmpty(path));
        return false;
    case Outcome::Refused:
        tell(runTime, messages::fileNotShown(path, DecodedPicture::Status::NotAPicture));
        return false;
    case Outcome::TooLarge:
        tell(runTime, messages::fileNotShown(path, DecodedPicture::Status::TooLarge));
        return false;
    }
    const QByteArray& bytes = read.bytes;
    auto* box = runTime.control<SkinPicture>(boxName);
    const DecodedPicture::Status status = box->loadPicture(bytes);
    if (status != DecodedPicture::Status::Ok) {
        tell(runTime, messages::fileNotShown(path, status));
        return false;
    }
    return true;
}

} // namespace pelomir
