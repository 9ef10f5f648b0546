// Runs the registered benchmarks and keeps each one's time, so a program can
// print the ratios its targets are written in.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

// Seconds (in the benchmark's unit) per iteration, by benchmark name.
inline std::map<std::string, double> runAndCollect(int& argc, char** argv)
{
    class Collect : public benchmark::ConsoleReporter {
    public:
        std::map<std::string, double> times;
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const auto& r : runs)
                if (!r.error_occurred && r.iterations > 0)
                    times[r.benchmark_name()] = r.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.times;
}

}  // namespace bench
