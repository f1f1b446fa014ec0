#pragma once

#include "features/EditorView.h"

#include <QByteArray>
#include <QImage>

namespace pelomir {

class AvatarDocument;

// What the avatar box shows on screen, the icon over it included and the window's overlays
// left out: the picture that saving writes and copying puts on the clipboard.
QImage captureAvatar(const AvatarDocument& document, const ScreenLook& look);

// The JPEG file that saving writes for a capture; empty when it cannot be made.
QByteArray avatarJpeg(const QImage& capture);
// Why a picture could not be encoded: the installation lacks libjpeg, or it just could not.
QString pictureNotMadeReason();

// What the hint line says when a copy could not be made: try again, or reinstall when the
// JPEG library is missing.
QString copyFailedReason();

// Puts the capture on the clipboard as a picture, and as the very JPEG file that saving
// would write for programs that ask for one. False when there was nothing to capture.
bool copyAvatar(const AvatarDocument& document, const ScreenLook& look);

} // namespace pelomir
