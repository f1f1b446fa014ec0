#pragma once

#include "platform/skin/SkinControl.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace pelomir {

// One control of the window as the description gives it.
struct ControlDescription {
    ControlKind kind;
    QString name;
    QRect rect;
    QString caption;
    QString fontFamily; // empty: the skin's default font
    int fontPixels = 0;
    QColor textColor = Qt::black;
    QString picture; // resource path of the starting picture
    QString toolTip;
    QString accessibleName; // empty: the caption
};

struct WindowDescription {
    QString caption;
    QSize size;
    QStringList icon;                         // the program icon, at several sizes
    std::vector<ControlDescription> controls; // stacking order, first on top
};

// The main window: its settings and thirteen controls.
const WindowDescription& mainWindowDescription();

// The starting pictures and skin images, built into the program.
namespace asset {
inline const QString Avatar = QStringLiteral(":/assets/avatar.png");
inline const QString Icon = QStringLiteral(":/assets/icon.png");
inline const QString SkinPanel = QStringLiteral(":/assets/skin_panel.png");
inline const QString SkinPhoto = QStringLiteral(":/assets/skin_photo.png");
inline const QString Badge = QStringLiteral(":/assets/badge.png");
// The window's icon at the sizes window systems ask for; larger ones come from the icon
// theme, which the desktop entry names.
inline const QStringList ProgramIcon = {
    QStringLiteral(":/assets/icons/hicolor/16x16/apps/pelomir.png"),
    QStringLiteral(":/assets/icons/hicolor/32x32/apps/pelomir.png"),
    QStringLiteral(":/assets/icons/hicolor/48x48/apps/pelomir.png"),
    QStringLiteral(":/assets/icons/hicolor/64x64/apps/pelomir.png"),
    QStringLiteral(":/assets/icons/hicolor/128x128/apps/pelomir.png"),
};
} // namespace asset

// True when every picture that the description refers to is present.
bool descriptionReadable();

} // namespace pelomir
