// Renders the gallery's icons over the sample avatar for a look, as the window shows them
// (150-pixel avatar, 60-pixel icon) and as an export would (640 pixels):
//   QT_QPA_PLATFORM=offscreen render_gallery OUTPUT_DIR
// writes OUTPUT_DIR/gallery_sheet.png and OUTPUT_DIR/gallery_640_<name>.png.
#include "app/GalleryIcons.h"
#include "app/WindowDescription.h"
#include "platform/imaging/PictureDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

using namespace pelomir;

namespace {

// The avatar `box` pixels wide with the icon over it: a frame covers it all, a decoration
// takes 40 % of the width near the top, keeping its proportions.
QImage composite(const QImage& avatar, const GalleryIcon& icon, int box) {
    QImage out = avatar.scaled(box, box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize own = PictureDecoder::readBuiltIn(icon.resource).size();
    const QSize size = icon.coversAvatar
                           ? QSize(box, box)
                           : own.scaled(box * 2 / 5, box * 2 / 5, Qt::KeepAspectRatio);
    const QImage art = PictureDecoder::readBuiltIn(icon.resource, size);
    const QPoint at = icon.coversAvatar ? QPoint(0, 0) : QPoint(box / 10, box / 20);
    QPainter p(&out);
    p.drawImage(at, art);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: render_gallery OUTPUT_DIR\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QImage avatar = PictureDecoder::readBuiltIn(asset::Avatar);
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
        const QPoint at(int(i % columns) * cell + 10, int(i / columns) * (cell + 24) + 10);
        p.drawImage(at, composite(avatar, icons[i], 150));
        p.drawText(QRect(at + QPoint(0, 152), QSize(150, 24)), Qt::AlignCenter, icons[i].label);
        const QString name = QFileInfo(icons[i].resource).baseName();
        ok = composite(avatar, icons[i], 640).save(out.filePath("gallery_640_" + name + ".png")) &&
             ok;
    }
    p.end();
    return sheet.save(out.filePath(QStringLiteral("gallery_sheet.png"))) && ok ? 0 : 1;
}
