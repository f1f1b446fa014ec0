#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelomir::avatar {

// QQ's public avatar host, which serves /headimg_dl over plain HTTP.
inline const QByteArray kHost = QByteArrayLiteral("q.qlogo.cn");
// The site that the request names as its source.
inline const QByteArray kSourceSite = QByteArrayLiteral("zelvor.example");

// The QQ number in what was typed: surrounding white space ignored, then 5
// to 12 ASCII digits. Anything else gives nothing.
std::optional<QString> qqNumber(const QString& typed);

// http://<host>/headimg_dl?bs=qq&dst_uin=<number>&src_uin=<site>&fid=blog&spec=100,
// the number percent-encoded whatever it holds.
QByteArray avatarUrl(const QString& number, const QByteArray& host = kHost);

} // namespace pelomir::avatar
