#pragma once

#include "features/AvatarDocument.h"

#include <QString>
#include <vector>

namespace pelomir::test {

// What the document shows, told by the steps of a script that brought it: "a3 i- (10,20)" for
// the avatar's picture of step 3 (the first that brought it), an icon picture that no step
// brought, and the icon moved by (10, 20) from `start`. brought[i] is step i's picture, or
// nullptr when it brought none.
inline QString shownBy(const AvatarDocument& document, const std::vector<PictureRef>& brought,
                       QPoint start) {
    const auto source = [&](Layer layer) {
        for (size_t i = 0; i < brought.size(); ++i) {
            if (brought[i] && brought[i] == document.picture(layer)) {
                return QString::number(i);
            }
        }
        return QStringLiteral("-");
    };
    const QPoint moved = document.iconPos() - start;
    return QStringLiteral("a%1 i%2 (%3,%4)")
        .arg(source(Layer::Avatar), source(Layer::Icon))
        .arg(moved.x())
        .arg(moved.y());
}

} // namespace pelomir::test
