#include "platform/imaging/NearestQuotient.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pelomir;

namespace {

int plainNearest(quint64 sum, quint64 divisor) {
    return int((sum + divisor / 2) / divisor);
}

// The sums where the quotient steps, and either side of them, up to 255.5 d.
template <typename Sum> bool matchesAtSteps(quint64 divisor) {
    const NearestQuotient quotient(divisor);
    const quint64 most = 255 * divisor + divisor / 2;
    for (quint64 q = 0; q <= 256; ++q) {
        const quint64 step = q * divisor;
        for (const quint64 around : {step - 1, step, step + 1, step + divisor / 2 - 1,
                                     step + divisor / 2, step + divisor / 2 + 1}) {
            const quint64 sum = around - std::min(around, divisor / 2);
            if (sum <= most && quotient.of(Sum(sum)) != plainNearest(sum, divisor)) {
                return false;
            }
        }
    }
    return true;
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
        const NearestQuotient quotient(d);
        for (quint64 sum = 0; sum <= 255 * d + d / 2; ++sum) {
            if (quotient.of(quint32(sum)) != plainNearest(sum, d) ||
                quotient.of(sum) != plainNearest(sum, d)) {
                QFAIL(qPrintable(QStringLiteral("%1 / %2").arg(sum).arg(d)));
            }
        }
    }
}

void NearestQuotientTest::matchesDivisionWhereTheQuotientSteps_data() {
    QTest::addColumn<quint64>("least");
    QTest::addColumn<quint64>("most");
    QTest::addColumn<bool>("narrow");

    QTest::newRow("narrow") << quint64(601) << NearestQuotient::kMaxNarrow << true;
    QTest::newRow("wide") << quint64(601) << NearestQuotient::kMaxWide << false;
}

void NearestQuotientTest::matchesDivisionWhereTheQuotientSteps() {
    QFETCH(quint64, least);
    QFETCH(quint64, most);
    QFETCH(bool, narrow);
    QRandomGenerator random(17);
    QList<quint64> divisors{most, most - 1, (most + 1) / 2, (most + 1) / 2 + 1};
    for (int i = 0; i < 2000; ++i) {
        divisors.append(least + random.bounded(quint64(most - least)));
    }
    for (const quint64 d : divisors) {
        const bool same = narrow ? matchesAtSteps<quint32>(d) : matchesAtSteps<quint64>(d);
        QVERIFY2(same, qPrintable(QString::number(d)));
    }
}

QTEST_GUILESS_MAIN(NearestQuotientTest)
#include "NearestQuotientTest.moc"
