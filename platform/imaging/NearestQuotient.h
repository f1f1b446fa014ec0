#pragma once

#include <QtGlobal>

namespace pelomir {

// Divides many sums by one divisor d, rounding to the nearest whole number with halves going
// up: (n + d / 2) / d, exactly as that division gives it, for quotients below 256 (sums up to
// 255.5 d), by a multiplication with the divisor's reciprocal and one correction step in place
// of a division.
class NearestQuotient {
public:
    // Divisors up to this keep the 32-bit form.
    static constexpr quint64 kMaxNarrow = (quint64(1) << 24) - 1;
    // Divisors up to this are exact in the 64-bit form.
    static constexpr quint64 kMaxWide = quint64(1) << 48;

    explicit NearestQuotient(quint64 divisor)
        : m_divisor(divisor), m_half(divisor / 2),
          m_reciprocal((quint64(1) << 32) / (divisor ? divisor : 1)),
          m_inverse(1.0 / double(divisor ? divisor : 1)) {}

    quint64 divisor() const { return m_divisor; }

    // For sums up to 255.5 d with d at most kMaxNarrow, so n + d / 2 stays below 2^32.
    int of(quint32 sum) const {
        // n * floor(2^32 / d) / 2^32 > n / d - n / 2^32 > n / d - 1: the estimate is the
        // quotient or one less.
        const quint32 n = sum + quint32(m_half);
        const quint32 estimate = quint32((quint64(n) * m_reciprocal) >> 32);
        const quint32 rest = n - estimate * quint32(m_divisor);
        return int(estimate + (rest >= m_divisor ? 1 : 0));
    }

    // For sums up to 255.5 d with d at most kMaxWide. The estimate is off by less than
    // 2^-43 before truncation, so it is the quotient, one less or one more.
    int of(quint64 sum) const {
        const qint64 n = qint64(sum + m_half);
        const qint64 d = qint64(m_divisor);
        const qint64 estimate = qint64(double(n) * m_inverse);
        const qint64 rest = n - estimate * d;
        return int(estimate - (rest < 0 ? 1 : 0) + (rest >= d ? 1 : 0));
    }

private:
    quint64 m_divisor;
    quint64 m_half;
    quint64 m_reciprocal; // 2^32 / d, rounded down
    double m_inverse;
};

} // namespace pelomir
