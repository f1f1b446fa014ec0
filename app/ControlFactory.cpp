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
    return d.fontFamily.isEmpty() ? skin::defaultFont() : skin::font(d.fontFamily, d.fontPixels);
}

} // namespace

std::unique_ptr<SkinFrame> makeSkinFrame(const ControlDescription& d) {
    auto frame = std::make_unique<SkinFrame>(d.name);
    frame->setSettings(skinSettings());
    return frame;
}

SkinControl* makeControlWidget(const ControlDescription& d, SkinWindow* w) {
    QWidget* widget = nullptr;
    SkinControl* control = nullptr;
    switch (d.kind) {
    case ControlKind::Frame:
    case ControlKind::FileDialog:
        return nullptr;
    case ControlKind::Button: {
        auto* b = new SkinButton(d.name, w);
        b->setText(d.caption);
        b->setAccessibleName(
            QString(d.caption).replace(QStringLiteral("\r\n"), QStringLiteral("，")));
        b->setTextColor(d.textColor);
        widget = b;
        control = b;
        break;
    }
    case ControlKind::Label: {
        auto* l = new SkinLabel(d.name, w);
        l->setText(d.caption);
        l->setTextColor(d.textColor);
        l->setAlignment(Qt::AlignCenter);
        widget = l;
        control = l;
        break;
    }
    case ControlKind::Edit: {
        auto* e = new SkinEdit(d.name, w);
        e->setText(d.caption);
        e->setTextColor(d.textColor);
        widget = e;
        control = e;
        break;
    }
    case ControlKind::Picture: {
        auto* p = new SkinPicture(d.name, w);
        widget = p;
        control = p;
        break;
    }
    }
    widget->setFont(fontOf(d));
    widget->setGeometry(d.rect);
    if (!d.toolTip.isEmpty()) {
        widget->setToolTip(d.toolTip); // the window shows it in lines (SkinWindow)
    }
    if (!d.accessibleName.isEmpty()) {
        widget->setAccessibleName(d.accessibleName);
    }
    return control;
}

} // namespace pelomir
