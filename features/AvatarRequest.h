#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelomir::avatar {

// QQ's public avatar host, which serves /headimg_dl over plain HTTP.
inline const QByteArray kHost = QByteArrayLiteral("q.qlogo.cn");
// The site that the request names as its source.
inline const QByteArray kSourceSite = QByteArrayLiteral("zelvor.example");

// What was typed, as the number box keeps it: compatibility forms folded (NFKC, so
// full-width digits and spaces become ASCII ones) and invisible format characters
// (zero-width spaces, direction marks and overrides, byte-order marks) dropped.
QString typedDigits(const QString& typed);

// The QQ number in what was typed: typedDigits() of it, surrounding white space
// ignored, must be 5 to 12 ASCII digits. Anything else gives nothing.
std::optional<QString> qqNumber(const QString& typed);

// Whether an answer that is no picture is a web page, as a network's sign-in page is:
// by its Content-Type or by the start of its body.
bool isWebPage(const QByteArray& body, const QByteArray& contentType);

// The avatar's sides in pixels that the host serves: the download's, and its largest.
inline constexpr int kDownloadSide = 100;
inline constexpr int kLargestSide = 640;

// http://<host>/headimg_dl?bs=qq&dst_uin=<number>&src_uin=<site>&fid=blog&spec=<side>,
// the number percent-encoded whatever it holds.
QByteArray avatarUrl(const QString& number, const QByteArray& host = kHost,
                     int side = kDownloadSide);

} // namespace pelomir::avatar
