/*
 * Decodes the built-in skin pictures and the icon images on a worker thread that starts on
 * construction, and hands them over once through a future.
 */
#include "app/StartingPictures.h"

#include "app/WindowDescription.h"
#include "platform/imaging/PictureDecoder.h"

namespace pelomir {

namespace {

StartingPictures::Images decodeAll(const QStringList& iconPaths) {
    StartingPictures::Images images;
    images.panel = PictureDecoder::readBuiltIn(asset::SkinPanel);
    // Built in at the size the blur starts from (160 x 90).
    images.photograph = PictureDecoder::readBuiltIn(asset::SkinPhoto);
    images.badge = PictureDecoder::readBuiltIn(asset::Badge);
    for (const QString& path : iconPaths) {
        images.icon.append(PictureDecoder::readBuiltIn(path));
    }
    return images;
}

} // namespace

StartingPictures::StartingPictures(const QStringList& iconPaths)
    : m_pending(std::async(std::launch::async, decodeAll, iconPaths)) {}

// take() leaves the future invalid, so this waits only when the pictures were never taken, as when
// WindowAssembly::load gives up early.
StartingPictures::~StartingPictures() {
    if (m_pending.valid()) {
        m_pending.wait();
    }
}

StartingPictures::Images StartingPictures::take() {
    return m_pending.get();
}

} // namespace pelomir
