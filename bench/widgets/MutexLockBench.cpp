// The named mutexes of the image display's two threads:
//  - an uncontended ordinary lock (CMutexLock made and destroyed on a mutex
//    nobody else holds) against std::recursive_mutex lock and unlock, in ns
//    per pair, and their ratio (goal: at most 3x);
//  - the owner taking its mutex again while a priority waiter waits, the path
//    on which the lock asks whether the caller owns the mutex;
//  - the pause's latency: a CMutexLockMultiple over "Process" and "Draw"
//    while two threads each loop on passes of 2 ms under a CMutexLock on their
//    own mutex (goal: under one pass on average).
#include "BenchReporter.h"

#include "widgets/CCustomMutex.h"
#include "widgets/CMutexLock.h"
#include "widgets/CMutexLockMultiple.h"
#include "widgets/CPriorityLock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kPass = 2ms;

void BM_OursLockPair(benchmark::State& state)
{
    CCustomMutex mutex;
    mutex.Create(nullptr, 0, nullptr);
    for (auto _ : state) {
        CMutexLock lock(mutex);
        benchmark::DoNotOptimize(lock.IsValid());
    }
}
BENCHMARK(BM_OursLockPair)->Name("ours/uncontended lock pair");

void BM_ReferenceLockPair(benchmark::State& state)
{
    std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        benchmark::DoNotOptimize(&mutex);
        mutex.unlock();
    }
}
BENCHMARK(BM_ReferenceLockPair)->Name("reference/uncontended lock pair");

void BM_OwnerRelockWithPriorityWaiter(benchmark::State& state)
{
    CCustomMutex mutex;
    mutex.Create(nullptr, 0, nullptr);
    std::optional<CMutexLock> outer;
    outer.emplace(mutex);
    std::thread waiter([&] { CPriorityLock lock(mutex); });
    while (mutex.PriorityWaiters() == 0)
        std::this_thread::yield();
    for (auto _ : state) {
        CMutexLock inner(mutex);
        benchmark::DoNotOptimize(inner.IsValid());
    }
    outer.reset(); // the waiter gets it now
    waiter.join();
}
BENCHMARK(BM_OwnerRelockWithPriorityWaiter)->Name("owner relock while a priority waiter waits");

// Two loops of 2 ms passes, as the display's processing and drawing threads.
class DisplayLoops {
public:
    DisplayLoops()
    {
        m_process.Create(nullptr, 0, L"MutexLockBench Process");
        m_draw.Create(nullptr, 0, L"MutexLockBench Draw");
        m_threads[0] = std::thread([this] { loop(m_process); });
        m_threads[1] = std::thread([this] { loop(m_draw); });
    }
    ~DisplayLoops()
    {
        m_stop = true;
        for (auto& thread : m_threads)
            thread.join();
    }
    CCustomMutex* both[2] = {&m_process, &m_draw};

private:
    void loop(CCustomMutex& mutex)
    {
        while (!m_stop) {
            CMutexLock lock(mutex);
            std::this_thread::sleep_for(kPass);
        }
    }

    CCustomMutex m_process, m_draw;
    std::atomic<bool> m_stop{false};
    std::thread m_threads[2];
};

void BM_PauseLatency(benchmark::State& state)
{
    DisplayLoops loops;
    std::this_thread::sleep_for(10ms);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            CMutexLockMultiple pause(2, loops.both);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        // Let both loops take up their passes again before the next pause.
        std::this_thread::sleep_for(5ms);
    }
}
BENCHMARK(BM_PauseLatency)->Name("pause latency under two 2 ms loops")->UseManualTime()->Unit(benchmark::kMillisecond);

// Keeps each run's wall time per iteration (manual time where a benchmark
// sets it) for the summary.
class SummaryReporter : public kvzbench::RatioReporter {
public:
    SummaryReporter() : RatioReporter("ours/", "Named mutex lock against std::recursive_mutex") {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        RatioReporter::ReportRuns(runs);
    }

    double seconds(const std::string& prefix) const
    {
        for (const auto& [name, value] : m_seconds)
            if (name.rfind(prefix, 0) == 0)
                return value;
        return 0;
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds("ours/uncontended lock pair") * 1e9;
    const double reference = reporter.seconds("reference/uncontended lock pair") * 1e9;
    const double relock = reporter.seconds("owner relock") * 1e9;
    const double pause = reporter.seconds("pause latency") * 1e3;
    std::printf("\nCMutexLock pair            %8.1f ns\n", ours);
    std::printf("std::recursive_mutex pair %8.1f ns\n", reference);
    if (reference > 0)
        std::printf("ratio                     %8.2fx (goal: at most 3x)\n", ours / reference);
    std::printf("owner relock, waiter      %8.1f ns\n", relock);
    std::printf("pause latency             %8.3f ms on average (goal: under one pass, %lld ms)\n", pause,
                static_cast<long long>(kPass.count()));
    benchmark::Shutdown();
    return 0;
}
