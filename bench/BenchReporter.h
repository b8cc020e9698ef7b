#pragma once

// The reporter every benchmark main uses: runs print as usual, then a summary
// in Msamples/s (from the items a benchmark processed) and frames/s (where it
// counts frames), and, for each benchmark named "<ours><what>" that has a twin
// named "reference/<what>" in the same run, how many times faster ours is.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kvzbench
{
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // ours: the name prefix of the measured side ("simd/", "ours/").
    RatioReporter(std::string ours, std::string title) : ours_(std::move(ours)), title_(std::move(title)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            seconds_[name] = run.GetAdjustedRealTime();
            cpuSeconds_[name] = run.GetAdjustedCPUTime();
            Rates& r = rates_[name];
            if (const auto it = run.counters.find("items_per_second"); it != run.counters.end())
                r.msamples = it->second.value / 1e6;
            if (const auto it = run.counters.find("frames/s"); it != run.counters.end())
                r.frames = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRates() const
    {
        std::printf("\n%-44s %14s %12s\n", "benchmark", "Msamples/s", "frames/s");
        for (const auto& [name, r] : rates_) {
            std::printf("%-44s %14.1f", name.c_str(), r.msamples);
            if (r.frames > 0)
                std::printf(" %12.1f", r.frames);
            std::printf("\n");
        }
    }

    // Processor time an iteration of a benchmark took (in its unit), less
    // upset than the clock by other work on the machine; 0 for one that did
    // not run.
    double cpuSeconds(const std::string& name) const
    {
        const auto it = cpuSeconds_.find(name);
        return it == cpuSeconds_.end() ? 0.0 : it->second;
    }

    void printRatios() const
    {
        bool header = false;
        for (const auto& [name, time] : seconds_) {
            if (name.rfind(ours_, 0) != 0)
                continue;
            const std::string what = name.substr(ours_.size());
            const auto ref = seconds_.find("reference/" + what);
            if (ref == seconds_.end() || time <= 0)
                continue;
            if (!header)
                std::printf("\n%s\n", title_.c_str());
            header = true;
            std::printf("  %-40s %6.2fx faster (time ratio %.2f)\n", what.c_str(), ref->second / time,
                        time / ref->second);
        }
    }

private:
    struct Rates
    {
        double msamples = 0;
        double frames = 0;
    };
    std::string ours_;
    std::string title_;
    std::map<std::string, double> seconds_;
    std::map<std::string, double> cpuSeconds_;
    std::map<std::string, Rates> rates_;
};

// The whole main of a benchmark program.
inline int runBenchmarks(int argc, char** argv, const std::string& ours, const std::string& title)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(ours, title);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRates();
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
} // namespace kvzbench
