#pragma once

// BMP and TIFF fixtures built field by field, for the layouts no image writer makes.
#include <QByteArray>
#include <QRgb>
#include <QString>

using SavePicture = void (*)(const QString& name, const QByteArray& bytes);
using GridColour = QRgb (*)(int x, int y); // the 4 x 3 grid of the other fixtures

void writeRawBmps(SavePicture save, GridColour colourAt);
void writeRawTiffs(SavePicture save, GridColour colourAt);
