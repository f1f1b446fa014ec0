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

QString readFailure(const QString& path, BoundedFileReader::Outcome outcome) {
    using Outcome = BoundedFileReader::Outcome;
    switch (outcome) {
    case Outcome::Ok:
    case Outcome::Unreadable:
        break;
    case Outcome::Empty:
        return messages::fileEmpty(path);
    case Outcome::Refused:
        return messages::fileNotShown(path, DecodedPicture::Status::NotAPicture);
    case Outcome::TooLarge:
        return messages::fileNotShown(path, DecodedPicture::Status::TooLarge);
    }
    return messages::fileUnreadable(path);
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
    const BoundedFileReader::Result read =
        BoundedFileReader::read(path, kMaxPictureBytes, PictureSignature::kHeadBytes,
                                [](QByteArrayView head) { return isPictureHead(head); });
    if (read.outcome != BoundedFileReader::Outcome::Ok) {
        tell(runTime, readFailure(path, read.outcome));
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
