#pragma once

#include "platform/skin/SkinControl.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>

class QPainter;

namespace pelomir {

// 窗口EX: the skin control. It is never shown as a control of its own; its
// settings describe how the window that carries it is drawn.
class SkinFrame : public SkinControl {
public:
    struct Settings {
        int borderType = 3;
        QColor firstColor{128, 128, 128, 150};
        QColor secondColor{255, 255, 255, 140};
        QImage panel;      // image set entry "窗口"; only its border colour is kept
        QImage photograph; // background picture, shown blurred
        QImage badge;
        QString badgeToolTip; // what the badge is, shown when the pointer rests on it
        bool transparentWindow = false;
        int opacity = 255;
        QFont font;
        QColor textColor = Qt::black;
        QString text;
    };

    explicit SkinFrame(const QString& name);

    const Settings& settings() const { return m_settings; }
    void setSettings(Settings settings);

    // Draws the window's background at the given logical size, rendered for
    // dpr device pixels per logical pixel; kept until the size or dpr changes.
    void paintBackground(QPainter& p, QSize size, qreal dpr) const;
    // Where the badge shows on a window of that size; empty without one.
    QRectF badgeRect(QSize size) const;

private:
    QPixmap renderBackground(QSize size, qreal dpr) const;
    QImage photographLayer(QSize size, qreal dpr) const;
    void paintPanel(QPainter& p, QSize size) const;
    void paintBadge(QPainter& p, QSize size) const;

    Settings m_settings;
    QColor m_border{160, 160, 160};
    mutable QPixmap m_cache;
};

} // namespace pelomir
