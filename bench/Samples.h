#pragma once

#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace pelomir::bench {

// Per-iteration times of one benchmark, for medians and tail percentiles that Google
// Benchmark's own means hide.
class Samples {
public:
    void add(double milliseconds) { m_values.push_back(milliseconds); }
    bool empty() const { return m_values.empty(); }
    size_t size() const { return m_values.size(); }

    // Nearest-rank percentile, p in [0, 100].
    double percentile(double p) const;
    double median() const { return percentile(50); }

    // Publishes <prefix>p50_ms, <prefix>p99_ms, <prefix>max_ms and samples as the
    // benchmark's counters.
    void report(benchmark::State& state, const std::string& prefix = {}) const;

private:
    std::vector<double> m_values;
};

// CPU time of the calling thread in milliseconds: what a measurement costs regardless of how
// long other processes keep the CPU from it.
double threadCpuMs();

} // namespace pelomir::bench
