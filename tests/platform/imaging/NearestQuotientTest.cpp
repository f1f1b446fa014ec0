/*
 * Checks NearestQuotient against plain rounded integer division, with sums held in 32 and in 64
 * bits. Divisors from 1 to 600 are tried with each whole sum from 0 to 255 d, larger ones only
 * around the sums where the rounded result changes. Both tests hand their sums to one helper,
 * which holds the single and the row form against the division.
 */
#include "platform/imaging/NearestQuotient.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using namespace pelomir;

namespace {

// Adding half the divisor first makes the truncating division round, with ties going up: 5 by 2
// gives (5 + 1) / 2 = 3.
int plainNearest(quint64 sum, quint64 divisor) {
    return int((sum + divisor / 2) / divisor);
}

// Whether both the single and the row form give what the division gives for these sums.
template <typename Sum>
bool matches(const NearestQuotient& quotient, const std::vector<Sum>& sums) {
    // Row results are uchar, so the comparison can only hold for quotients up to 255.
    std::vector<uchar> row(sums.size());
    quotient.ofEach(sums.data(), row.data(), sums.size());
    for (size_t k = 0; k < sums.size(); ++k) {
        const int want = plainNearest(sums[k], quotient.divisor());
        if (quotient.of(sums[k]) != want || row[k] != want) {
            return false;
        }
    }
    return true;
}

// The sums where the quotient steps, and either side of them, up to 255 d.
template <typename Sum> std::vector<Sum> sumsAtSteps(quint64 divisor) {
    std::vector<Sum> sums;
    const quint64 half = divisor / 2;
    for (quint64 q = 0; q <= 255; ++q) {
        const quint64 step = q * divisor; // (step - half) / d rounds to q
        // For d = 10 and q = 3 the sums are 24, 25, 26, 29, 30, 31 and 34: 24 still rounds to 2,
        // 25 is the first to give 3. At q = 0, step - 1 wraps round to a huge value, which the
        // limit below drops.
        for (const quint64 around : {step - 1, step, step + 1, step + half - 1, step + half,
                                     step + half + 1, step + divisor - 1}) {
            const quint64 sum = around - std::min(around, half);
            if (sum <= 255 * divisor) {
                sums.push_back(Sum(sum));
            }
        }
    }
    return sums;
}

} // namespace

class NearestQuotientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesDivisionForEverySmallSum();
    void matchesDivisionWhereTheQuotientSteps_data();
    void matchesDivisionWhereTheQuotientSteps();
};

void NearestQuotientTest::matchesDivisionForEverySmallSum() {
    for (quint64 d = 1; d <= 600; ++d) {
        std::vector<quint32> narrow(255 * d + 1);
        std::vector<quint64> wide(narrow.size());
        for (size_t sum = 0; sum < narrow.size(); ++sum) {
            narrow[sum] = quint32(sum);
            wide[sum] = sum;
        }
        const NearestQuotient quotient(d);
        QVERIFY2(matches(quotient, narrow) && matches(quotient, wide),
                 qPrintable(QString::number(d)));
    }
}

void NearestQuotientTest::matchesDivisionWhereTheQuotientSteps_data() {
    QTest::addColumn<quint64>("most");
    QTest::addColumn<bool>("narrow");

    QTest::newRow("narrow") << NearestQuotient::kMaxNarrow << true;
    QTest::newRow("wide") << NearestQuotient::kMaxWide << false;
}

void NearestQuotientTest::matchesDivisionWhereTheQuotientSteps() {
    QFETCH(quint64, most);
    QFETCH(bool, narrow);
    QRandomGenerator random(17);
    // Powers of two and their neighbours, where the narrow form's shift changes.
    QList<quint64> divisors{most, most - 1, (most + 1) / 2 - 1, (most + 1) / 2 + 1, 4095,
                            4096, 4097};
    for (int i = 0; i < 2000; ++i) {
        // Starts at 601 because the other test covers the divisors up to 600. The bound is
        // exclusive, so the largest drawn is most - 1.
        divisors.append(601 + random.bounded(quint64(most - 601)));
    }
    for (const quint64 d : divisors) {
        const NearestQuotient quotient(d);
        const bool same = narrow ? matches(quotient, sumsAtSteps<quint32>(d))
                                 : matches(quotient, sumsAtSteps<quint64>(d));
        QVERIFY2(same, qPrintable(QString::number(d)));
    }
}

QTEST_GUILESS_MAIN(NearestQuotientTest)
#include "NearestQuotientTest.moc"
