#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>

namespace pelomir {

// The sizes that the pictures of an icon or cursor file give in their own headers (a PNG's
// IHDR, a bitmap's info header), not the directory's one-byte claims, which Qt goes by.
// A side too long for an int comes as -1. Entries whose header lies past the end are left out.
QList<QSize> iconEntrySizes(QByteArrayView file);

// The picture of the icon's entry as decoded, with the pixels that a 24-bit bitmap entry's
// AND mask clears made transparent (Qt keeps them opaque); other entries as they are. The
// entry's header is a plain one (withPlainBitmapHeaders).
QImage withIconMask(QByteArrayView file, int entry, QImage image);

// The icon with each bitmap entry's V4 or V5 info header cut to a plain 40-byte one (its
// channel masks kept after it), which Qt's reader takes for a plain one, misplacing every
// pixel; empty when no entry has such a header.
QByteArray withPlainBitmapHeaders(QByteArrayView file);

// The colour profile embedded in the entry's bitmap (a V5 header's); empty without one.
QByteArray iconEntryProfile(QByteArrayView file, int entry);

} // namespace pelomir
