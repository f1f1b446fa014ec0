#include "features/PictureIntake.h"

#include "features/ControlNames.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "features/PictureSource.h"
#include "platform/RunTime.h"
#include "platform/skin/SkinPicture.h"

namespace pelomir {

QString pictureBoxFor(const SkinControl* front) {
    return front && front->name() == names::IconBox ? names::IconBox : names::AvatarBox;
}

bool takePicture(RunTime& runTime, const QString& boxName, const PictureSource& source) {
    switch (source.kind) {
    case PictureSource::Kind::None:
        return false;
    case PictureSource::Kind::File:
        return loadPictureFile(runTime, boxName, source.path);
    case PictureSource::Kind::Data:
        break;
    }
    auto* box = runTime.control<SkinPicture>(boxName);
    const DecodedPicture::Status status = box->loadPicture(source.bytes);
    if (status != DecodedPicture::Status::Ok) {
        runTime.messageBox(messages::dataNotShown(status), mb::IconWarning,
                           messages::ImportFailedTitle);
        return false;
    }
    return true;
}

} // namespace pelomir
