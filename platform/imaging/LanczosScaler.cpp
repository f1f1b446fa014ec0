#include "platform/imaging/LanczosScaler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace pelomir {

namespace {

// The source pixels that make one target pixel along one direction, and their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> tapsFor(int from, int to) {
    const double ratio = double(from) / to;
    const double stretch = std::max(1.0, ratio); // a reduction widens the filter
    const double reach = LanczosScaler::kLobes * stretch;
    std::vector<Taps> all(static_cast<size_t>(to));
    for (int j = 0; j < to; ++j) {
        const double centre = (j + 0.5) * ratio;
        const int first = std::max(0, int(std::floor(centre - reach)));
        const int last = std::min(from - 1, int(std::ceil(centre + reach)));
        Taps& taps = all[size_t(j)];
        taps.first = first;
        double sum = 0;
        std::vector<double> weights;
        for (int i = first; i <= last; ++i) {
            weights.push_back(LanczosScaler::weight((i + 0.5 - centre) / stretch));
            sum += weights.back();
        }
        for (const double w : weights) {
            taps.weights.push_back(float(sum != 0 ? w / sum : 0));
        }
    }
    return all;
}

// One source row resampled across into `out`, four floats a pixel: red, green, blue, alpha.
void resampleAcross(const QRgb* row, const std::vector<Taps>& taps, float* out) {
    for (const Taps& t : taps) {
        float r = 0, g = 0, b = 0, a = 0;
        const QRgb* from = row + t.first;
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const float w = t.weights[k];
            r += w * float(qRed(from[k]));
            g += w * float(qGreen(from[k]));
            b += w * float(qBlue(from[k]));
            a += w * float(qAlpha(from[k]));
        }
        *out++ = r;
        *out++ = g;
        *out++ = b;
        *out++ = a;
    }
}

void addWeighted(float* __restrict sum, const float* __restrict row, size_t n, float weight) {
    for (size_t i = 0; i < n; ++i) {
        sum[i] += weight * row[i];
    }
}

int level(float value, int most) {
    return std::clamp(int(std::lround(value)), 0, most);
}

// Rounded and clamped, each colour to no more than the alpha, so that the result is valid
// premultiplied ARGB however far the filter overshoots.
void store(const float* sums, QRgb* line, int width) {
    for (int x = 0; x < width; ++x) {
        const float* p = sums + size_t(x) * 4;
        const int a = level(p[3], 255);
        line[x] = qRgba(level(p[0], a), level(p[1], a), level(p[2], a), a);
    }
}

} // namespace

double LanczosScaler::weight(double x) {
    x = std::abs(x);
    if (x < 1e-9) {
        return 1;
    }
    if (x >= kLobes) {
        return 0;
    }
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

QImage LanczosScaler::scaled(const QImage& input, QSize target) {
    if (input.isNull() || target.isEmpty()) {
        return {};
    }
    const QImage source = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::vector<Taps> cols = tapsFor(source.width(), target.width());
    const std::vector<Taps> rows = tapsFor(source.height(), target.height());
    const size_t stride = size_t(target.width()) * 4;
    // Source rows resampled across, made when a target row first needs them and dropped once
    // no later one does: a few rows at a time, whatever the picture's height.
    std::vector<std::vector<float>> across(size_t(source.height()));
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    std::vector<float> sum(stride);
    for (int y = 0; y < target.height(); ++y) {
        const Taps& t = rows[size_t(y)];
        for (int drop = y > 0 ? rows[size_t(y - 1)].first : 0; drop < t.first; ++drop) {
            std::vector<float>().swap(across[size_t(drop)]);
        }
        std::fill(sum.begin(), sum.end(), 0.0F);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            std::vector<float>& row = across[size_t(t.first) + k];
            if (row.empty()) {
                row.resize(stride);
                resampleAcross(
                    reinterpret_cast<const QRgb*>(source.constScanLine(t.first + int(k))), cols,
                    row.data());
            }
            addWeighted(sum.data(), row.data(), stride, t.weights[k]);
        }
        store(sum.data(), reinterpret_cast<QRgb*>(out.scanLine(y)), target.width());
    }
    return out;
}

} // namespace pelomir
