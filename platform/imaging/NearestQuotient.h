#pragma once

#include <QtGlobal>
#include <cstddef>

namespace pelomir {

// Divides many sums by one divisor d, rounding to the nearest whole number with halves going
// up: (n + d / 2) / d, exactly as that division gives it, for quotients below 256 (sums up to
// 255 d), by a multiplication with the divisor's reciprocal in place of a division.
//
// Narrow form, for d below 2^22: with 2^L <= d < 2^(L + 1), s = 31 + L and m = ceil(2^s / d)
// (at most 2^31), x = n + d / 2 = q d + r with r < d gives x m / 2^s = q + (r + x e / 2^s) / d
// where e = m d - 2^s < d. As x < 256 d, x e < 2^(2L + 10) <= 2^s, so x m / 2^s rounds down
// to q. Wide form: a division in double precision, then one correction step.
class NearestQuotient {
public:
    // Divisors up to this take the narrow form.
    static constexpr quint64 kMaxNarrow = (quint64(1) << 22) - 1;
    // Divisors up to this are exact in the wide form.
    static constexpr quint64 kMaxWide = quint64(1) << 48;

    explicit NearestQuotient(quint64 divisor)
        : m_divisor(divisor ? divisor : 1), m_half(m_divisor / 2),
          m_inverse(1.0 / double(m_divisor)) {
        int log = 0;
        while (log < 21 && (m_divisor >> (log + 1)) != 0) {
            ++log;
        }
        m_shift = 31 + log;
        m_multiplier = quint32(((quint64(1) << m_shift) + m_divisor - 1) / m_divisor);
    }

    quint64 divisor() const { return m_divisor; }

    // For d at most kMaxNarrow and sums up to 255 d.
    int of(quint32 sum) const {
        return int((quint64(sum + quint32(m_half)) * m_multiplier) >> m_shift);
    }

    // For d at most kMaxWide and sums up to 255 d. The estimate is off by less than 2^-43
    // before it is rounded down, so it is the quotient, one less or one more.
    int of(quint64 sum) const {
        const qint64 n = qint64(sum + m_half);
        const qint64 d = qint64(m_divisor);
        const qint64 estimate = qint64(double(n) * m_inverse);
        const qint64 rest = n - estimate * d;
        return int(estimate - (rest < 0 ? 1 : 0) + (rest >= d ? 1 : 0));
    }

    // out[k] = of(sums[k]) for k < n, vectorised by the compiler in the narrow form.
    template <typename Sum>
    void ofEach(const Sum* __restrict sums, uchar* __restrict out, size_t n) const {
        size_t k = 0;
        if constexpr (sizeof(Sum) == 4) {
            const quint32 half = quint32(m_half);
            const quint32 multiplier = m_multiplier;
            const int shift = m_shift;
            for (const size_t blocks = n & ~size_t(15); k < blocks; ++k) {
                out[k] = uchar((quint64(sums[k] + half) * multiplier) >> shift);
            }
        }
        for (; k < n; ++k) {
            out[k] = uchar(of(sums[k]));
        }
    }

private:
    quint64 m_divisor;
    quint64 m_half;
    double m_inverse;
    quint32 m_multiplier = 0;
    int m_shift = 0;
};

} // namespace pelomir
