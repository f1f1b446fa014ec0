#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSize>

namespace pelomir {

// The sizes that the pictures of an icon or cursor file give in their own headers (a PNG's
// IHDR, a bitmap's info header), not the directory's one-byte claims, which Qt goes by.
// A side too long for an int comes as -1. Entries whose header lies past the end are left out.
QList<QSize> iconEntrySizes(QByteArrayView file);

} // namespace pelomir
