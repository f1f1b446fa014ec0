#include "features/AnimationExport.h"

#include "features/AvatarDocument.h"
#include "platform/imaging/GifEncoder.h"
#include "platform/imaging/WebpAnimationWriter.h"

#include <variant>

namespace pelomir {

namespace {

PictureRef ownCopy(const PictureRef& picture) {
    return picture ? std::make_shared<const HeldPicture>(*picture) : nullptr;
}

} // namespace

AnimationExport::AnimationExport(const AvatarDocument& document, int side, bool round,
                                 ExportFormat format)
    : m_box(document.boxSize()), m_iconBase(document.iconBaseSize()),
      m_avatar(ownCopy(document.picture(Layer::Avatar))),
      m_icon(ownCopy(document.picture(Layer::Icon))), m_framing(document.framing()),
      m_iconPlace(document.iconPlace()), m_stickers(document.stickers()), m_side(side),
      m_round(round), m_format(format) {
    for (Sticker& sticker : m_stickers) {
        sticker.picture = ownCopy(sticker.picture);
    }
}

bool AnimationExport::moves(const AvatarDocument& document) {
    const PictureRef& avatar = document.picture(Layer::Avatar);
    return avatar && avatar->animated();
}

int AnimationExport::frames() const {
    return m_avatar ? m_avatar->animation().count() : 0;
}

QByteArray AnimationExport::run(const std::function<void(int, int)>& progress,
                                const std::atomic_bool& cancelled) const {
    if (!m_avatar || !m_avatar->animated()) {
        return {};
    }
    // made here, on the thread that draws it
    AvatarDocument document(m_box, QRect(QPoint(0, 0), m_iconBase));
    document.setPicture(Layer::Avatar, m_avatar);
    document.setPicture(Layer::Icon, m_icon);
    document.setFraming(m_framing);
    document.setIconPlace(m_iconPlace);
    document.setStickers(m_stickers);
    const AnimationFrames& animation = m_avatar->animation();
    const QSize size(m_side, m_side);
    std::variant<GifEncoder, WebpAnimationWriter> writer =
        m_format == ExportFormat::WebP
            ? std::variant<GifEncoder, WebpAnimationWriter>(std::in_place_index<1>, size,
                                                            animation.plays)
            : std::variant<GifEncoder, WebpAnimationWriter>(std::in_place_index<0>, size,
                                                            animation.plays);
    qint64 time = 0; // the stickers move in step with the avatar
    for (int i = 0; i < animation.count(); ++i) {
        if (cancelled) {
            return {};
        }
        document.setShownFrame(i);
        document.setStickerTime(time);
        time += animation.delays[size_t(i)];
        const QImage frame = exportImage(document, m_side, m_round);
        std::visit([&](auto& w) { w.add(frame, animation.delays[size_t(i)]); }, writer);
        progress(i + 1, animation.count());
    }
    return cancelled ? QByteArray() : std::visit([](auto& w) { return w.finish(); }, writer);
}

} // namespace pelomir
