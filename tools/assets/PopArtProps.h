/*
 * Gives the poster's painters one coordinate system, palette and ink pen, so separately drawn
 * parts line up and match.
 */
#pragma once

#include <QColor>
#include <QPen>

class QPainter;

namespace pelomir::assets::popart {

// Poster canvas and palette shared by the singer and his props.
inline constexpr double kW = 274;
inline constexpr double kH = 275;
// Half of kW: the vertical axis that the face is mirrored about.
inline constexpr double kCx = 137;

inline const QColor kInk(0x14, 0x12, 0x18);
inline const QColor kCyan(0x2b, 0xc0, 0xe8);
inline const QColor kCyanDots(0x17, 0x86, 0xc8);
inline const QColor kYellow(0xff, 0xdd, 0x3c);
inline const QColor kRed(0xe8, 0x23, 0x2c);
inline const QColor kMagenta(0xe4, 0x33, 0x82);
inline const QColor kSkin(0xff, 0xcb, 0xa4);
inline const QColor kSkinDots(0xe8, 0x6e, 0x5a);

// Round caps and joins keep thick outlines from growing spikes at sharp corners.
inline QPen inkPen(double width) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void paintMicrophoneHand(QPainter& p);
void paintNotes(QPainter& p);
void paintTitle(QPainter& p);
void paintFrame(QPainter& p);

} // namespace pelomir::assets::popart
