// libFuzzer target: the bytes of a HEIF (HEIC or AVIF) file decoded as the document holds them,
// then scaled as the picture boxes draw them, with the same checks as picture_fuzzer.
//
//   heif_fuzzer [libFuzzer options] [corpus dirs or files]
//
// Inputs whose first bytes name another format are left out of the corpus: picture_fuzzer
// covers those. libheif itself is used as installed, not instrumented.
#include "fuzz/FuzzChecks.h"
#include "platform/imaging/BoxRows.h"
#include "platform/imaging/HeifApi.h"
#include "platform/imaging/PictureSignature.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelomir::fuzz::silenceQtMessages();
    if (!pelomir::HeifApi::instance()) {
        std::fprintf(stderr, "heif_fuzzer: libheif cannot be loaded\n");
        std::exit(1);
    }
    // As in picture_fuzzer: every input under a second.
    pelomir::setStreamedPixelLimit(4'000'000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using pelomir::PictureFormat;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const PictureFormat format =
        pelomir::PictureSignature::of(bytes.left(pelomir::PictureSignature::kHeadBytes));
    if (!(format == PictureFormat::Heif || format == PictureFormat::Avif)) {
        return -1;
    }
    if (const QString problem = pelomir::fuzz::checkPicture(bytes); !problem.isEmpty()) {
        std::fprintf(stderr, "heif_fuzzer: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
