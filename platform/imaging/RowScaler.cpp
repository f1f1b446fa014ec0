#include "platform/imaging/RowScaler.h"

#include <algorithm>
#include <cstring>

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
    const qint64 s = used.width();
    const qint64 t = target.width();
    for (int i = 0; i < used.width(); ++i) {
        forEachOverlap(i, s, t, [&](int j, qint64 overlap, bool) {
            m_shares.push_back({i, j, quint32(overlap)});
        });
    }
    m_rowSum.assign(size_t(target.width()) * 4, 0);
    m_sum.assign(size_t(target.width()) * 4, 0);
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
    addToAccumulator(from);
}

void RowScaler::addToAccumulator(const QRgb* row) {
    std::fill(m_rowSum.begin(), m_rowSum.end(), 0);
    quint32* across = m_rowSum.data();
    for (const Share& share : m_shares) {
        const QRgb p = row[share.source];
        quint32* out = across + size_t(share.target) * 4;
        out[0] += qAlpha(p) * share.weight;
        out[1] += qRed(p) * share.weight;
        out[2] += qGreen(p) * share.weight;
        out[3] += qBlue(p) * share.weight;
    }
    const qint64 s = m_used.height();
    const qint64 t = m_target.height();
    const int sourceRow = m_nextRow - 1 - m_used.top();
    forEachOverlap(sourceRow, s, t, [&](int j, qint64 overlap, bool finished) {
        m_targetRow = j;
        for (size_t k = 0; k < m_sum.size(); ++k) {
            m_sum[k] += quint64(across[k]) * quint64(overlap);
        }
        m_started = true;
        if (finished) {
            finishTargetRow();
        }
    });
}

void RowScaler::finishTargetRow() {
    if (!m_started || m_targetRow >= m_target.height()) {
        return;
    }
    const quint64 total = quint64(m_used.width()) * quint64(m_used.height());
    auto average = [&](quint64 sum) { return int((sum + total / 2) / total); };
    QRgb* out = reinterpret_cast<QRgb*>(m_out.scanLine(m_targetRow));
    for (int x = 0; x < m_target.width(); ++x) {
        const quint64* p = m_sum.data() + size_t(x) * 4;
        out[x] = qRgba(average(p[1]), average(p[2]), average(p[3]), average(p[0]));
    }
    std::fill(m_sum.begin(), m_sum.end(), 0);
    m_started = false;
}

QImage RowScaler::result() {
    if (m_out.isNull()) {
        return {};
    }
    if (m_whole) {
        return m_out.size() == m_target
                   ? m_out
                   : m_out.scaled(m_target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    finishTargetRow(); // a row cut short: the missing part counts as transparent
    return m_out;
}

} // namespace pelomir
