/*
 * Finds which parts of an export would be drawn from too few pixels. For the avatar, the icon and
 * the picture stickers it works out the export side at which source pixels and drawn pixels match,
 * and enlargedAt() keeps those that the wanted side passes by more than the slack.
 * sharpestOffered() runs the same check over the sides on offer, so the warning and the suggestion
 * follow one rule.
 */
#include "features/ExportSharpness.h"

#include "platform/ui/Prompts.h"

#include <algorithm>
#include <cmath>

namespace pelomir {

namespace {

// Up to this much enlargement nobody sees a difference.
constexpr double kSlack = 1.1;

// The export side at which a thing drawn over `over` (box units) from `pixels` meets them
// one to one.
int oneToOne(QSize pixels, QSizeF over, QSize box) {
    // The scarcer direction decides. A 400 × 300 picture over 200 × 200 in a 320 box has 2 and 1.5
    // pixels per unit, so it is sharp up to 320 × 1.5 = 480. Rounding down keeps the result on the
    // sharp side, and the tiny minimum avoids a division by zero.
    const double longest = std::max(box.width(), box.height());
    const double fit = std::min(pixels.width() / std::max(over.width(), 1e-9),
                                pixels.height() / std::max(over.height(), 1e-9));
    return int(std::floor(longest * fit));
}

QSize drawnAt(QSizeF over, int side, QSize box) {
    // The same scale as the export's: 200 × 200 in a 320 box at side 640 is drawn at 400 × 400.
    const double scale = double(side) / std::max(box.width(), box.height());
    return (over * scale).toSize();
}

std::optional<Enlarged> avatarAt(const AvatarDocument& document, int side, QSize large) {
    const PictureRef& picture = document.picture(Layer::Avatar);
    if (!picture) {
        return std::nullopt;
    }
    // The framing is applied to the expected size when there is one. A 640 × 640 picture framed to
    // 320 × 320 of it has only those 320 pixels to fill the box, so the cut is measured, not the
    // whole picture.
    const QSize held = large.isValid() ? large : picture->image().size();
    const QRect cut = document.framing().sourceIn(held);
    const QSizeF box(document.boxSize());
    Enlarged e{Layer::Avatar, cut.size(), cut.size() != held,
               drawnAt(box, side, document.boxSize()),
               oneToOne(cut.size(), box, document.boxSize())};
    return e;
}

std::optional<Enlarged> iconAt(const AvatarDocument& document, int side) {
    const PictureRef& picture = document.picture(Layer::Icon);
    if (!picture || !document.iconRect().intersects(QRect(QPoint(0, 0), document.boxSize()))) {
        return std::nullopt;
    }
    const QSizeF frame = document.iconFrame().size();
    Enlarged e{Layer::Icon, picture->image().size(), false,
               drawnAt(frame, side, document.boxSize()),
               oneToOne(picture->image().size(), frame, document.boxSize())};
    return e;
}

// The sticker pictures enlarged by more than the slack, as one entry for the most enlarged.
std::optional<Enlarged> stickersAt(const AvatarDocument& document, int side) {
    std::optional<Enlarged> worst;
    int count = 0;
    for (const Sticker& s : document.stickers()) {
        if (s.hidden || s.text || !s.picture || s.picture->image().isNull()) {
            continue;
        }
        const QSize pixels = s.picture->image().size();
        const QSizeF frame = document.stickerFrame(s).size();
        const int sharp = oneToOne(pixels, frame, document.boxSize());
        // A sticker sharp up to 300 passes at 320, within the slack, and counts at 640.
        if (side <= sharp * kSlack) {
            continue;
        }
        ++count;
        // The lowest sharp side is the most enlarged sticker; on a tie the first one stays.
        if (!worst || sharp < worst->sharpSide) {
            worst = Enlarged{Layer::Icon, pixels, false, drawnAt(frame, side, document.boxSize()),
                             sharp};
        }
    }
    if (worst) {
        // Filled in after the loop, because a worse sticker replaces the whole entry. A count
        // above 0 also marks the entry as the stickers', since its layer says Icon.
        worst->stickers = count;
    }
    return worst;
}

} // namespace

std::vector<Enlarged> enlargedAt(const AvatarDocument& document, int side, QSize largeAvatar) {
    std::vector<Enlarged> all;
    for (const std::optional<Enlarged>& e :
         {avatarAt(document, side, largeAvatar), iconAt(document, side)}) {
        // avatarAt() and iconAt() give an entry even for a sharp layer, so the slack is applied
        // here; stickersAt() has already applied it.
        if (e && side > e->sharpSide * kSlack) {
            all.push_back(*e);
        }
    }
    if (const std::optional<Enlarged> e = stickersAt(document, side)) {
        all.push_back(*e);
    }
    return all;
}

int sharpestOffered(const AvatarDocument& document, QSize largeAvatar) {
    int best = 0;
    for (const int side : ExportChoice::kSides) {
        if (enlargedAt(document, side, largeAvatar).empty()) {
            // The last side that passes wins, so kSides has to rise for this to be the largest.
            best = side;
        }
    }
    return best;
}

} // namespace pelomir
