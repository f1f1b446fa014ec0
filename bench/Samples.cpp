/*
 * Sorts collected times on demand to publish nearest-rank percentiles as counters, and reads the
 * calling thread's CPU clock.
 */
#include "bench/Samples.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>

namespace pelomir::bench {

double Samples::percentile(double p) const {
    if (m_values.empty()) {
        return 0;
    }
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    // With 150 samples, p = 99 gives ceil(148.5) = 149, so index 148; p = 0 gives rank 0, which
    // the clamp lifts to 1, the smallest value.
    const double rank = std::ceil(p / 100.0 * double(sorted.size()));
    const size_t index = size_t(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
    return sorted[index];
}

void Samples::report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "p50_ms"] = median();
    state.counters[prefix + "p99_ms"] = percentile(99);
    state.counters[prefix + "max_ms"] = percentile(100);
    state.counters["samples"] = double(m_values.size());
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace pelomir::bench
