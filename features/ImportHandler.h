#pragma once

#include <QString>

namespace pelomir {

class RunTime;

// Asks for a picture file with the window's file dialog and shows it in the
// picture box of that name. A cancelled dialog changes nothing.
void importPicture(RunTime& runTime, const QString& boxName);

// Reads the file and shows it in the box. Only a file whose first bytes name a
// picture format is read on, and never past kMaxPictureBytes. When the file
// cannot be read or is no picture the box can show, the box keeps its picture
// and a message says why. True when the box took the picture.
bool loadPictureFile(RunTime& runTime, const QString& boxName, const QString& path);

} // namespace pelomir
