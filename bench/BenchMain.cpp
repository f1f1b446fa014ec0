// In-process benchmarks of the real window and its parts:
//   QT_QPA_PLATFORM=offscreen PELOMIR_BENCH_DATA=<pictures> pelomir_bench [--benchmark_...]
#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
