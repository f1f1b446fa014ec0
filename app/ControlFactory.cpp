/*
 * Turns a control's description into the matching skin object, by two ways in. makeSkinFrame gives
 * the frame to its caller, while makeControlWidget picks a class by kind and lets placed set what
 * the kinds share before it adds caption, text colour and alignment. Neither puts a picture into a
 * picture box or images into the frame.
 */
#include "app/ControlFactory.h"

#include "app/WindowDescription.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinFrame.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinStyle.h"
#include "platform/skin/SkinWindow.h"

namespace pelomir {

namespace {

// The skin's settings but its images, which arrive later (StartingPictures).
SkinFrame::Settings skinSettings() {
    SkinFrame::Settings s;
    s.borderType = 3;
    s.firstColor = QColor(128, 128, 128, 150);
    s.secondColor = QColor(255, 255, 255, 140);
    s.transparentWindow = false;
    s.opacity = 255;
    s.font = skin::font(skin::kSongTi, 12);
    s.textColor = Qt::black;
    return s;
}

QFont fontOf(const ControlDescription& d) {
    // Without a family the default font is taken whole and fontPixels is not read.
    return d.fontFamily.isEmpty() ? skin::defaultFont() : skin::font(d.fontFamily, d.fontPixels);
}

// A control of kind T with what every control takes from its description.
template <typename T> T* placed(const ControlDescription& d, SkinWindow* w) {
    auto* control = new T(d.name, w);
    control->setFont(fontOf(d));
    control->setGeometry(d.rect);
    if (!d.toolTip.isEmpty()) {
        control->setToolTip(d.toolTip); // the window shows it in lines (SkinWindow)
    }
    if (!d.accessibleName.isEmpty()) {
        control->setAccessibleName(d.accessibleName);
    }
    return control;
}

} // namespace

std::unique_ptr<SkinFrame> makeSkinFrame(const ControlDescription& d) {
    auto frame = std::make_unique<SkinFrame>(d.name);
    frame->setSettings(skinSettings());
    return frame;
}

SkinControl* makeControlWidget(const ControlDescription& d, SkinWindow* w) {
    switch (d.kind) {
    case ControlKind::Frame:
    case ControlKind::FileDialog:
        // Nothing was made for these two, so a caller has to test the result before using it.
        return nullptr;
    case ControlKind::Button: {
        auto* b = placed<SkinButton>(d, w);
        b->setText(d.caption);
        // placed has set a name only if the description holds one. Otherwise the caption serves,
        // with its line break turned into a comma: "A\r\nB" becomes "A，B".
        if (d.accessibleName.isEmpty()) {
            b->setAccessibleName(
                QString(d.caption).replace(QStringLiteral("\r\n"), QStringLiteral("，")));
        }
        b->setTextColor(d.textColor);
        return b;
    }
    case ControlKind::Label: {
        auto* l = placed<SkinLabel>(d, w);
        l->setText(d.caption);
        l->setTextColor(d.textColor);
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    case ControlKind::Edit: {
        auto* e = placed<SkinEdit>(d, w);
        e->setText(d.caption);
        e->setTextColor(d.textColor);
        return e;
    }
    case ControlKind::Picture:
        return placed<SkinPicture>(d, w);
    }
    return nullptr;
}

} // namespace pelomir
