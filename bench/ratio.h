// Runs the registered benchmarks and keeps each one's median time, or times
// sides in turns (interleaved), so a program can print its measures
// against their limits in one form:
//   <measure>: ours <t>, limit <t>, ratio <r>, goal <g>, holds|misses
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Seconds per iteration, the median over the repetitions, by benchmark name.
// The Google Benchmark table is shown only with BENCH_VERBOSE set.
inline std::map<std::string, double> runAndCollect(int& argc, char** argv)
{
    class Collect : public benchmark::ConsoleReporter {
    public:
        std::map<std::string, std::vector<double>> runs;
        bool verbose = std::getenv("BENCH_VERBOSE") != nullptr;
        bool ReportContext(const Context& c) override { return verbose ? ConsoleReporter::ReportContext(c) : true; }
        void ReportRuns(const std::vector<Run>& rs) override
        {
            for (const auto& r : rs)
                if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                    runs[r.run_name.function_name].push_back(r.GetAdjustedRealTime() /
                                                             benchmark::GetTimeUnitMultiplier(r.time_unit));
            if (verbose)
                ConsoleReporter::ReportRuns(rs);
        }
    } reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> times;
    for (auto& [name, v] : reporter.runs) {
        std::sort(v.begin(), v.end());
        times[name] = v[v.size() / 2];
    }
    return times;
}

// A time in the unit that reads best.
inline std::string seconds(double s)
{
    char buf[32];
    if (s >= 1)
        std::snprintf(buf, sizeof buf, "%.2f s", s);
    else if (s >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.1f ms", s * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.0f us", s * 1e6);
    return buf;
}

// One measure against its limit: the ratio must stay at most `goal` (when
// above 0) and, when `absolute` is given (seconds), ours must stay at most
// that too.
// Returns whether it holds.
inline bool report(const std::string& measure, double ours, double limit, double goal, double absolute = 0)
{
    if (ours <= 0 || limit <= 0) {
        std::printf("%s: not measured, misses\n", measure.c_str());
        return false;
    }
    const double ratio = ours / limit;
    const bool holds = (goal <= 0 || ratio <= goal) && (absolute <= 0 || ours <= absolute);
    std::string g = goal > 0 ? "<= " + std::to_string(goal).substr(0, std::to_string(goal).find('.') + 3) : "";
    if (absolute > 0)
        g += (g.empty() ? "ours <= " : " and ours <= ") + seconds(absolute);
    std::printf("%s: ours %s, limit %s, ratio %.2f, goal %s, %s\n", measure.c_str(), seconds(ours).c_str(),
                seconds(limit).c_str(), ratio, g.c_str(), holds ? "holds" : "misses");
    return holds;
}

// The seconds that f takes.
template <class F>
double timed(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The medians of two interleaved sides and of their rounds' ratios.
struct Paired {
    double ours = 0;
    double limit = 0;
    double ratio = 0;
};

// Sides timed in turns, so that the machine's changing load falls on all
// alike: each round runs every side once, starting with the next side each
// round, after one round of warming up. Each side returns the seconds it
// measured (it may prepare untimed first). Seconds per round, by side.
inline std::vector<std::vector<double>> interleaved(int rounds, const std::vector<std::function<double()>>& sides)
{
    std::vector<std::vector<double>> seconds(sides.size());
    for (int r = -1; r < rounds; ++r)
        for (size_t i = 0; i < sides.size(); ++i) {
            const size_t k = (i + size_t(r + 1)) % sides.size();
            const double t = sides[k]();
            if (r >= 0)
                seconds[k].push_back(t);
        }
    return seconds;
}

// Two sides of interleaved() as one measure.
inline Paired paired(const std::vector<double>& ours, const std::vector<double>& limit)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < limit.size(); ++i)
        ratios.push_back(limit[i] > 0 ? ours[i] / limit[i] : 0);
    return {median(ours), median(limit), median(ratios)};
}

// Our side against its limit, interleaved.
inline Paired interleave(int rounds, const std::function<double()>& ours, const std::function<double()>& limit)
{
    const std::vector<std::vector<double>> t = interleaved(rounds, {ours, limit});
    return paired(t[0], t[1]);
}

// A measure of two interleaved sides against its goal, as report() prints it,
// with the median of the rounds' ratios.
inline bool report(const std::string& measure, const Paired& p, double goal, double absolute = 0)
{
    if (p.ours <= 0 || p.limit <= 0) {
        std::printf("%s: not measured, misses\n", measure.c_str());
        return false;
    }
    const bool holds = (goal <= 0 || p.ratio <= goal) && (absolute <= 0 || p.ours <= absolute);
    std::string g = goal > 0 ? "<= " + std::to_string(goal).substr(0, std::to_string(goal).find('.') + 3) : "";
    if (absolute > 0)
        g += (g.empty() ? "ours <= " : " and ours <= ") + seconds(absolute);
    std::printf("%s: ours %s, limit %s, ratio %.2f (median of interleaved rounds), goal %s, %s\n", measure.c_str(),
                seconds(p.ours).c_str(), seconds(p.limit).c_str(), p.ratio, g.c_str(), holds ? "holds" : "misses");
    return holds;
}

// A measure that is a ratio already (memory): ours and limit in MB.
inline bool reportSize(const std::string& measure, double oursBytes, double limitBytes, double goal)
{
    const double ratio = limitBytes > 0 ? oursBytes / limitBytes : 0;
    const bool holds = limitBytes > 0 && ratio <= goal;
    std::printf("%s: ours %.1f MB, limit %.1f MB, ratio %.2f, goal <= %.1f, %s\n", measure.c_str(), oursBytes / 1e6,
                limitBytes / 1e6, ratio, goal, holds ? "holds" : "misses");
    return holds;
}

}  // namespace bench
