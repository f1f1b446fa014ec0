// A whole import as one process: start, decode the file as it is read into a 150 x 150
// picture box as the avatar box shows it (as the program imports a file), paint one frame,
// exit.
//   pelomir_import_bench PICTURE
#include "bench/FirstFrameExit.h"
#include "platform/skin/SkinPicture.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: pelomir_import_bench PICTURE\n", stderr);
        return 2;
    }
    pelomir::SkinPicture box(QStringLiteral("avatar"), nullptr);
    box.setDisplayMode(pelomir::DisplayMode::Stretch);
    box.setFixedSize(150, 150);
    box.show();
    pelomir::PictureStream::Outcome read = pelomir::PictureStream::Outcome::Ok;
    const pelomir::ShownPicture shown = box.boxDecode().decodeFile(
        QString::fromLocal8Bit(argv[1]), pelomir::PictureDecoder::kMaxFileBytes, &read);
    if (read != pelomir::PictureStream::Outcome::Ok ||
        box.showDecoded(shown) != pelomir::DecodedPicture::Status::Ok) {
        std::fputs("the picture was not shown\n", stderr);
        return 1;
    }
    new pelomir::bench::FirstFrameExit(&box);
    return QApplication::exec();
}
