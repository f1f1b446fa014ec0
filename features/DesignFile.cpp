/*
 * Writes a design as a zip of design.json and its picture files, and reads one back with every
 * part checked. write() stores each picture once and lets the layers and stickers name it by
 * index. read() goes through size, archive, head, pictures, layers and stickers in that order and
 * stops at the first problem, since the later steps index into the pictures read before. Text
 * stickers are stored as choices, and Read::made() turns them into drawn text after reading.
 */
#include "features/DesignFile.h"

#include "features/DesignJson.h"
#include "platform/archive/ZipArchive.h"
#include "platform/imaging/PictureSignature.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <map>

namespace pelomir {

namespace {

const QString kDescription = QStringLiteral("design.json");
const QString kFormat = QStringLiteral("pelomir-design");
// One for the avatar, one for the icon and one for each sticker at most.
constexpr int kMaxPictures = 2 + AvatarDocument::kMaxStickers;
// 4 MiB, 4194304 bytes; a longer description is not parsed at all.
constexpr qsizetype kMaxDescriptionBytes = 4 * 1024 * 1024;

// Names the entry by what the bytes are. Each ending returned here must also be in the pattern of
// pictureEntryName(), or read() would refuse a file that write() made. Unrecognised bytes get
// "png".
QString endingOf(const QByteArray& bytes) {
    switch (PictureSignature::of(bytes)) {
    case PictureFormat::Bmp:
        return QStringLiteral("bmp");
    case PictureFormat::Gif:
        return QStringLiteral("gif");
    case PictureFormat::Jpeg:
        return QStringLiteral("jpg");
    case PictureFormat::Ico:
    case PictureFormat::Cur:
        return QStringLiteral("ico");
    case PictureFormat::Tiff:
        return QStringLiteral("tif");
    case PictureFormat::WebP:
        return QStringLiteral("webp");
    case PictureFormat::Heif:
        return QStringLiteral("heic");
    case PictureFormat::Avif:
        return QStringLiteral("avif");
    case PictureFormat::Jxl:
        return QStringLiteral("jxl");
    case PictureFormat::Png:
    case PictureFormat::None:
        break;
    }
    return QStringLiteral("png");
}

// Numbers run from 1 to 99 without a leading zero: picture-7.png passes, picture-07.png and
// picture-100.png do not. Since the pattern has no room for a slash, an entry with a folder in its
// name is refused.
bool pictureEntryName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^picture-[1-9][0-9]?\\.(png|jpg|gif|bmp|tif|ico|webp|heic|avif|jxl)$"));
    return pattern.match(name).hasMatch();
}

// The bytes a picture came from; one made in memory, or from a file too large to keep, as PNG.
QByteArray bytesOf(const HeldPicture& picture) {
    if (!picture.fileBytes().isEmpty()) {
        return picture.fileBytes();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed encoding gives empty bytes, which write() takes as the sign to give up.
    return writer.write(picture.image().convertToFormat(QImage::Format_ARGB32)) ? png
                                                                                : QByteArray();
}

// A picture that is not in the list, or a null one, becomes JSON null, which pictureAt() reads
// back as no picture.
QJsonValue indexOf(const std::vector<PictureRef>& pictures, const PictureRef& picture) {
    const auto at = std::find(pictures.begin(), pictures.end(), picture);
    return at == pictures.end() ? QJsonValue() : QJsonValue(int(at - pictures.begin()));
}

// A sticker with text stores the choice that its picture can be made from again, and no index; any
// other stores its index in pictures. readStickers() tells the two apart by the "text" key.
QJsonArray stickersJson(const StickerStack& stickers, const std::vector<PictureRef>& pictures) {
    QJsonArray all;
    for (const Sticker& sticker : stickers) {
        QJsonObject s = designjson::toJson(sticker);
        if (sticker.text) {
            s.insert("text", designjson::toJson(sticker.text->choice()));
        } else {
            s.insert("picture", indexOf(pictures, sticker.picture));
        }
        all.append(s);
    }
    return all;
}

} // namespace

QByteArray DesignFile::write(const DesignContent& content, QSize boxSize) {
    const std::vector<PictureRef> pictures = content.pictures();
    // The first slot is held for the description, which can only be filled in once the pictures
    // have their names.
    std::vector<ZipEntry> entries(1);
    QJsonArray described;
    for (const PictureRef& picture : pictures) {
        const QByteArray bytes = bytesOf(*picture);
        // One picture without bytes fails the whole file, as a design with a hole in it could not
        // be read back as it was.
        if (bytes.isEmpty()) {
            return {};
        }
        // Counting the held slot, entries.size() is 1 for the first picture and 2 for the second,
        // so the names start at picture-1 while the indexes in the JSON start at 0.
        const QString name =
            QStringLiteral("picture-%1.%2").arg(entries.size()).arg(endingOf(bytes));
        QJsonObject p{{"entry", name},
                      {"width", picture->image().width()},
                      {"height", picture->image().height()}};
        if (!picture->avatarNumber().isEmpty()) {
            p.insert("number", picture->avatarNumber());
        }
        described.append(p);
        entries.push_back({name, bytes});
    }
    QJsonObject avatar{{"picture", indexOf(pictures, content.avatar)},
                       {"framing", designjson::toJson(content.framing)}};
    QJsonObject icon{{"picture", indexOf(pictures, content.icon)},
                     {"place", designjson::toJson(content.iconPlace)},
                     {"home", designjson::toJson(content.iconHome)}};
    const QJsonObject description{
        {"format", kFormat},
        {"version", kVersion},
        {"box", QJsonObject{{"width", boxSize.width()}, {"height", boxSize.height()}}},
        {"pictures", described},
        {"avatar", avatar},
        {"icon", icon},
        {"stickers", stickersJson(content.stickers, pictures)}};
    entries[0] = {kDescription, QJsonDocument(description).toJson(QJsonDocument::Indented)};
    return ZipWriter::write(entries);
}

namespace {

using Problem = DesignFile::Problem;

// The description's pictures, decoded from their entries and each as described.
Problem readPictures(const QJsonValue& list, std::map<QString, QByteArray>& entries,
                     std::vector<PictureRef>& pictures) {
    // The count is checked before anything is decoded.
    if (!list.isArray() || list.toArray().size() > kMaxPictures) {
        return Problem::Damaged;
    }
    // A first digit from 1 to 9 and 4 to 11 more make 5 to 12 digits. The number may be absent,
    // but if the key is there it must match.
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{4,11}$"));
    qint64 held = 0;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject p = v.toObject();
        const QString name = p.value("entry").toString();
        const QJsonValue n = p.value("number");
        if (!v.isObject() || !(n.isUndefined() || number.match(n.toString()).hasMatch())) {
            return Problem::Damaged;
        }
        const auto entry = entries.find(name);
        if (entry == entries.end()) {
            return Problem::Mismatch; // missing, or named twice
        }
        const HeldDecode decoded = holdPicture(entry->second, n.toString());
        // The entry is erased once used, so a second description naming it finds nothing, and
        // whatever is left at the end was never described.
        entries.erase(entry);
        // A missing or non-numeric side becomes -1, which no decoded image has, so it ends as a
        // Mismatch.
        const QSize described(p.value("width").toInt(-1), p.value("height").toInt(-1));
        if (!decoded.ok() || decoded.picture->image().size() != described) {
            return Problem::Mismatch;
        }
        // Adds up the decoded pictures, since a small file can unpack to a large image. The check
        // follows each one, so reading stops at the first that goes over the limit.
        held += decoded.picture->heldBytes();
        if (held > DesignFile::kMaxHeldBytes) {
            return Problem::TooLarge;
        }
        pictures.push_back(decoded.picture);
    }
    return entries.empty() ? Problem::None : Problem::Mismatch; // nothing undescribed
}

// A picture by its index in the description; absent is none, anything else must be one.
bool pictureAt(const QJsonValue& index, const std::vector<PictureRef>& pictures, PictureRef& to) {
    if (index.isUndefined() || index.isNull()) {
        to = nullptr;
        return true;
    }
    // JSON numbers are doubles, so range and wholeness are checked before the cast. With two
    // pictures, 0 and 1 pass, while 2, -1, 0.5 and "1" are refused.
    const double i = index.toDouble(-1);
    if (!index.isDouble() || i < 0 || i >= double(pictures.size()) || i != std::floor(i)) {
        return false;
    }
    to = pictures[size_t(i)];
    return true;
}

// Stops at the first part that does not read, leaving content partly filled; read() then discards
// it.
bool readLayers(const QJsonObject& d, const std::vector<PictureRef>& pictures,
                DesignContent& content) {
    const QJsonObject avatar = d.value("avatar").toObject();
    const QJsonObject icon = d.value("icon").toObject();
    return pictureAt(avatar.value("picture"), pictures, content.avatar) &&
           designjson::read(avatar.value("framing").toObject(), content.framing) &&
           pictureAt(icon.value("picture"), pictures, content.icon) &&
           designjson::read(icon.value("place").toObject(), content.iconPlace) &&
           designjson::read(icon.value("home").toObject(), content.iconHome);
}

bool readStickers(const QJsonValue& list, const std::vector<PictureRef>& pictures,
                  DesignFile::Read& read) {
    // A missing list means no stickers; a value of another type, null included, is refused.
    if (!(list.isUndefined() || list.isArray()) ||
        list.toArray().size() > AvatarDocument::kMaxStickers) {
        return false;
    }
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject s = v.toObject();
        Sticker sticker;
        if (!v.isObject() || !designjson::read(s, sticker)) {
            return false;
        }
        if (s.contains("text")) {
            StickerText::Choice choice;
            if (!s.value("text").isObject() ||
                !designjson::read(s.value("text").toObject(), choice)) {
                return false;
            }
            // The size before the push is the index this sticker is about to get: a text sticker
            // after two others is noted as 2. made() relies on it, so the push must follow with
            // nothing added in between.
            read.words.emplace_back(read.content.stickers.size(), choice);
        } else if (!pictureAt(s.value("picture"), pictures, sticker.picture) || !sticker.picture) {
            return false;
        }
        read.content.stickers.push_back(std::move(sticker));
    }
    return true;
}

// The format comes first, so that foreign JSON is called no design rather than a damaged one. A
// version above kVersion is Newer; a lower, fractional or missing one, read as 0, is Damaged. The
// box must equal the caller's, as nothing here rescales a design to another size.
Problem checkHead(const QJsonDocument& document, QSize boxSize) {
    const QJsonObject d = document.object();
    if (!document.isObject() || d.value("format").toString() != kFormat) {
        return Problem::NotADesign;
    }
    const double version = d.value("version").toDouble(0);
    if (version > DesignFile::kVersion) {
        return Problem::Newer;
    }
    if (version != DesignFile::kVersion) {
        return Problem::Damaged;
    }
    const QJsonObject box = d.value("box").toObject();
    const QSize described(box.value("width").toInt(-1), box.value("height").toInt(-1));
    return described == boxSize ? Problem::None : Problem::Mismatch;
}

// An entry that the name filter did not expect counts as a Mismatch, like a picture that differs
// from its description.
Problem problemOf(ZipReader::Problem problem) {
    switch (problem) {
    case ZipReader::Problem::None:
        return Problem::None;
    case ZipReader::Problem::TooLarge:
        return Problem::TooLarge;
    case ZipReader::Problem::UnexpectedEntry:
        return Problem::Mismatch;
    case ZipReader::Problem::Damaged:
        break;
    }
    return Problem::Damaged;
}

} // namespace

DesignFile::Read DesignFile::read(const QByteArray& bytes, QSize boxSize) {
    if (bytes.size() > kMaxFileBytes) {
        return {Problem::TooLarge, {}, {}};
    }
    // The archive may hold the description and the pictures, and nothing else: one entry more than
    // kMaxPictures.
    const ZipReader::Limits limits{
        [](const QString& name) { return name == kDescription || pictureEntryName(name); },
        1 + kMaxPictures, kMaxContentBytes};
    ZipReader::Result zip = ZipReader::read(bytes, limits);
    if (!zip.ok()) {
        return {problemOf(zip.problem), {}, {}};
    }
    std::map<QString, QByteArray> entries;
    for (ZipEntry& entry : zip.entries) {
        entries.emplace(entry.name, std::move(entry.data));
    }
    const auto description = entries.find(kDescription);
    if (description == entries.end()) {
        return {Problem::NotADesign, {}, {}};
    }
    QJsonParseError error;
    // A description over the limit leaves a null document, just as broken JSON does, and both come
    // out as Damaged below.
    const QJsonDocument document = description->second.size() <= kMaxDescriptionBytes
                                       ? QJsonDocument::fromJson(description->second, &error)
                                       : QJsonDocument();
    // Taken out so that entries holds pictures only; readPictures() reports a Mismatch for
    // anything left in it.
    entries.erase(description);
    Read read;
    read.problem = document.isNull() ? Problem::Damaged : checkHead(document, boxSize);
    std::vector<PictureRef> pictures;
    // Each step runs only while no problem is set, so the first one found is the one reported.
    if (read.ok()) {
        read.problem = readPictures(document.object().value("pictures"), entries, pictures);
    }
    if (read.ok() && !(readLayers(document.object(), pictures, read.content) &&
                       readStickers(document.object().value("stickers"), pictures, read))) {
        read.problem = Problem::Damaged;
    }
    if (!read.ok()) {
        // Returns the problem with empty content, so that a caller never gets a half-read design.
        return {read.problem, {}, {}};
    }
    return read;
}

// Works on a copy, so the Read stays as it was and can be made again. Until this has run, the
// stickers noted in words lack their text, so content alone is not the finished design. Each index
// is valid because readStickers() noted it just before adding that sticker.
DesignContent DesignFile::Read::made() const {
    DesignContent ready = content;
    for (const auto& [index, choice] : words) {
        ready.stickers[index].text = StickerText::make(choice);
    }
    return ready;
}

} // namespace pelomir
