#pragma once

#include "platform/skin/SkinControl.h"

#include <QColor>
#include <QRect>
#include <QString>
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
    QString icon;
    std::vector<ControlDescription> controls; // stacking order, first on top
};

// The main window: its settings and thirteen controls.
const WindowDescription& mainWindowDescription();

// The starting pictures and skin images, built into the program.
namespace asset {
inline const QString Avatar = QStringLiteral(":/assets/avatar.jpg");
inline const QString Icon = QStringLiteral(":/assets/icon.png");
inline const QString SkinPanel = QStringLiteral(":/assets/skin_panel.png");
inline const QString SkinPhoto = QStringLiteral(":/assets/skin_photo.png");
inline const QString Badge = QStringLiteral(":/assets/badge.jpg");
inline const QString ProgramIcon = QStringLiteral(":/assets/pelomir.ico");
} // namespace asset

// True when every picture that the description refers to is present.
bool descriptionReadable();

} // namespace pelomir
