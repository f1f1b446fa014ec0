/*
 * Turns sticker names, picture files and words into layers of an AvatarDocument without showing a
 * window. empty() takes its measures from the main window's description, and addLayers() then
 * resolves each name, built-in icons first and files second, and appends the texts after the
 * stickers. The new stack is built apart from the document and stored in one step at the end, so a
 * layer that cannot be made leaves the document as it was.
 */
#include "app/CommandDesign.h"

#include "app/CommandText.h"
#include "app/ControlNames.h"
#include "app/GalleryIcons.h"
#include "app/WindowDescription.h"
#include "features/ImportHandler.h"
#include "platform/skin/SkinStyle.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace pelomir {

namespace {

QRect boxOf(const QString& name) {
    for (const ControlDescription& control : mainWindowDescription().controls) {
        if (control.name == name) {
            return control.rect;
        }
    }
    // An unknown name gives an empty rectangle, not an error, so the names must match the window's
    // description.
    return {};
}

std::optional<Sticker> builtInSticker(const AvatarDocument& document, const GalleryIcon& icon) {
    QFile file(icon.resource);
    // A resource that cannot be opened and one that cannot be decoded both end as a null picture.
    const PictureRef picture =
        file.open(QIODevice::ReadOnly) ? holdPicture(file.readAll()).picture : nullptr;
    if (!picture) {
        return std::nullopt;
    }
    const IconPlace place = icon.spot.placeFor(picture->image(), QSizeF(document.boxSize()),
                                               QSizeF(document.iconBaseSize()));
    return Sticker{picture, {place.centre, place.look.limited()}, 1, nullptr, 0};
}

std::optional<Sticker> fileSticker(const AvatarDocument& document, const QString& path,
                                   QString* problem) {
    const PictureRef picture = readPictureFile(path, problem).picture;
    if (!picture) {
        return std::nullopt;
    }
    const IconPlace place = document.newStickerPlace(picture->image().size());
    return Sticker{picture, {place.centre, place.look.limited()}, 1, nullptr, 0};
}

Sticker textSticker(const AvatarDocument& document, const QString& words) {
    StickerText::Choice choice;
    choice.text = words;
    choice.family = skin::programFont(QGuiApplication::font()).family();
    const QSizeF box(document.boxSize());
    // The reverse of a picture sticker: no picture, but a text. Its centre is the middle of the
    // avatar box, so a box of 400 by 400 gives (200, 200).
    return {nullptr,
            {QPointF(box.width() / 2, box.height() / 2), IconLook{}},
            1,
            StickerText::make(choice),
            0};
}

} // namespace

std::unique_ptr<AvatarDocument> CommandDesign::empty() {
    const QRect avatar = boxOf(names::AvatarBox);
    // Moved from window to avatar coordinates: with the avatar at (100, 50), an icon box at (300,
    // 250) becomes one at (200, 200).
    const QRect icon = boxOf(names::IconBox).translated(-avatar.topLeft());
    return std::make_unique<AvatarDocument>(avatar.size(), icon);
}

QString CommandDesign::asciiName(const GalleryIcon& icon) {
    // A file named festive_frame.png gives "festive-frame".
    return QFileInfo(icon.resource).completeBaseName().replace(QLatin1Char('_'), QLatin1Char('-'));
}

const GalleryIcon* CommandDesign::builtIn(const QString& name) {
    for (const GalleryIcon& icon : galleryIcons()) {
        // The label must match exactly, the ASCII name in either case; the first match wins. The
        // pointer is to the list's element, not to a copy.
        if (icon.label == name || asciiName(icon).compare(name, Qt::CaseInsensitive) == 0) {
            return &icon;
        }
    }
    return nullptr;
}

bool CommandDesign::addLayers(AvatarDocument& document, const QStringList& stickers,
                              const QStringList& texts, QString* problem) {
    if (stickers.size() + texts.size() > AvatarDocument::kMaxStickers) {
        *problem = cli::tooManyStickers(AvatarDocument::kMaxStickers);
        return false;
    }
    // Starts from the layers already there, so those of a loaded design stay beneath the new ones.
    StickerStack stack = document.stickers();
    for (const QString& name : stickers) {
        std::optional<Sticker> sticker;
        // A built-in name wins over a file of the same name; a path such as ./festive-frame
        // reaches the file.
        if (const GalleryIcon* icon = builtIn(name)) {
            sticker = builtInSticker(document, *icon);
        } else if (QFileInfo::exists(name)) {
            sticker = fileSticker(document, name, problem);
        } else {
            *problem = cli::unknownSticker(name);
        }
        if (!sticker) {
            return false;
        }
        stack.push_back(*sticker);
    }
    for (const QString& words : texts) {
        if (!words.trimmed().isEmpty()) {
            stack.push_back(textSticker(document, words));
        }
    }
    document.setStickers(stack);
    return true;
}

} // namespace pelomir
