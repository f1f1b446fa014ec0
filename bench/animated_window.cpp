// The program's window with a 150 x 150 animated GIF of 20 frames at 10 frames a second as
// its avatar, playing until killed: bench/run.sh measures what the playing costs.
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarDocument.h"
#include "features/EditController.h"
#include "features/HeldPicture.h"
#include "platform/imaging/GifEncoder.h"

#include <QApplication>
#include <QPainter>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto main = pelomir::WindowAssembly::load(pelomir::mainWindowDescription());
    if (!main) {
        return 1;
    }
    pelomir::GifEncoder gif(QSize(150, 150), 0);
    for (int i = 0; i < 20; ++i) {
        QImage frame(QSize(150, 150), QImage::Format_ARGB32_Premultiplied);
        frame.fill(QColor(40, 90, 160));
        QPainter p(&frame);
        p.setBrush(QColor(240, 200, 40));
        p.drawEllipse(QPointF(20 + 5.5 * i, 75), 18, 18);
        p.end();
        gif.add(frame, 100);
    }
    main->editor().changePicture(pelomir::Layer::Avatar,
                                 pelomir::holdPicture(gif.finish()).picture);
    main->show();
    return QApplication::exec();
}
