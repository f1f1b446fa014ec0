// Renders the gallery's icons over an avatar for a look, each where choosing it puts it, as the
// window shows it (150-pixel avatar) and as an export draws it (640 pixels):
//   QT_QPA_PLATFORM=offscreen render_gallery OUTPUT_DIR [AVATAR_PICTURE]
// writes OUTPUT_DIR/gallery_sheet.png and OUTPUT_DIR/gallery_640_<name>.png. The avatar is
// the starting one unless a picture is named; it comes framed as a new picture does.
#include "app/ControlNames.h"
#include "app/GalleryIcons.h"
#include "app/WindowDescription.h"
#include "features/AvatarRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

using namespace pelomir;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document as the window starts it, with the avatar and the chosen icon in its place.
void compose(AvatarDocument& doc, const PictureRef& avatar, const GalleryIcon& icon) {
    doc.setPicture(Layer::Avatar, avatar);
    doc.setFraming(Framing::arrivalFor(avatar->image().size()));
    const PictureRef picture = holdPicture(bytesOf(icon.resource)).picture;
    doc.setPicture(Layer::Icon, picture);
    if (picture) {
        doc.setIconPlace(
            icon.spot.placeFor(picture->image(), doc.boxSize(), QSizeF(doc.iconBaseSize())));
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: render_gallery OUTPUT_DIR [AVATAR_PICTURE]\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString avatarPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : asset::Avatar;
    const PictureRef avatar = holdPicture(bytesOf(avatarPath)).picture;
    if (!avatar) {
        std::fputs("the avatar picture cannot be read\n", stderr);
        return 1;
    }
    QRect avatarBox;
    QRect iconBox;
    for (const ControlDescription& d : mainWindowDescription().controls) {
        if (d.name == names::AvatarBox) {
            avatarBox = d.rect;
        } else if (d.name == names::IconBox) {
            iconBox = d.rect;
        }
    }
    const auto& icons = galleryIcons();
    const int cell = 170;
    const int columns = 4;
    const int rows = int(icons.size() + columns - 1) / columns;
    QImage sheet(columns * cell, rows * (cell + 24), QImage::Format_RGB32);
    sheet.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&sheet);
    p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 12));
    bool ok = true;
    for (size_t i = 0; i < icons.size(); ++i) {
        AvatarDocument doc(avatarBox.size(), iconBox.translated(-avatarBox.topLeft()));
        compose(doc, avatar, icons[i]);
        const QPoint at(int(i % columns) * cell + 10, int(i / columns) * (cell + 24) + 10);
        p.drawImage(at, AvatarRenderer::render(doc, 1));
        p.drawText(QRect(at + QPoint(0, 152), QSize(150, 24)), Qt::AlignCenter, icons[i].label);
        const QString name = QFileInfo(icons[i].resource).baseName();
        const qreal hd = 640.0 / doc.boxSize().width();
        ok = AvatarRenderer::render(doc, hd, QImage(), AvatarRenderer::Use::Once)
                 .save(out.filePath("gallery_640_" + name + ".png")) &&
             ok;
    }
    p.end();
    return sheet.save(out.filePath(QStringLiteral("gallery_sheet.png"))) && ok ? 0 : 1;
}
