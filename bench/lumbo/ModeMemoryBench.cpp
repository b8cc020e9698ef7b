// The resident memory of a long run, each default mode run as lumbo-image
// runs it (pictures saved into a temporary folder, removed after, and
// checked): sampled every second, printed at the start, after the first
// minute and at the end, and what the run kept of the frames it followed
// (their count, the times kept for the rate, the M lines kept), which must
// not grow with its length. The pictures a mode saves are
// LUMBO_BENCH_PICTURES (300 unless given); a long run, e.g.:
//   LUMBO_BENCH_PICTURES=8000 bench_lumbo --benchmark_filter=memory/pw
// Goal: after the first minute at most 5 MB more over 8,000 PW pictures,
// and over 3,000 of B, M, colour and compound.

#include "EachMode.h"
#include "lumbo-image/session/ModeRun.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/output/Pictures.h"
#include "ResidentMemory.h"
#include "ShippedSdk.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedBoard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

void releaseStillFrameRoad();

namespace {

// Samples the resident memory every second from its making to its end.
class MemorySampler {
public:
    MemorySampler() : m_begun(std::chrono::steady_clock::now()), m_thread([this] { sample(); }) {}
    ~MemorySampler() { finish(); }
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;

    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    double start() const { return m_start; }
    // After the first minute: -1 when the run was shorter.
    double minute() const { return m_minute; }
    double end() const { return m_end; }
    double most() const { return m_most; }
    double seconds() const { return m_seconds; }

private:
    void sample()
    {
        m_start = m_most = residentMb();
        std::unique_lock lock(m_mutex);
        for (;;) {
            const bool done = m_wake.wait_for(lock, std::chrono::seconds(1), [&] { return m_done; });
            const double now = residentMb();
            m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_begun).count();
            m_most = std::max(m_most, now);
            if (m_minute < 0 && m_seconds >= 60)
                m_minute = now;
            m_end = now;
            if (done)
                return;
        }
    }

    std::chrono::steady_clock::time_point m_begun;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    double m_start = 0, m_minute = -1, m_end = 0, m_most = 0, m_seconds = 0;
    std::thread m_thread;
};

int picturesAsked()
{
    const char* given = std::getenv("LUMBO_BENCH_PICTURES");
    const int pictures = given ? std::atoi(given) : 0;
    return pictures > 0 ? pictures : 300;
}

void modeMemory(benchmark::State& state, const lumbo_image::ImagingMode* mode)
{
    releaseStillFrameRoad();
    ShippedSdk sdk;
    if (!sdk.ready()) {
        state.SkipWithError("the SDK did not start on the shipped configuration");
        return;
    }
    std::optional<simulators::PciSimulatedPhantom> phantom;
    if (const auto board = KvzDriverFactory::defaultBoard())
        phantom = board->phantom();
    const lumbo_image::RunTargets run{phantom ? &*phantom : nullptr, lumboGetParam("b-depth"), false};
    const lumbo_image::PictureLabel label{1, lumboGetParam("b-depth"), {}};
    const int pictures = picturesAsked();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumbo-memory-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        MemorySampler memory;
        const int status = lumbo_image::runMode(*mode, run, folder / mode->name, pictures, label);
        memory.finish();
        std::filesystem::remove_all(folder, error);
        if (status == lumbo_image::kNotSaved || status == lumbo_image::kInterrupted) {
            state.SkipWithError("the mode's pictures were not all saved");
            return;
        }
        const lumbo_image::FramesKept kept = lumbo_image::lastFramesKept();
        state.SetIterationTime(memory.seconds());
        state.counters["pictures"] = pictures;
        state.counters["RSS start MB"] = memory.start();
        state.counters["RSS 1 min MB"] = memory.minute();
        state.counters["RSS end MB"] = memory.end();
        state.counters["RSS most MB"] = memory.most();
        state.counters["after 1 min MB"] = memory.minute() < 0 ? 0.0 : memory.end() - memory.minute();
        state.counters["frames"] = kept.frames;
        state.counters["times kept"] = static_cast<double>(kept.frameTimes);
        state.counters["M lines kept"] = static_cast<double>(kept.mLines);
    }
    state.SetLabel(std::string(mode->title) + ", " + std::to_string(pictures) + " pictures saved");
}

const bool kModeMemoryRegistered = registerForEachMode("memory", modeMemory);

} // namespace
