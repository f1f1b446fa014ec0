#include "features/AvatarRequest.h"

namespace pelomir::avatar {

std::optional<QString> qqNumber(const QString& typed) {
    const QString number = typed.trimmed();
    if (number.size() < 5 || number.size() > 12) {
        return std::nullopt;
    }
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    return number;
}

QByteArray avatarUrl(const QString& number, const QByteArray& host) {
    return QByteArrayLiteral("http://") + host + QByteArrayLiteral("/headimg_dl?bs=qq&dst_uin=") +
           number.toUtf8().toPercentEncoding() + QByteArrayLiteral("&src_uin=") + kSourceSite +
           QByteArrayLiteral("&fid=blog&spec=100");
}

} // namespace pelomir::avatar
