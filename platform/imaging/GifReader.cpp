#include "platform/imaging/GifReader.h"

#include "platform/imaging/BoxRows.h"
#include "platform/imaging/GifBlocks.h"
#include "platform/imaging/GifLzw.h"

#include <QRect>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <vector>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

constexpr int kImageDescriptor = 9; // after its ','

struct Frame {
    QRect rect; // on the canvas
    bool interlaced = false;
    std::vector<QRgb> palette;
    int transparent = -1;
    int minCodeSize = 0;
    qint64 dataAt = 0; // first data sub-block
};

// Takes the transparent index from a graphic control extension (-1: none) and skips the
// extension; the reader stands just after its label.
bool readExtension(GifBlocks& blocks, int label, int& transparent) {
    if (label == 0xf9 && blocks.has(5) && blocks.byte(0) >= 4) {
        transparent = (blocks.byte(1) & 1) ? blocks.byte(4) : -1;
    }
    return blocks.skipSubBlocks();
}

// Reads the image descriptor after its ','.
bool readDescriptor(GifBlocks& blocks, Frame& frame) {
    if (!blocks.has(kImageDescriptor)) {
        return false;
    }
    frame.rect = QRect(blocks.le16(0), blocks.le16(2), blocks.le16(4), blocks.le16(6));
    const int flags = blocks.byte(8);
    frame.interlaced = flags & 0x40;
    blocks.advance(kImageDescriptor);
    if (!blocks.readTable(flags, frame.palette) || !blocks.has(1)) {
        return false;
    }
    frame.minCodeSize = blocks.byte(0);
    blocks.advance(1);
    frame.dataAt = blocks.at();
    return frame.minCodeSize >= 1 && frame.minCodeSize <= 8;
}

// Finds the first frame; its palette starts as the global one.
bool findFirstFrame(GifBlocks& blocks, Frame& frame) {
    while (blocks.has(1)) {
        const int introducer = blocks.byte(0);
        blocks.advance(1);
        if (introducer == ',') {
            return readDescriptor(blocks, frame);
        }
        if (introducer != '!' || !blocks.has(1)) {
            return false; // the trailer, or something that is no block
        }
        const int label = blocks.byte(0);
        blocks.advance(1);
        if (!readExtension(blocks, label, frame.transparent)) {
            return false;
        }
    }
    return false;
}

// Frames after the first, as far as the file holds their descriptors; the reader stands
// at the first frame's data.
int laterFrames(GifBlocks& blocks) {
    int count = 0;
    Frame frame;
    while (blocks.skipSubBlocks() && blocks.has(2)) {
        const int introducer = blocks.byte(0);
        blocks.advance(introducer == '!' ? 2 : 1); // an extension's sub-blocks are skipped next
        if (introducer == ',' && readDescriptor(blocks, frame)) {
            ++count;
        } else if (introducer != '!') {
            break;
        }
    }
    return count;
}

// Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
int passOf(int row) {
    if (row % 8 == 0) {
        return 0;
    }
    if (row % 8 == 4) {
        return 1;
    }
    return row % 4 == 2 ? 2 : 3;
}

std::array<qint64, 4> passStarts(int height) {
    const qint64 first = (height + 7) / 8;
    const qint64 second = (height + 3) / 8;
    const qint64 third = (height + 1) / 4;
    return {0, first, first + second, first + second + third};
}

class FramePainter {
public:
    FramePainter(const GifBlocks& blocks, const Frame& frame);
    bool paint(BoxRows& rows, int canvasHeight);

private:
    bool frameRow(int row, std::vector<uchar>& indices);

    const Frame& m_frame;
    std::vector<GifLzw> m_passes; // one decoder for each pass of an interlaced frame
};

FramePainter::FramePainter(const GifBlocks& blocks, const Frame& frame) : m_frame(frame) {
    m_passes.reserve(4);
    m_passes.emplace_back(blocks.data(), blocks.size(), frame.dataAt, frame.minCodeSize);
}

bool FramePainter::frameRow(int row, std::vector<uchar>& indices) {
    const int width = m_frame.rect.width();
    return m_passes[size_t(m_frame.interlaced ? passOf(row) : 0)].read(indices.data(), width);
}

// Every row of the frame is decoded, those off the canvas too, so that damage anywhere in
// it is found whatever part the box keeps.
bool FramePainter::paint(BoxRows& rows, int canvasHeight) {
    const QRect& rect = m_frame.rect;
    if (m_frame.interlaced) {
        // Each pass's decoder starts where the one before it would end.
        const std::array<qint64, 4> starts = passStarts(rect.height());
        for (size_t pass = 1; pass < 4; ++pass) {
            m_passes.push_back(m_passes.back());
            if (!m_passes.back().skip((starts[pass] - starts[pass - 1]) * rect.width())) {
                return false;
            }
        }
    }
    std::vector<uchar> indices(size_t(rect.width()));
    std::vector<QRgb> line(size_t(rows.width()), 0);
    std::array<QRgb, 256> colours{}; // no colour past the table, nor for the transparent index
    std::copy_n(m_frame.palette.begin(), std::min<size_t>(256, m_frame.palette.size()),
                colours.begin());
    if (m_frame.transparent >= 0) {
        colours[size_t(m_frame.transparent)] = 0;
    }
    const int shown = std::clamp(rows.width() - rect.left(), 0, rect.width());
    for (int y = 0; y < std::max(canvasHeight, rect.bottom() + 1); ++y) {
        const bool inFrame = y >= rect.top() && y <= rect.bottom();
        if (inFrame && !frameRow(y - rect.top(), indices)) {
            return false;
        }
        if (y >= canvasHeight) {
            continue;
        }
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; inFrame && x < shown; ++x) {
            line[size_t(rect.left() + x)] = colours[indices[size_t(x)]];
        }
        rows.addRow(line.data());
    }
    return true;
}

} // namespace

DecodedPicture decodeGif(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    if (bytes.size() < kScreenDescriptorEnd) {
        return DecodedPicture::refused(Status::Damaged);
    }
    GifBlocks blocks(bytes);
    const auto* head = reinterpret_cast<const uchar*>(bytes.constData());
    const QSize screen(qFromLittleEndian<quint16>(head + 6), qFromLittleEndian<quint16>(head + 8));
    Frame frame;
    if (!blocks.readTable(head[10], frame.palette) || !findFirstFrame(blocks, frame)) {
        return DecodedPicture::refused(Status::Damaged);
    }
    const QSize canvas =
        screen.isEmpty() ? QSize(frame.rect.right() + 1, frame.rect.bottom() + 1) : screen;
    // The whole frame is decoded, so it is held to the limits as the canvas is.
    Status sized = checkStreamedSize(canvas, bytes.size());
    if (sized == Status::Ok && !frame.rect.isEmpty()) {
        sized = checkStreamedSize(frame.rect.size(), bytes.size());
    }
    if (sized != Status::Ok) {
        return DecodedPicture::refused(sized);
    }
    BoxRows rows(canvas, QImageIOHandler::TransformationNone, boxPixels, mode);
    FramePainter painter(blocks, frame);
    if (!painter.paint(rows, canvas.height())) {
        return DecodedPicture::refused(Status::Damaged);
    }
    blocks.advance(frame.dataAt - blocks.at());
    return rows.finish(1 + laterFrames(blocks));
}

} // namespace pelomir
