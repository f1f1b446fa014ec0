#pragma once

#include <QString>
#include <QStringList>

namespace pelomir {

// The font families the words' editor offers: those with Chinese, Japanese or Korean
// characters first (Simplified Chinese ones before the others), then the rest, each group
// in the system's order.
QStringList textFamilies();

// The families the editor would start with, the first found first: 微软雅黑 on Windows, Noto
// Sans CJK SC or WenQuanYi Micro Hei elsewhere.
QStringList preferredTextFamilies();

// The first of preferred that families holds; otherwise the first of families (a CJK one when
// there is one, as textFamilies() puts them first); empty for none.
QString defaultTextFamily(const QStringList& families,
                          const QStringList& preferred = preferredTextFamilies());

} // namespace pelomir
