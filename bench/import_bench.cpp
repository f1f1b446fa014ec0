// A whole import as one process: start, decode the file as it is read at the held size (as the
// program imports a file), show it in a 150 x 150 picture box as the avatar box shows it
// (scaled by the renderer), paint one frame, exit.
//   pelomir_import_bench PICTURE
#include "bench/FirstFrameExit.h"
#include "features/AvatarDocument.h"
#include "features/AvatarRenderer.h"
#include "features/PictureIntake.h"
#include "platform/skin/SkinPicture.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace pelomir;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: pelomir_import_bench PICTURE\n", stderr);
        return 2;
    }
    const QSize boxSize(150, 150);
    AvatarDocument document(boxSize, QRect(0, 0, 60, 60));
    SkinPicture box(QStringLiteral("avatar"), nullptr);
    box.setFixedSize(boxSize);
    box.setContent(
        [&document](qreal dpr) { return AvatarRenderer::layer(document, Layer::Avatar, dpr); });
    box.show();
    BoundedFileReader::Outcome read = BoundedFileReader::Outcome::Ok;
    const HeldDecode held = holdFile(QString::fromLocal8Bit(argv[1]), kMaxPictureBytes, &read);
    if (read != BoundedFileReader::Outcome::Ok || !held.ok()) {
        std::fputs("the picture was not shown\n", stderr);
        return 1;
    }
    document.setPicture(Layer::Avatar, held.picture);
    new bench::FirstFrameExit(&box);
    return QApplication::exec();
}
