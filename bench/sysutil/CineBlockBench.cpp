// The collector's copy of one acquired frame into its cine ring, plain and
// de-interleaving (MLA), against memcpy of the same bytes into the same
// ring memory. Frame: 256 lines x 4096 bytes (1 MiB); ring of 8 slots.
// Each benchmark reports MB/s; the cine copies also their time relative to
// memcpy (x_memcpy: 1.0 = as fast as memcpy).
#include "sysutil/CineBlock.h"

#include "foundation/CriticalSectionLock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kLines = 256;
constexpr unsigned kLineSize = 4096;
constexpr unsigned kFrameBytes = kLines * kLineSize;
constexpr unsigned kSlots = 8;

double g_memcpySeconds = 0; // per frame, from the memcpy run

struct Setup {
    Setup() : source(kFrameBytes), memory(size_t{kSlots} * (kFrameBytes + 6))
    {
        for (unsigned i = 0; i < kFrameBytes; ++i)
            source[i] = static_cast<unsigned char>(i * 7);
        cine.Resize(memory.data(), static_cast<unsigned>(memory.size()));
        cine.SetupFrames().SetLines(kLines).SetLineSize(kLineSize).SetLastFrameId(16000);
    }
    std::vector<unsigned char> source;
    std::vector<unsigned char> memory;
    CineBlock cine;
};

// Times f once per iteration and reports the rate; returns seconds per frame.
template <typename F>
double run(benchmark::State& state, F f)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["MB/s"] = kFrameBytes / perFrame / 1e6;
    if (g_memcpySeconds > 0)
        state.counters["x_memcpy"] = perFrame / g_memcpySeconds;
    return perFrame;
}

void BM_Memcpy(benchmark::State& state)
{
    Setup setup;
    unsigned slot = 0;
    g_memcpySeconds = 0;
    g_memcpySeconds = run(state, [&] {
        std::memcpy(setup.memory.data() + size_t{slot} * kFrameBytes, setup.source.data(), kFrameBytes);
        benchmark::ClobberMemory();
        slot = (slot + 1) % (kSlots - 1);
    });
}

void writeFrames(benchmark::State& state, bool mla)
{
    Setup setup;
    run(state, [&] {
        CriticalSectionLock lock(setup.cine.GetCriticalSection());
        benchmark::DoNotOptimize(setup.cine.WriteFrame(setup.source.data(), kFrameBytes, 1, 0, mla));
        benchmark::ClobberMemory();
    });
}

void BM_CineWriteFrame(benchmark::State& state)
{
    writeFrames(state, false);
}

void BM_CineWriteMLA(benchmark::State& state)
{
    writeFrames(state, true);
}

} // namespace

BENCHMARK(BM_Memcpy)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_CineWriteFrame)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_CineWriteMLA)->UseManualTime()->MinTime(0.5);

BENCHMARK_MAIN();
