/*
 * Checks the Chinese text made from a date and time, row by row. The date is written in full, and
 * the time stops after its last part that is not zero, so midnight leaves the date alone.
 */
#include "platform/os/DateTimeText.h"

#include <QTest>

using namespace pelomir;

class DateTimeTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        const auto at = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
        };
        QTest::newRow("all parts") << at(2024, 3, 5, 14, 7, 9) << "2024年3月5日14时7分9秒";
        QTest::newRow("no seconds") << at(2024, 11, 20, 9, 30, 0) << "2024年11月20日9时30分";
        QTest::newRow("whole hour") << at(2024, 11, 20, 18, 0, 0) << "2024年11月20日18时";
        QTest::newRow("midnight") << at(2025, 1, 1, 0, 0, 0) << "2025年1月1日";
        // A second that is not zero brings out the hour and minute before it, even as 0; no part
        // is padded to two digits.
        QTest::newRow("seconds only") << at(2024, 3, 5, 0, 0, 7) << "2024年3月5日0时0分7秒";
        QTest::newRow("minute past midnight") << at(2024, 3, 5, 0, 1, 0) << "2024年3月5日0时1分";
        QTest::newRow("two digits") << at(2030, 12, 31, 23, 59, 59) << "2030年12月31日23时59分59秒";
    }
    void text() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        QCOMPARE(dateTimeText(moment), expected);
    }
};

QTEST_GUILESS_MAIN(DateTimeTextTest)
#include "DateTimeTextTest.moc"
