#pragma once

#include "features/AvatarLook.h"
#include "features/ExportPicture.h"
#include "features/HeldPicture.h"
#include "features/Sticker.h"

#include <atomic>
#include <functional>

namespace pelomir {

class AvatarDocument;

// An export of every frame of an animated avatar, with the stickers, words and icon over
// each, as an animated GIF or WebP. Made on the window's thread from the document as it is
// then, with pictures of its own (their kept sizes are the screen's, on the window's thread),
// so that run() may draw and encode on a worker while the window goes on.
class AnimationExport {
public:
    AnimationExport(const AvatarDocument& document, int side, bool round, ExportFormat format);

    // Whether the document's avatar moves.
    static bool moves(const AvatarDocument& document);
    int frames() const;

    // The file, each frame drawn and coded in turn; progress(done, frames) after each. Empty
    // once cancelled turns true, or when it cannot be made.
    QByteArray run(const std::function<void(int, int)>& progress,
                   const std::atomic_bool& cancelled) const;

private:
    QSize m_box;
    QSize m_iconBase;
    PictureRef m_avatar;
    PictureRef m_icon;
    Framing m_framing;
    IconPlace m_iconPlace;
    StickerStack m_stickers;
    int m_side;
    bool m_round;
    ExportFormat m_format;
};

} // namespace pelomir
