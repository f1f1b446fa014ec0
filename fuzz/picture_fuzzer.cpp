// libFuzzer target: the bytes of a picture file (a download or a file the user picked) decoded
// as the document holds them, then scaled to the sizes the picture boxes draw them at.
//
//   picture_fuzzer [libFuzzer options] [corpus dirs or files]
//
// Besides crashes, leaks and hangs, it stops on any broken promise of the decode (see
// checkPicture): a picture said to be fine without pixels, larger than the held size or not
// ready to draw, a scaled picture that does not fill its box, or Qt's allocation limit left
// raised.
#include "fuzz/FuzzChecks.h"
#include "platform/imaging/BoxRows.h"

#include <QImageReader>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelomir::fuzz::silenceQtMessages();
    // Without an application object Qt still finds its plug-ins through QLibraryInfo; a run
    // that lacks one of them would quietly test far less, so it does not start.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char* needed : {"bmp", "gif", "jpeg", "png", "ico", "tiff", "webp"}) {
        if (!formats.contains(needed)) {
            std::fprintf(stderr, "picture_fuzzer: no Qt image plug-in for %s\n", needed);
            std::exit(1);
        }
    }
    // BMP, GIF and TIFF are decoded by the project's own, instrumented code: pictures of up
    // to 4 megapixels keep every input under a second.
    pelomir::setStreamedPixelLimit(4'000'000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const QString problem = pelomir::fuzz::checkPicture(bytes); !problem.isEmpty()) {
        std::fprintf(stderr, "picture_fuzzer: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
