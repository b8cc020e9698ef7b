// The whole imaging loop as lumbo-image runs it, without saving pictures:
// the SDK started on the shipped configuration and the default simulated
// board (probe 1), each mode imaged for 10 s of wall time. Printed per mode:
// the main display's images per second against the sequencer's own frame
// rate (the acoustic limit), the frames the board delivered (of every data
// block), the frames the mode's displays dropped (stepped over while busy),
// and the processor time
// per delivered image of each of the loop's threads (the processing thread,
// its helper, the collector, the board), read from each thread's own CPU
// clock. Goals: B and compound at 0.97 of the sequencer's rate or more with
// no frame dropped, colour Doppler, M and PW at 0.95; B processing at most
// 3 ms a frame, colour 8 ms.

#include "EachMode.h"
#include "lumbo-image/session/ModeRun.h"
#include "lumbo-image/session/Modes.h"
#include "ShippedSdk.h"

#include "lumbo/lumbo.h"
#include "platform/ThreadCpuClocks.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

void releaseStillFrameRoad();

namespace {

constexpr std::chrono::seconds kRun(10);

// Every frame the collector takes from the board, of every data block.
std::atomic<long> rawFrames{0};

void countRawFrame(void*, void*, int, unsigned int)
{
    ++rawFrames;
}

// Processor seconds of each role's threads from the start to the end of a run.
std::map<std::string, double> cpuSince(const std::map<std::string, double>& before)
{
    std::map<std::string, double> spent = platform::ThreadCpuClocks::totals();
    for (auto& [role, seconds] : spent)
        if (const auto it = before.find(role); it != before.end())
            seconds -= it->second;
    return spent;
}

void imagingLoop(benchmark::State& state, const lumbo_image::ImagingMode* mode)
{
    // The frame-road benchmarks keep a hand-made SDK state between runs; the
    // real start-up replaces it.
    releaseStillFrameRoad();
    ShippedSdk sdk;
    if (!sdk.ready()) {
        state.SkipWithError("the SDK did not start on the shipped configuration");
        return;
    }
    for (auto _ : state) {
        lumbo_image::ModeSession session(*mode);
        std::string reason;
        if (!session.start(reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        // Counted here instead of followed: nothing is checked.
        lumboSetRawDataCallback(countRawFrame, nullptr);
        // A second to settle (first frames, display sizes), then the run.
        const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < settle)
            session.nextImage();
        const int images0 = session.images();
        const long frames0 = rawFrames.load();
        const long dropped0 = session.droppedFrames();
        const auto cpu0 = platform::ThreadCpuClocks::totals();
        const auto begun = std::chrono::steady_clock::now();
        const auto end = begun + kRun;
        while (std::chrono::steady_clock::now() < end)
            if (!session.nextImage()) {
                state.SkipWithError("the loop stalled");
                return;
            }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        const int images = session.images() - images0;
        const long frames = rawFrames.load() - frames0;
        const long dropped = session.droppedFrames() - dropped0;
        const std::map<std::string, double> cpu = cpuSince(cpu0);
        const double sequencerRate = lumboGetFrameRate();
        session.stop();

        state.SetIterationTime(seconds);
        const double rate = images / seconds;
        state.counters["images/s"] = rate;
        state.counters["seq frames/s"] = sequencerRate;
        state.counters["of seq rate"] = sequencerRate > 0 ? rate / sequencerRate : 0.0;
        state.counters["acquired/s"] = double(frames) / seconds;
        state.counters["dropped"] = double(dropped);
        for (const char* role : {"processing", "helper", "collector", "board"}) {
            const auto it = cpu.find(role);
            const double ms = it == cpu.end() || images == 0 ? 0.0 : it->second * 1e3 / images;
            state.counters[std::string(role) + " ms/img"] = ms;
        }
    }
    state.SetLabel(std::string(mode->title) + ", 10 s, shipped configuration");
}

const bool kImagingLoopRegistered = registerForEachMode("loop", imagingLoop);

} // namespace
