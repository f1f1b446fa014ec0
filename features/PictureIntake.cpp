/*
 * Recognises pictures by their leading bytes alone, so that a file can be turned down without
 * being decoded or read whole.
 */
#include "features/PictureIntake.h"

#include "platform/imaging/PictureSignature.h"
#include "platform/os/BoundedFileReader.h"

#include <QFileInfo>

namespace pelomir {

bool isPictureHead(QByteArrayView head) {
    return PictureSignature::of(head) != PictureFormat::None;
}

bool isPictureFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return false; // a pipe would block the open
    }
    // Stays false unless the callback runs, so a file that yields no head counts as no picture.
    bool named = false;
    BoundedFileReader::read(path, PictureSignature::kHeadBytes, PictureSignature::kHeadBytes,
                            [&named](QByteArrayView head) {
                                named = isPictureHead(head);
                                return false; // the head is all it takes
                            });
    return named;
}

} // namespace pelomir
