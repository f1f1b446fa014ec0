#pragma once

#include <QString>

namespace pelomir {

class RunTime;
class SkinControl;
struct PictureSource;

// The box that a picture dropped or pasted over a control goes to: the icon
// box when it is that control, otherwise the avatar box.
QString pictureBoxFor(const SkinControl* front);

// Shows a dropped or pasted picture in the box, as the import buttons do: a
// file goes through loadPictureFile(); picture data that the box cannot show
// leaves the box as it was and a message says why. True when the box took
// the picture.
bool takePicture(RunTime& runTime, const QString& boxName, const PictureSource& source);

} // namespace pelomir
