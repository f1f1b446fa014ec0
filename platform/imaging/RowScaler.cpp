#include "platform/imaging/RowScaler.h"

#include "platform/imaging/LanczosScaler.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace pelomir {

namespace {

// Source position i covers [i * t, (i + 1) * t) and target position j covers [j * s, (j + 1) * s)
// on a common scale, so every target position gathers exactly s from the sources.
template <typename Visit> void forEachOverlap(qint64 i, qint64 s, qint64 t, Visit visit) {
    const qint64 begin = i * t;
    const qint64 end = begin + t;
    for (qint64 j = begin / s; j * s < end; ++j) {
        const qint64 overlap = std::min(end, (j + 1) * s) - std::max(begin, j * s);
        visit(int(j), overlap, (j + 1) * s <= end);
    }
}

// The loops below first go through a multiple of 16 values, and their sums never overlap
// what is added to them: that way the compiler vectorises them at -O2 as well.
size_t wholeBlocks(size_t n) {
    return n & ~size_t(15);
}

// sum[k] += values[k] * weight.
template <typename Value>
void multiplyAdd(quint32* __restrict sum, const Value* __restrict values, size_t n,
                 quint32 weight) {
    size_t k = 0;
    for (const size_t blocks = wholeBlocks(n); k < blocks; ++k) {
        sum[k] += quint32(values[k]) * weight;
    }
    for (; k < n; ++k) {
        sum[k] += quint32(values[k]) * weight;
    }
}

// The same into 16-bit sums, for weighted rows that fit them.
void multiplyAdd(quint16* __restrict sum, const uchar* __restrict row, size_t n, quint16 weight) {
    size_t k = 0;
    for (const size_t blocks = wholeBlocks(n); k < blocks; ++k) {
        sum[k] = quint16(sum[k] + quint16(row[k]) * weight);
    }
    for (; k < n; ++k) {
        sum[k] = quint16(sum[k] + quint16(row[k]) * weight);
    }
}

void add(quint16* __restrict sum, const uchar* __restrict row, size_t n) {
    size_t k = 0;
    for (const size_t blocks = wholeBlocks(n); k < blocks; ++k) {
        sum[k] = quint16(sum[k] + row[k]);
    }
    for (; k < n; ++k) {
        sum[k] = quint16(sum[k] + row[k]);
    }
}

template <typename Value, typename Sum>
void widen(const Value* __restrict values, Sum* __restrict out, size_t n) {
    size_t k = 0;
    for (const size_t blocks = wholeBlocks(n); k < blocks; ++k) {
        out[k] = values[k];
    }
    for (; k < n; ++k) {
        out[k] = values[k];
    }
}

// By area in a direction that shrinks, then by Lanczos in the ones that grow.
QImage enlarged(const QImage& whole, QSize target) {
    const QSize between = whole.size().boundedTo(target);
    QImage base = whole;
    if (between != whole.size()) {
        RowScaler shrink(whole.rect(), between);
        for (int y = 0; y < whole.height(); ++y) {
            shrink.addRow(reinterpret_cast<const QRgb*>(whole.constScanLine(y)));
        }
        base = shrink.result();
    }
    return base.size() == target ? base : LanczosScaler::scaled(base, target);
}

} // namespace

RowScaler::RowScaler(QRect used, QSize target) : m_used(used), m_target(target) {
    if (used.isEmpty() || target.isEmpty()) {
        m_used = QRect(used.topLeft(), QSize(0, 0));
        return;
    }
    const bool enlarges = target.width() > used.width() || target.height() > used.height();
    // A picture of the target's own size is kept whole and copied, never averaged.
    m_whole =
        target == used.size() || (enlarges && qint64(used.width()) * used.height() <= kWholePixels);
    m_out = QImage(m_whole ? used.size() : target, QImage::Format_ARGB32_Premultiplied);
    m_out.fill(Qt::transparent);
    if (m_whole) {
        return;
    }
    // Whole multiples of a common divisor on both sides change neither the weights' ratios
    // nor the rounded averages, only how large the sums grow.
    const int across = std::gcd(used.width(), target.width());
    const int down = std::gcd(used.height(), target.height());
    m_across = {used.width() / across, target.width() / across};
    m_down = {used.height() / down, target.height() / down};
    for (qint64 j = 1; j <= target.width(); ++j) {
        const qint64 edge = j * m_across.used;
        const qint64 column = (edge - 1) / m_across.target;
        m_edges.push_back({int(column), quint32(edge - column * m_across.target)});
    }
    m_narrowDown = 0xff * m_down.used <= 0xffff;
    // Summing whole rows apart pays when a target row takes two or more of them.
    m_wholeRowsApart = m_down.used >= 3 * m_down.target;
    m_sum16.assign(size_t(used.width()) * 4, 0);
    if (!m_narrowDown) {
        m_sum.assign(m_sum16.size(), 0);
    }
    m_average = NearestQuotient(quint64(m_across.used) * quint64(m_down.used));
}

void RowScaler::addRow(const QRgb* row) {
    const int y = m_nextRow++;
    if (y < m_used.top() || y > m_used.bottom()) {
        return;
    }
    const QRgb* from = row + m_used.left();
    if (m_whole) {
        std::memcpy(m_out.scanLine(y - m_used.top()), from, size_t(m_used.width()) * 4);
        return;
    }
    addToAccumulator(reinterpret_cast<const uchar*>(from));
}

void RowScaler::addToAccumulator(const uchar* row) {
    const int sourceRow = m_nextRow - 1 - m_used.top();
    forEachOverlap(sourceRow, m_down.used, m_down.target,
                   [&](int j, qint64 overlap, bool finished) {
                       m_targetRow = j;
                       if (m_narrowDown) {
                           multiplyAdd(m_sum16.data(), row, m_sum16.size(), quint16(overlap));
                       } else if (m_wholeRowsApart && overlap == m_down.target) {
                           addWholeRow(row);
                       } else {
                           multiplyAdd(m_sum.data(), row, m_sum.size(), quint32(overlap));
                       }
                       m_started = true;
                       if (finished) {
                           finishTargetRow();
                       }
                   });
}

void RowScaler::addWholeRow(const uchar* row) {
    if (m_wholeRows == kMaxWholeRows) {
        foldWholeRows();
    }
    add(m_sum16.data(), row, m_sum16.size());
    ++m_wholeRows;
}

void RowScaler::foldWholeRows() {
    if (m_wholeRows == 0) {
        return;
    }
    multiplyAdd(m_sum.data(), m_sum16.data(), m_sum.size(), quint32(m_down.target));
    std::fill(m_sum16.begin(), m_sum16.end(), 0);
    m_wholeRows = 0;
}

// On the common scale, the sums up to position u are F(u) = (t - o) * S(i) + o * S(i + 1)
// with S(i) the sum of the columns before column i, i = (u - 1) / t and o = u - i * t, and a
// target column gathers F at its right edge less F at its left. Computed modulo 2^32 or 2^64:
// the differences, at most 255 times the divisor, come out whole.
template <typename Value, typename Sum>
void RowScaler::shrinkAcross(const Value* sums, Sum* before, Sum* totals) const {
    const size_t columns = size_t(m_used.width()) * 4; // a local: before may alias members
    widen(sums, before, columns);
    std::fill(before + columns, before + columns + 4, 0);
    Sum running[4] = {};
    for (size_t k = 0; k <= columns; k += 4) {
        for (int c = 0; c < 4; ++c) {
            const Sum column = before[k + c];
            before[k + c] = running[c];
            running[c] += column;
        }
    }
    const Sum t = Sum(m_across.target);
    Sum left[4] = {};
    for (const Edge& edge : m_edges) {
        const Sum* at = before + size_t(edge.column) * 4;
        const Sum o = Sum(edge.offset);
        for (int c = 0; c < 4; ++c) {
            const Sum right = (t - o) * at[c] + o * at[c + 4];
            totals[c] = right - left[c];
            left[c] = right;
        }
        totals += 4;
    }
}

template <typename Value> void RowScaler::divideRow(const Value* sums, uchar* out) {
    const size_t columns = size_t(m_used.width()) * 4;
    const size_t n = size_t(m_target.width()) * 4;
    if (m_average.divisor() <= NearestQuotient::kMaxNarrow) {
        m_narrowScratch.resize(columns + 4 + n);
        quint32* totals = m_narrowScratch.data() + columns + 4;
        shrinkAcross(sums, m_narrowScratch.data(), totals);
        m_average.ofEach(totals, out, n);
    } else {
        m_wideScratch.resize(columns + 4 + n);
        quint64* totals = m_wideScratch.data() + columns + 4;
        shrinkAcross(sums, m_wideScratch.data(), totals);
        m_average.ofEach(totals, out, n);
    }
}

void RowScaler::finishTargetRow() {
    if (!m_started || m_targetRow >= m_target.height()) {
        return;
    }
    uchar* out = m_out.scanLine(m_targetRow);
    if (m_narrowDown) {
        divideRow(m_sum16.data(), out);
        std::fill(m_sum16.begin(), m_sum16.end(), 0);
    } else {
        foldWholeRows();
        divideRow(m_sum.data(), out);
        std::fill(m_sum.begin(), m_sum.end(), 0);
    }
    m_started = false;
}

QImage RowScaler::result() {
    if (m_out.isNull()) {
        return {};
    }
    if (m_whole) {
        return m_out.size() == m_target ? m_out : enlarged(m_out, m_target);
    }
    finishTargetRow(); // a row cut short: the missing part counts as transparent
    return m_out;
}

} // namespace pelomir
