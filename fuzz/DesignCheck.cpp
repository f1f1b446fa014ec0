/*
 * Feeds bytes to the design reader and tells the first promise it breaks, and makes the inputs to
 * start from. checkDesignInput looks at the flag byte, zips the parts when it has to and hands the
 * result to checkDesign, which checks what was read and then the round trip through write.
 * designSeeds goes the other way, from whole files to inputs, so partsOf and zipped must agree on
 * the mark between entries and on the description coming first.
 */
#include "fuzz/DesignCheck.h"

#include "features/DesignFile.h"
#include "platform/archive/ZipArchive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelomir::fuzz {

namespace {

// One box for each read and write here, so that the places compared after a round trip are held
// against the same size.
const QSize kBox(150, 150);

// Meant for a design that was accepted; returns the first broken promise, or an empty text.
QString promisesOf(const DesignFile::Read& read) {
    const DesignContent& c = read.content;
    if (c.stickers.size() > size_t(AvatarDocument::kMaxStickers)) {
        return QStringLiteral("more stickers than a document holds");
    }
    for (size_t i = 0; i < c.stickers.size(); ++i) {
        const bool words = std::any_of(read.words.begin(), read.words.end(),
                                       [i](const auto& w) { return w.first == i; });
        // Equal truth values mean both or neither: a sticker with a picture and an entry in words
        // for its index fails just as one with none of the two.
        if (words == bool(c.stickers[i].picture)) {
            return QStringLiteral("sticker %1 is neither a picture nor words, or both").arg(i);
        }
        const IconLook& look = c.stickers[i].place.look;
        // Negated ranges, so that NaN, which fails every such comparison, is reported too; testing
        // for below the least or above the most would let it through.
        if (!(look.scale >= IconLook::kMinScale && look.scale <= IconLook::kMaxScale) ||
            !(c.stickers[i].opacity >= 0 && c.stickers[i].opacity <= 1)) {
            return QStringLiteral("sticker %1 out of range").arg(i);
        }
    }
    for (const PictureRef& p : c.pictures()) {
        if (p->image().isNull() || p->fileBytes().isEmpty()) {
            return QStringLiteral("a picture without pixels or without its bytes");
        }
    }
    if (!(c.framing.zoom >= 1 && c.framing.zoom <= Framing::kMaxZoom)) {
        return QStringLiteral("framing out of range");
    }
    return {};
}

} // namespace

QString checkDesign(const QByteArray& bytes) {
    const DesignFile::Read read = DesignFile::read(bytes, kBox);
    if (read.ok() != (read.problem == DesignFile::Problem::None)) {
        return QStringLiteral("ok() disagrees with the problem");
    }
    // Refusing a file is a valid outcome, as long as no pictures or stickers come with it.
    if (!read.ok()) {
        return read.content.pictures().empty() && read.content.stickers.empty()
                   ? QString()
                   : QStringLiteral("a refused design came with content");
    }
    if (const QString broken = promisesOf(read); !broken.isEmpty()) {
        return broken;
    }
    if (!read.words.empty()) {
        return {}; // words are made on the window's thread, with fonts: not written back here
    }
    // Compares the numbers of stickers and pictures, the framing and the icon's place, not the
    // pictures' pixels.
    const DesignFile::Read again = DesignFile::read(DesignFile::write(read.content, kBox), kBox);
    if (!again.ok() || again.content.stickers.size() != read.content.stickers.size() ||
        again.content.pictures().size() != read.content.pictures().size() ||
        !(again.content.framing == read.content.framing) ||
        !(again.content.iconPlace == read.content.iconPlace)) {
        return QStringLiteral("a design read, written and read again is not the same");
    }
    return {};
}

namespace {

const QByteArray kEntryMark = QByteArrayLiteral("\n|ENTRY|");

// Builds the archive from the parts after the flag byte: A, the mark, b, a newline and C give
// design.json holding A and an entry b holding C.
QByteArray zipped(const QByteArray& parts) {
    std::vector<ZipEntry> entries;
    qsizetype at = 0;
    for (bool first = true;; first = false) {
        const qsizetype next = parts.indexOf(kEntryMark, at);
        // Without a further mark next is -1, and a length of -1 makes mid() take all the rest.
        const QByteArray part = parts.mid(at, next < 0 ? -1 : next - at);
        if (first) {
            entries.push_back({QStringLiteral("design.json"), part});
        } else {
            // The name ends at the first newline, so the bytes after it may hold newlines of their
            // own; a part without one becomes an entry with no bytes.
            const qsizetype end = part.indexOf('\n');
            entries.push_back(
                {QString::fromUtf8(part.left(end)), end < 0 ? QByteArray() : part.mid(end + 1)});
        }
        if (next < 0) {
            return ZipWriter::write(entries);
        }
        at = next + kEntryMark.size();
    }
}

QByteArray partsOf(const QByteArray& design) {
    // Bit 0 of this flag byte is clear, which makes checkDesignInput() send the parts through
    // zipped().
    QByteArray parts(1, '\0');
    for (const ZipEntry& e :
         ZipReader::read(design, {[](const QString&) { return true; }, 99, 1 << 30}).entries) {
        // The first entry's name is left out, since zipped() gives the first part the name
        // design.json itself.
        if (parts.size() > 1) {
            parts += kEntryMark + e.name.toUtf8() + '\n';
        }
        parts += e.data;
    }
    return parts;
}

} // namespace

namespace {

std::vector<QByteArray> designFiles(const QByteArray& picture, const QByteArray& otherPicture) {
    const PictureRef a = holdPicture(picture).picture;
    const PictureRef b = holdPicture(otherPicture).picture;
    std::vector<QByteArray> seeds{DesignFile::write({}, kBox)};
    // Unless both pictures decode, the empty design is the one file to start from.
    if (!a || !b) {
        return seeds;
    }
    DesignContent full;
    full.avatar = a;
    full.framing = {true, 2, {0.3, 0.7}};
    full.icon = b;
    full.iconPlace = {{100, 100}, {1.5, 30, true, true}};
    full.stickers = {{a, {{20, 20}, {0.5, -45, false, true}}, 0.5, nullptr, 1},
                     {b, {{120, 40}, {2, 0, true, false}}, 1, nullptr, 2}};
    seeds.push_back(DesignFile::write(full, kBox));
    // The same with words, written into its description by hand (no fonts here).
    std::vector<ZipEntry> entries =
        ZipReader::read(seeds.back(), {[](const QString&) { return true; }, 99, 1 << 30}).entries;
    // Takes the first entry as the description, the same order that partsOf() and zipped() rely
    // on.
    QJsonObject d = QJsonDocument::fromJson(entries[0].data).object();
    QJsonArray stickers = d["stickers"].toArray();
    // This sticker has no picture, so promisesOf() expects words for its index. Only the centre of
    // its place is given, which leaves the other values to the reader.
    stickers.append(
        QJsonObject{{"place", QJsonObject{{"centre", QJsonObject{{"x", 75}, {"y", 75}}}}},
                    {"text", QJsonObject{{"text", QStringLiteral("新年快乐")},
                                         {"pixelSize", 28},
                                         {"colour", "#ffc828"},
                                         {"outline", true},
                                         {"outlineColour", "#80781414"}}}});
    d["stickers"] = stickers;
    entries[0].data = QJsonDocument(d).toJson();
    seeds.push_back(ZipWriter::write(entries));
    return seeds;
}

} // namespace

QString checkDesignInput(const QByteArray& input) {
    if (input.isEmpty()) {
        return {};
    }
    return checkDesign(input[0] & 1 ? input.mid(1) : zipped(input.mid(1)));
}

// Two inputs for each file, whole and in parts: three files give six seeds, the empty design alone
// gives two.
std::vector<QByteArray> designSeeds(const QByteArray& picture, const QByteArray& otherPicture) {
    std::vector<QByteArray> files = designFiles(picture, otherPicture);
    std::vector<QByteArray> seeds;
    for (const QByteArray& file : files) {
        seeds.push_back(QByteArray(1, '\1') + file);
        seeds.push_back(partsOf(file));
    }
    return seeds;
}

} // namespace pelomir::fuzz
