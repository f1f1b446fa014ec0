#pragma once

#include "features/AvatarDocument.h"
#include "features/ExportPicture.h"

#include <QByteArray>
#include <memory>

namespace pelomir {

// What a batch writes for each number: the side in pixels (kSaveSide, as the save writes the
// box, or one of the export's), round or square, PNG or JPEG.
struct BatchOutput {
    static constexpr int kSaveSide = 150;
    static constexpr int kSides[] = {kSaveSide, 640, 1024, 2048};

    int side = 640;
    bool round = false;
    ExportFormat format = ExportFormat::Png;

    static bool sideOffered(int side);
    // "png" or "jpg".
    QString suffix() const;
};

// A design taken from a document, to put under many avatars at once, on workers: the framing
// (in fractions of the picture, so it frames any avatar alike), the icon and every sticker in
// its place. Its pictures are its own copies, so that workers drawing them never meet the
// window's screen-sized copies; it never changes once made.
class BatchDesign {
public:
    explicit BatchDesign(const AvatarDocument& document);

    // A document of the design with avatar as its picture.
    std::unique_ptr<AvatarDocument> withAvatar(PictureRef avatar) const;
    // The file's bytes for that avatar under the design; empty when they cannot be made.
    QByteArray render(PictureRef avatar, const BatchOutput& output) const;

private:
    QSize m_box;
    QSize m_iconBase;
    Framing m_framing;
    IconPlace m_iconPlace;
    PictureRef m_icon;
    StickerStack m_stickers;
};

} // namespace pelomir
