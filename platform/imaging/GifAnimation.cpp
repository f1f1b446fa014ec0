/*
 * Decodes an animated GIF in two passes. The first collects each frame's descriptor, colours,
 * control values and data offset without decoding pixels, so that the frame count and the pixel
 * budget are checked before any canvas exists. The second paints the frames in file order over one
 * shared canvas, hands the canvas to the sink after each, and then disposes of the frame as its
 * control says. The order matters, since each frame builds on what the one before left behind.
 * Damage found in any frame refuses the whole animation.
 */
#include "platform/imaging/GifAnimation.h"

#include "platform/imaging/BoxRows.h"
#include "platform/imaging/GifBlocks.h"
#include "platform/imaging/GifLzw.h"

#include <QRect>
#include <algorithm>
#include <array>
#include <cstring>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

constexpr int kDescriptorBytes = 9;

// What the graphic control extension before a frame says of it.
struct Control {
    int transparent = -1;
    int disposal = 0; // 2: back to transparent, 3: back to what was there before
    int delay = 0;    // milliseconds
};

struct Image {
    QRect rect;
    bool interlaced = false;
    std::vector<QRgb> palette;
    int minCodeSize = 0;
    qint64 dataAt = 0;
};

bool readImage(GifBlocks& blocks, const std::vector<QRgb>& global, Image& image) {
    if (!blocks.has(kDescriptorBytes)) {
        return false;
    }
    // Left, top, width and height; the rectangle may reach beyond the canvas, and paintImage()
    // clips it.
    image.rect = QRect(blocks.le16(0), blocks.le16(2), blocks.le16(4), blocks.le16(6));
    const int flags = blocks.byte(8);
    image.interlaced = flags & 0x40;
    // The global colours are the starting value, which a table of the frame's own may replace.
    image.palette = global;
    blocks.advance(kDescriptorBytes);
    if (!blocks.readTable(flags, image.palette) || !blocks.has(1)) {
        return false;
    }
    image.minCodeSize = blocks.byte(0);
    blocks.advance(1);
    image.dataAt = blocks.at();
    // Indices are kept in bytes, hence at most 8 bits. Skipping the data leaves blocks at whatever
    // follows the frame, ready for the next turn of survey().
    return image.minCodeSize >= 1 && image.minCodeSize <= 8 && blocks.skipSubBlocks();
}

// The extension after its label; a NETSCAPE2.0 block sets plays.
bool readExtension(GifBlocks& blocks, int label, Control& control, int& plays) {
    // Byte 0 is the sub-block's length, so the fields start at byte 1. Flags of 0x09 mean disposal
    // 2 with a transparent index; a delay of 10 hundredths becomes 100 ms.
    if (label == 0xf9 && blocks.has(6) && blocks.byte(0) >= 4) {
        const int flags = blocks.byte(1);
        control.disposal = (flags >> 2) & 7;
        control.delay = blocks.le16(2) * 10;
        control.transparent = (flags & 1) ? blocks.byte(4) : -1;
    } else if (label == 0xff && blocks.has(16) && blocks.byte(0) == 11 &&
               (std::memcmp(blocks.data() + blocks.at() + 1, "NETSCAPE2.0", 11) == 0 ||
                std::memcmp(blocks.data() + blocks.at() + 1, "ANIMEXTS1.0", 11) == 0) &&
               blocks.byte(12) >= 3 && blocks.byte(13) == 1) {
        // A loop count of 3 gives 4 plays, while 0, which stands for endless looping, stays 0.
        const int loops = blocks.le16(14);
        plays = loops == 0 ? 0 : loops + 1; // the first showing and then the loops
    }
    // Nothing above moved the position, so known and unknown extensions alike are skipped from
    // their first length byte.
    return blocks.skipSubBlocks();
}

// Where each row of the data goes: interlaced rows come every 8th from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    // A height of 10 gives the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const std::array<std::pair<int, int>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (int y = start; y < height; y += step) {
            order.push_back(y);
        }
    }
    return order;
}

// Paints the frame's opaque pixels over the canvas; every row is decoded, those off the
// canvas too, so that damage anywhere is found.
bool paintImage(const GifBlocks& blocks, const Image& image, int transparent, QImage& canvas) {
    // Always 256 entries, so that an index beyond a short palette finds a transparent colour
    // instead of reading past the end.
    std::array<QRgb, 256> colours{};
    std::copy_n(image.palette.begin(), std::min<size_t>(256, image.palette.size()),
                colours.begin());
    GifLzw lzw(blocks.data(), blocks.size(), image.dataAt, image.minCodeSize);
    std::vector<uchar> indices(size_t(image.rect.width()));
    const QRect shown = image.rect.intersected(canvas.rect());
    for (const int row : rowOrder(image.rect.height(), image.interlaced)) {
        if (!lzw.read(indices.data(), image.rect.width())) {
            return false;
        }
        const int y = image.rect.top() + row;
        if (y < shown.top() || y > shown.bottom()) {
            continue;
        }
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const int index = indices[size_t(x - image.rect.left())];
            // Without a transparent colour the value is -1, which no index equals, so every pixel
            // is painted.
            if (index != transparent) {
                line[x] = colours[size_t(index)];
            }
        }
    }
    return true;
}

struct Survey {
    std::vector<std::pair<Image, Control>> images;
    int plays = 1;
};

// The frames with what controls them, as far as the file holds their descriptors.
Status survey(const QByteArray& bytes, const std::vector<QRgb>& global, Survey& found) {
    GifBlocks blocks(bytes);
    // Steps over the global colour table, three bytes a colour, to the first block.
    blocks.advance(qint64(global.size()) * 3);
    Control control;
    // A file that simply ends without the closing ';' keeps the frames found so far.
    while (blocks.has(1) && blocks.byte(0) != ';') {
        const int introducer = blocks.byte(0);
        blocks.advance(1);
        Image image;
        if (introducer == ',' && readImage(blocks, global, image)) {
            if (found.images.size() >= size_t(AnimationFrames::kMaxFrames)) {
                return Status::TooManyFrames; // before holding more of them
            }
            found.images.emplace_back(std::move(image), control);
            // A control extension applies to the one frame after it, so the next starts from the
            // defaults.
            control = {};
        } else if (introducer == ',' || (introducer == '!' && !blocks.has(1))) {
            return Status::Damaged; // cut short
        } else if (introducer != '!') {
            break; // no block: the frames end here, as they do for the frame count
        } else {
            const int label = blocks.byte(0);
            blocks.advance(1);
            if (!readExtension(blocks, label, control, found.plays)) {
                return Status::Damaged;
            }
        }
    }
    return found.images.empty() ? Status::Damaged : Status::Ok;
}

void clear(QImage& canvas, const QRect& rect) {
    const QRect area = rect.intersected(canvas.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        // QRect's right() is the last column inside, so the end of the fill is one further.
        std::fill(line + area.left(), line + area.right() + 1, QRgb(0));
    }
}

} // namespace

DecodedAnimation decodeGifAnimation(const QByteArray& bytes) {
    // The fixed header must be there before its size and flag bytes are read below.
    if (bytes.size() < kScreenDescriptorEnd) {
        return DecodedAnimation::refused(Status::Damaged);
    }
    const auto* head = reinterpret_cast<const uchar*>(bytes.constData());
    GifBlocks blocks(bytes);
    std::vector<QRgb> global;
    Survey found;
    const Status surveyed =
        blocks.readTable(head[10], global) ? survey(bytes, global, found) : Status::Damaged;
    if (surveyed != Status::Ok) {
        return DecodedAnimation::refused(surveyed);
    }
    // A single image is no animation: the caller gets a default result, not a refusal.
    if (found.images.size() < 2) {
        return {};
    }
    QSize canvas(qFromLittleEndian<quint16>(head + 6), qFromLittleEndian<quint16>(head + 8));
    if (canvas.isEmpty()) {
        const QRect first = found.images.front().first.rect;
        // The first frame's far corner decides: 100 x 50 at (10, 20) gives a canvas of 110 x 70.
        canvas = QSize(first.right() + 1, first.bottom() + 1);
    }
    Status status = checkStreamedSize(canvas, bytes.size());
    if (status == Status::Ok) {
        status = checkAnimationBudget(canvas, qint64(found.images.size()));
    }
    if (status != Status::Ok) {
        return DecodedAnimation::refused(status);
    }
    QImage shown(canvas, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    AnimationSink sink(canvas, found.plays);
    for (const auto& [image, control] : found.images) {
        // Checked apart from the canvas, because paintImage() decodes the rows that lie outside it
        // too. Empty frames are let past, as the size check would refuse them; they still reach
        // the sink with their delay.
        if (!image.rect.isEmpty() &&
            checkStreamedSize(image.rect.size(), bytes.size()) != Status::Ok) {
            return DecodedAnimation::refused(Status::Damaged);
        }
        // Has to be taken before painting. The full copy is made just for disposal 3, which is the
        // one that needs it.
        const QImage before = control.disposal == 3 ? shown.copy() : QImage();
        if (!paintImage(blocks, image, control.transparent, shown)) {
            return DecodedAnimation::refused(Status::Damaged);
        }
        // The sink must get the frame before disposal wipes or restores the canvas.
        sink.add(shown, control.delay);
        if (control.disposal == 2) {
            clear(shown, image.rect);
        } else if (control.disposal == 3) {
            shown = before;
        }
    }
    return sink.finish();
}

} // namespace pelomir
