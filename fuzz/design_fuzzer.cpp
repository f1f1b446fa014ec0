// libFuzzer target: the bytes of a design file (.pelomir) read as 打开作品 reads them: the zip
// checked and inflated within its budget, the description parsed, every picture decoded and
// checked against it; one that reads is written and read back.
//
//   design_fuzzer [libFuzzer options] [corpus dirs or files]
//   PELOMIR_DESIGN_SEEDS=<dir> design_fuzzer <picture> <picture>   writes the seeds and ends
#include "fuzz/DesignCheck.h"
#include "fuzz/FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray fileBytes(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int writeSeeds(const QString& dir, const QByteArray& a, const QByteArray& b) {
    QDir().mkpath(dir);
    int n = 0;
    for (const QByteArray& seed : pelomir::fuzz::designSeeds(a, b)) {
        QFile file(QDir(dir).filePath(QStringLiteral("design-%1.pelomir").arg(++n)));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed) != seed.size()) {
            return 1;
        }
    }
    std::printf("design_fuzzer: %d seeds in %s\n", n, qPrintable(dir));
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    pelomir::fuzz::silenceQtMessages();
    const QByteArray seeds = qgetenv("PELOMIR_DESIGN_SEEDS");
    if (!seeds.isEmpty() && *argc >= 3) {
        std::exit(writeSeeds(QString::fromLocal8Bit(seeds), fileBytes((*argv)[1]),
                             fileBytes((*argv)[2])));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const QString problem = pelomir::fuzz::checkDesignInput(bytes); !problem.isEmpty()) {
        std::fprintf(stderr, "design_fuzzer: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
