/*
 * Takes the icon, stickers and placement out of a document once, then builds a fresh document from
 * them for each avatar and encodes its export. The constructor gives the pictures holders of their
 * own, withAvatar() puts them together with a new avatar, and render() goes through withAvatar(),
 * so calls share only members that they read.
 */
#include "features/BatchDesign.h"

#include <algorithm>
#include <iterator>

namespace pelomir {

namespace {

// The same pixels without the sizes the screen keeps with them.
PictureRef ownCopy(const PictureRef& picture) {
    if (!picture) {
        return nullptr;
    }
    DecodedPicture decoded;
    decoded.status = DecodedPicture::Status::Ok;
    decoded.image = picture->image();
    decoded.sourceSize = picture->sourceSize();
    decoded.frameCount = picture->frameCount();
    return std::make_shared<const HeldPicture>(std::move(decoded), picture->avatarNumber());
}

} // namespace

bool BatchOutput::sideOffered(int side) {
    return std::find(std::begin(kSides), std::end(kSides), side) != std::end(kSides);
}

QString BatchOutput::suffix() const {
    return format == ExportFormat::Png ? QStringLiteral("png") : QStringLiteral("jpg");
}

BatchDesign::BatchDesign(const AvatarDocument& document)
    : m_box(document.boxSize()), m_iconBase(document.iconBaseSize()), m_framing(document.framing()),
      m_iconPlace(document.iconPlace()), m_icon(ownCopy(document.picture(Layer::Icon))),
      m_stickers(document.stickers()) {
    for (Sticker& sticker : m_stickers) {
        // A sticker without a picture keeps its null, as ownCopy() passes null through.
        sticker.picture = ownCopy(sticker.picture);
    }
}

std::unique_ptr<AvatarDocument> BatchDesign::withAvatar(PictureRef avatar) const {
    auto document = std::make_unique<AvatarDocument>(m_box, QRect(QPoint(0, 0), m_iconBase));
    // Both pictures go in before the framing and the icon's place, which the document keeps only
    // as far as the pictures allow.
    document->setPicture(Layer::Avatar, std::move(avatar));
    document->setPicture(Layer::Icon, m_icon);
    document->setFraming(m_framing);
    document->setIconPlace(m_iconPlace);
    document->setStickers(m_stickers);
    return document;
}

QByteArray BatchDesign::render(PictureRef avatar, const BatchOutput& output) const {
    const std::unique_ptr<AvatarDocument> document = withAvatar(std::move(avatar));
    return encodeExport(exportImage(*document, output.side, output.round), output.format);
}

} // namespace pelomir
