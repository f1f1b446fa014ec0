#pragma once

#include <QDateTime>
#include <QString>

namespace pelomir {

// "2024年3月5日14时7分9秒": no leading zeros; trailing zero parts of the time
// are left out (18:00:00 gives "…18时", midnight gives the date alone).
QString dateTimeText(const QDateTime& moment);

} // namespace pelomir
