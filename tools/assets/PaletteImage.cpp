/*
 * Turns an image into an 8-bit indexed one by median cut. The picture becomes a list of distinct
 * colours with pixel counts, which is divided into boxes. Each box is an index range into that one
 * shared list, and splitting reorders entries inside its own range, so the other boxes stay valid.
 * The box means form the colour table, and each visible pixel then takes the index of its nearest
 * table colour.
 */
#include "tools/assets/PaletteImage.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace pelomir::assets {

namespace {

// Index 0 is reserved for transparency, which leaves 255 boxes, and the highest index, 255, still
// fits the uchar stored per pixel.
constexpr int kColours = 256;

// A colour as premultiplied r, g, b and alpha: distances then follow what is seen.
using Sample = std::array<int, 4>;

// One distinct straight-alpha colour of the picture in premultiplied form, with its number of
// pixels as weight.
struct Entry {
    Sample c;
    qint64 count;
};

// Integer division rounds down: red 200 at alpha 128 gives 25600 / 255 = 100. Different faint
// colours can therefore share one sample.
Sample sampleOf(QRgb rgba) {
    const int a = qAlpha(rgba);
    return {qRed(rgba) * a / 255, qGreen(rgba) * a / 255, qBlue(rgba) * a / 255, a};
}

// Half-open range [begin, end) into the entry list. The error and axis hold good just for the
// range last passed to measure(), so changing a bound calls for measuring again.
struct Box {
    size_t begin;
    size_t end;
    double error = 0;
    int axis = 0;
};

// Squared error of the box about its mean, and the channel that spreads the most.
void measure(Box& box, const std::vector<Entry>& entries) {
    std::array<double, 4> sum{};
    std::array<double, 4> squares{};
    double n = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int k = 0; k < 4; ++k) {
            const double v = entries[i].c[size_t(k)];
            sum[size_t(k)] += v * double(entries[i].count);
            squares[size_t(k)] += v * v * double(entries[i].count);
        }
        n += double(entries[i].count);
    }
    box.error = 0;
    double widest = -1;
    for (int k = 0; k < 4; ++k) {
        // Sum of squares minus squared sum over n, the weighted squared deviation. Values 0 and 10
        // with one pixel each give 100 - 100 / 2 = 50. The box must not be empty, or n would be 0.
        const double spread = squares[size_t(k)] - sum[size_t(k)] * sum[size_t(k)] / n;
        box.error += spread;
        if (spread > widest) {
            widest = spread;
            box.axis = k;
        }
    }
    // A single colour cannot be divided, so rounding residue must not make it look like a
    // candidate for split().
    if (box.end - box.begin < 2) {
        box.error = 0;
    }
}

// Splits at the count-weighted median of the widest channel.
Box split(Box& box, std::vector<Entry>& entries) {
    const int k = box.axis;
    // Sorts this box's range and nothing outside it. Equal channel values fall back to the whole
    // sample, so the order is fixed except between identical samples.
    std::sort(entries.begin() + qsizetype(box.begin), entries.begin() + qsizetype(box.end),
              [k](const Entry& a, const Entry& b) {
                  return a.c[size_t(k)] != b.c[size_t(k)] ? a.c[size_t(k)] < b.c[size_t(k)]
                                                          : a.c < b.c;
              });
    qint64 total = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        total += entries[i].count;
    }
    qint64 run = 0;
    size_t cut = box.begin + 1;
    // Stopping before the last entry leaves at least one for the upper half. Counts 5, 1, 1 cut
    // after the first entry (10 >= 7); counts 1, 1, 5 never reach half and cut after the second.
    // Needs a box of two or more entries.
    for (size_t i = box.begin; i < box.end - 1; ++i) {
        run += entries[i].count;
        cut = i + 1;
        if (run * 2 >= total) {
            break;
        }
    }
    // The given box shrinks to the lower half in place and the upper half is returned. Both are
    // measured again, since the old error and axis describe the undivided range.
    Box upper{cut, box.end};
    box.end = cut;
    measure(box, entries);
    measure(upper, entries);
    return upper;
}

QRgb meanOf(const Box& box, const std::vector<Entry>& entries) {
    std::array<double, 4> sum{};
    double n = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int k = 0; k < 4; ++k) {
            sum[size_t(k)] += entries[i].c[size_t(k)] * double(entries[i].count);
        }
        n += double(entries[i].count);
    }
    // At least 1, so the division below is defined and a box colour never turns fully transparent
    // like entry 0.
    const int a = std::clamp(int(sum[3] / n + 0.5), 1, 255);
    auto channel = [&](int k) {
        // Back to straight alpha: a mean of 100 at alpha 128 gives 199. The clamp matters when
        // alpha was rounded down: means of 1.4 for both give 357 before it.
        return std::clamp(int(sum[size_t(k)] / n * 255 / a + 0.5), 0, 255);
    };
    return qRgba(channel(0), channel(1), channel(2), a);
}

// Linear search by squared distance with alpha counted twice. On a tie the lower index wins,
// because a later entry must be strictly closer.
int nearest(const Sample& s, const std::vector<Sample>& palette) {
    int best = 0;
    qint64 bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        qint64 d = 0;
        for (int k = 0; k < 4; ++k) {
            const qint64 e = s[size_t(k)] - palette[i][size_t(k)];
            d += e * e * (k == 3 ? 2 : 1);
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// Every colour the picture uses, with how often; fully transparent pixels left out.
std::vector<Entry> histogramOf(const QImage& argb) {
    // An ordered map yields colours by ascending value, so the entries start out in the same order
    // on each run.
    std::map<QRgb, qint64> histogram;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                ++histogram[line[x]];
            }
        }
    }
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto& [rgba, count] : histogram) {
        entries.push_back({sampleOf(rgba), count});
    }
    return entries;
}

// Entry 0 transparent, then the means of the boxes the worst error is split into.
QList<QRgb> medianCut(std::vector<Entry>& entries) {
    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    // A fully transparent picture ends up with the one-entry table; each of its pixels then takes
    // index 0.
    if (entries.empty()) {
        return table;
    }
    std::vector<Box> boxes{{0, entries.size()}};
    measure(boxes.front(), entries);
    while (int(boxes.size()) < kColours - 1) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        // Stops early once no box has error left: a picture of three colours needs at most three
        // boxes plus the transparent entry.
        if (worst->error <= 0) {
            break;
        }
        // split() finishes and returns by value before push_back can reallocate, so the reference
        // to the worst box is still good while it is used.
        boxes.push_back(split(*worst, entries));
    }
    for (const Box& box : boxes) {
        table.append(meanOf(box, entries));
    }
    return table;
}

} // namespace

QImage toPalette(const QImage& image) {
    // Straight-alpha 32-bit pixels are what the QRgb casts on the scan lines rely on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<Entry> entries = histogramOf(argb);
    const QList<QRgb> table = medianCut(entries);
    // The table goes through the same conversion as the pixels, so nearest() compares like with
    // like.
    std::vector<Sample> palette;
    for (const QRgb c : table) {
        palette.push_back(sampleOf(c));
    }
    // Remembers the index per distinct colour, so the palette search runs once for each rather
    // than once per pixel.
    std::map<QRgb, int> lookup;
    QImage out(argb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* to = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            // The colour bits of an invisible pixel are ignored here, just as histogramOf()
            // ignores them.
            if (qAlpha(line[x]) == 0) {
                to[x] = 0;
                continue;
            }
            auto [at, fresh] = lookup.try_emplace(line[x], 0);
            if (fresh) {
                at->second = nearest(sampleOf(line[x]), palette);
            }
            to[x] = uchar(at->second);
        }
    }
    return out;
}

} // namespace pelomir::assets
