#include "features/PictureIntake.h"

#include "features/ControlNames.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "features/PictureSource.h"
#include "platform/BoundedFileReader.h"
#include "platform/PictureSignature.h"
#include "platform/RunTime.h"
#include "platform/skin/SkinPicture.h"

#include <QFileInfo>

namespace pelomir {

bool isPictureHead(QByteArrayView head) {
    return PictureSignature::of(head) != PictureFormat::None;
}

bool isPictureFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return false; // a pipe would block the open
    }
    bool named = false;
    BoundedFileReader::read(path, PictureSignature::kHeadBytes, PictureSignature::kHeadBytes,
                            [&named](QByteArrayView head) {
                                named = isPictureHead(head);
                                return false; // the head is all it takes
                            });
    return named;
}

QString pictureBoxFor(const SkinControl* front) {
    return front && front->name() == names::IconBox ? names::IconBox : names::AvatarBox;
}

bool takePicture(RunTime& runTime, const QString& boxName, const PictureSource& source) {
    switch (source.kind) {
    case PictureSource::Kind::None:
    case PictureSource::Kind::NoAnswer:
        return false;
    case PictureSource::Kind::File:
        return loadPictureFile(runTime, boxName, source.path);
    case PictureSource::Kind::Data:
        break;
    }
    // Data that names no picture format is no picture, however large.
    auto* box = runTime.control<SkinPicture>(boxName);
    DecodedPicture::Status status = DecodedPicture::Status::NotAPicture;
    if (isPictureHead(source.bytes)) {
        const bool tooLarge = source.cutOff || source.bytes.size() > kMaxPictureBytes;
        status = tooLarge ? DecodedPicture::Status::TooLarge : box->loadPicture(source.bytes);
    }
    if (status != DecodedPicture::Status::Ok) {
        runTime.messageBox(messages::dataNotShown(status), mb::IconWarning,
                           messages::ImportFailedTitle);
        return false;
    }
    return true;
}

} // namespace pelomir
