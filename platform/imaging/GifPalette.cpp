/*
 * Reduces a list of colours to a table of limited size and maps colours to its indices. A list
 * with few distinct colours is kept whole, sorted for binary search; a longer one goes through
 * cut, a median cut over a coarse histogram, and is then matched with ordered dithering and a
 * lookup that fills as it is used. m_exact, settled in the constructor, decides which path
 * nearlyHolds and indexOf take. An index is a position in m_colours, so the order must not change
 * once indices have been handed out.
 */
#include "platform/imaging/GifPalette.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <unordered_map>

namespace pelomir {

namespace {

constexpr int kBins = 32;  // 5 bits a channel for the median cut
constexpr int kSpread = 4; // the dither's reach, in levels

// Packs the top five bits of each channel into 15, red highest, so one bin covers 8 levels a
// channel; channelOf takes them apart again with axis 0 as red.
int binOf(QRgb c) {
    return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
}

struct Bin {
    quint64 count = 0;
    quint64 r = 0;
    quint64 g = 0;
    quint64 b = 0;
};

struct Box {
    std::array<int, 3> lo{};
    std::array<int, 3> hi{}; // inclusive
    quint64 count = 0;
};

int channelOf(int bin, int axis) {
    return (bin >> (10 - 5 * axis)) & 31;
}

// Shrinks the box to the bins it holds, and counts them.
void tighten(Box& box, const std::vector<Bin>& bins, const std::vector<int>& used) {
    // Starts inside out so that the first bin found sets both ends. A box holding no bins stays
    // that way with a count of 0, which widest passes over.
    Box tight{{31, 31, 31}, {0, 0, 0}, 0};
    for (const int bin : used) {
        bool inside = true;
        for (int axis = 0; axis < 3 && inside; ++axis) {
            const int v = channelOf(bin, axis);
            inside = v >= box.lo[size_t(axis)] && v <= box.hi[size_t(axis)];
        }
        if (!inside) {
            continue;
        }
        for (size_t axis = 0; axis < 3; ++axis) {
            const int v = channelOf(bin, int(axis));
            tight.lo[axis] = std::min(tight.lo[axis], v);
            tight.hi[axis] = std::max(tight.hi[axis], v);
        }
        tight.count += bins[size_t(bin)].count;
    }
    box = tight;
}

constexpr std::array<int, 64> kBayer{
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

} // namespace

GifPalette::GifPalette(const std::vector<QRgb>& colours) {
    std::unordered_map<QRgb, int> distinct;
    for (const QRgb c : colours) {
        // Alpha is dropped before counting, and one colour too many is enough to stop, since cut
        // reads the full list itself.
        if (distinct.emplace(c & 0xffffff, 0).second && distinct.size() > size_t(kMaxColours)) {
            break;
        }
    }
    if (distinct.size() <= size_t(kMaxColours)) {
        m_exact = true;
        for (const auto& [c, unused] : distinct) {
            m_colours.push_back(0xff000000u | c);
        }
        // The binary searches in nearlyHolds and indexOf depend on this order and on the full
        // alpha added above.
        std::sort(m_colours.begin(), m_colours.end());
    } else {
        cut(colours);
    }
    if (!m_exact) {
        // One slot for each colour at six bits a channel; -1 marks a slot that indexOf has not
        // filled yet.
        m_lookup.assign(size_t(1) << 18, -1);
    }
}

namespace {

bool inside(const Box& box, int bin) {
    for (size_t axis = 0; axis < 3; ++axis) {
        const int v = channelOf(bin, int(axis));
        if (v < box.lo[axis] || v > box.hi[axis]) {
            return false;
        }
    }
    return true;
}

// The box with the most pixels times its longest side, and that side's axis; none when every
// box is one bin.
std::optional<std::pair<size_t, int>> widest(const std::vector<Box>& boxes) {
    std::optional<std::pair<size_t, int>> pick;
    quint64 best = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (int a = 0; a < 3; ++a) {
            const quint64 side = quint64(boxes[i].hi[size_t(a)] - boxes[i].lo[size_t(a)]);
            // A box of one bin has sides of 0 and scores 0, so it is never picked; split can
            // therefore count on a side of at least two bins. On a tie the earlier box stays.
            if (side * boxes[i].count > best) {
                best = side * boxes[i].count;
                pick = std::pair{i, a};
            }
        }
    }
    return pick;
}

// Cuts the box at the median of its pixels along the axis; the upper part is returned.
Box split(Box& box, int axis, const std::vector<Bin>& bins, const std::vector<int>& used) {
    std::vector<quint64> counts(kBins, 0);
    for (const int bin : used) {
        if (inside(box, bin)) {
            counts[size_t(channelOf(bin, axis))] += bins[size_t(bin)].count;
        }
    }
    int median = box.lo[size_t(axis)];
    // Stopping at hi - 1 leaves the top level for the upper part, so neither half of a tight box
    // is empty. With 10 pixels at level 4 and 70 at level 9, the loop ends at 8, and tightening
    // leaves 4 alone in the lower box and 9 in the upper.
    for (quint64 seen = 0; median < box.hi[size_t(axis)] - 1; ++median) {
        seen += counts[size_t(median)];
        if (seen * 2 >= box.count) {
            break;
        }
    }
    Box upper = box;
    box.hi[size_t(axis)] = median;
    upper.lo[size_t(axis)] = median + 1;
    tighten(box, bins, used);
    tighten(upper, bins, used);
    return upper;
}

// The mean colour of the box's pixels; none for an empty box.
std::optional<QRgb> meanOf(const Box& box, const std::vector<Bin>& bins,
                           const std::vector<int>& used) {
    Bin sum;
    for (const int bin : used) {
        if (inside(box, bin)) {
            const Bin& b = bins[size_t(bin)];
            sum.count += b.count;
            sum.r += b.r;
            sum.g += b.g;
            sum.b += b.b;
        }
    }
    if (sum.count == 0) {
        return std::nullopt;
    }
    // The sums hold full 8-bit channels, so the mean is finer than the 8-level bins; the division
    // rounds down.
    return qRgb(int(sum.r / sum.count), int(sum.g / sum.count), int(sum.b / sum.count));
}

} // namespace

void GifPalette::cut(const std::vector<QRgb>& colours) {
    std::vector<Bin> bins(size_t(kBins * kBins * kBins));
    for (const QRgb c : colours) {
        Bin& bin = bins[size_t(binOf(c))];
        ++bin.count;
        bin.r += quint64(qRed(c));
        bin.g += quint64(qGreen(c));
        bin.b += quint64(qBlue(c));
    }
    // The later passes go over the filled bins only, not all 32768.
    std::vector<int> used;
    for (int i = 0; i < int(bins.size()); ++i) {
        if (bins[size_t(i)].count > 0) {
            used.push_back(i);
        }
    }
    std::vector<Box> boxes{Box{{0, 0, 0}, {31, 31, 31}, 0}};
    tighten(boxes.front(), bins, used);
    while (boxes.size() < size_t(kMaxColours)) {
        const auto pick = widest(boxes);
        // Every box is down to one bin, so the palette may end up short: 300 colours that share a
        // single bin give just one entry.
        if (!pick) {
            break;
        }
        Box upper = split(boxes[pick->first], pick->second, bins, used);
        boxes.push_back(upper);
    }
    for (const Box& box : boxes) {
        if (const std::optional<QRgb> mean = meanOf(box, bins, used)) {
            m_colours.push_back(*mean);
        }
    }
}

int GifPalette::nearest(int r, int g, int b) const {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < int(m_colours.size()); ++i) {
        const QRgb c = m_colours[size_t(i)];
        const int dr = qRed(c) - r;
        const int dg = qGreen(c) - g;
        const int db = qBlue(c) - b;
        // Green weighs most and blue least. The largest sum, 9 * 255 * 255 = 585225, fits an int,
        // and a tie keeps the lower index.
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

std::optional<std::vector<uchar>> GifPalette::nearlyHolds(const std::vector<QRgb>& colours) const {
    if (!m_exact) {
        return std::nullopt;
    }
    // The 9 is 3 + 4 + 2, so a colour off by kNearby in all three channels just passes, while one
    // off in green alone may differ by half as much again.
    constexpr int kMost = 9 * kNearby * kNearby; // the distance nearest() weighs
    std::unordered_map<QRgb, int> seen;
    std::vector<uchar> indices;
    indices.reserve(colours.size());
    for (const QRgb c : colours) {
        // Each distinct colour is searched for once; repeats reuse the index stored here.
        auto [at, added] = seen.emplace(c, 0);
        if (added) {
            const auto exact =
                std::lower_bound(m_colours.begin(), m_colours.end(), 0xff000000u | c);
            if (exact != m_colours.end() && *exact == (0xff000000u | c)) {
                at->second = int(exact - m_colours.begin());
            } else {
                const int near = nearest(qRed(c), qGreen(c), qBlue(c));
                const QRgb n = m_colours[size_t(near)];
                const int dr = qRed(n) - qRed(c);
                const int dg = qGreen(n) - qGreen(c);
                const int db = qBlue(n) - qBlue(c);
                if (3 * dr * dr + 4 * dg * dg + 2 * db * db > kMost) {
                    // A single colour too far off refuses the whole list, and the caller must then
                    // find another way to code it.
                    return std::nullopt;
                }
                at->second = near;
            }
        }
        // Repeats are pushed too, so the result has one index for each input colour, in the same
        // order.
        indices.push_back(uchar(at->second));
    }
    return indices;
}

int GifPalette::indexOf(QRgb colour, int x, int y) {
    int r = qRed(colour);
    int g = qGreen(colour);
    int b = qBlue(colour);
    if (m_exact) {
        const auto at = std::lower_bound(m_colours.begin(), m_colours.end(), 0xff000000u | colour);
        if (at != m_colours.end() && *at == (0xff000000u | colour)) {
            return int(at - m_colours.begin());
        }
        return nearest(r, g, b); // a colour the palette was not made from
    }
    // The table's 0 to 63 becomes a shift of -2 to 1 levels, the same for all three channels. It
    // depends on the position on the canvas, not in the frame's rectangle, so the pattern stays
    // put when the rectangle moves.
    const int offset = (kBayer[size_t((y & 7) * 8 + (x & 7))] - 32) * kSpread / 64;
    r = std::clamp(r + offset, 0, 255);
    g = std::clamp(g + offset, 0, 255);
    b = std::clamp(b + offset, 0, 255);
    const size_t key = size_t(((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2));
    if (m_lookup[key] < 0) {
        // The slot is filled from the middle of its 4-level cell, not from the colour at hand, so
        // the result doesn't depend on which pixel came first: a red of 201 is looked up as 202.
        m_lookup[key] = qint16(nearest((r & ~3) | 2, (g & ~3) | 2, (b & ~3) | 2));
    }
    return m_lookup[key];
}

} // namespace pelomir
