// The descriptor chain in the build for the 64-bit kernel, on the simulated
// board and kernel driver:
// - ours/frames: the bridge's DMA channel moving frames of 256 lines × 4096
//   bytes along a ring over 48 MiB of cine memory made of 4 KiB pieces;
//   reference/frames: memcpy of the same bytes into the same memory. Goal:
//   within 1.5× the time of memcpy. memcpy does less than the channel must:
//   a reader that polls a word of host memory must see every byte written
//   before it, so the channel stores each aligned word with release, which
//   no compiler merges into wider stores. reference/frames_by_word stores
//   the same bytes into the same memory that way, without descriptors or
//   pieces: ours/frames_by_word (the chain again) against it is the
//   comparison of like with like.
// - plan/segments:N: a sequence load's DMA plan for 512 MiB of cine memory in
//   16000 passes with N segments per pass (reset ... finishDMA) and placing
//   the chain (setupforTransfer). Goal: under 100 ms.

#include "BenchReporter.h"
#include "hwdriver/DriverBuild.h"
#include "hwdriver/DriverExports.h"
#include "simulators/PciSimulatedKit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kLineBytes = 4096;
constexpr uint32_t kLines = 256;
constexpr uint32_t kFrameBytes = kLines * kLineBytes;
constexpr uint32_t kTag = 4;

struct FreeAligned {
    void operator()(unsigned char* p) const { std::free(p); }
};

// A card opened on a simulated kit, cine memory locked page by page at
// scattered bus addresses, and a controller over it.
struct Rig {
    explicit Rig(uint32_t cineBytes)
    {
        kvz::driver_64::configure(kit, 0.0);
        board = kit->plug();
        kit->openCard(0x10B5, 0x9054, 0, 0, card);
        uint32_t registration = 0;
        platform::PciKernelHandle kernel = 0;
        kit->cardRegistration(card, registration, kernel);
        simulators::PciPagePlan plan;
        for (uint32_t p = 0; p < cineBytes / kPage; ++p)
            plan.runs.push_back({0x1'0000'0000ull + uint64_t{p} * 2 * kPage, 1});
        kit->kernel().setPagePlan(std::move(plan));
        cine.reset(static_cast<unsigned char*>(std::aligned_alloc(kPage, cineBytes)));
        locker = kvz::driver_64::createMemoryLocker(reinterpret_cast<void*>(kernel), registration);
        controller->create(locker, cine.get(), cineBytes);
    }

    ~Rig()
    {
        controller.reset();
        locker.reset();
        kit->closeCard(card);
        kvz::driver_64::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    }

    void start()
    {
        kit->writeConfig(card, 0x80, DriverBuild::kDmaMode);
        kit->writeConfig(card, 0x90, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(controller->getFirstDMAAddr())));
        kit->writeConfig(card, 0xA8, 1);
        kit->writeConfig(card, 0xA8, 3);
    }

    std::shared_ptr<simulators::PciSimulatedKit> kit = std::make_shared<simulators::PciSimulatedKit>();
    std::shared_ptr<simulators::PciSimulatedBoard> board;
    platform::PciCardHandle card = 0;
    std::unique_ptr<unsigned char, FreeAligned> cine;
    std::shared_ptr<kvz::IMemoryLocker> locker;
    kvz::Released<DmaControllerBase> controller{kvz::driver_64::createDmaController()};
};

constexpr uint32_t kRingFrames = 48;

void ringPlan(Rig& rig)
{
    auto& c = *rig.controller;
    c.addBlock(ltRF, kFrameBytes, 1);
    c.addLineTransfer(kLineBytes - kTag, ltRF, true, 0);
    for (uint32_t line = 1; line < kLines; ++line)
        c.addLineTransfer(kLineBytes, ltRF, false, 0);
    c.setFrameCount(kRingFrames);
    c.finishDMA({{ltRF, {0}}});
    c.setupforTransfer(true);
}

void BM_ChainFrames(benchmark::State& state)
{
    Rig rig(kRingFrames * kFrameBytes);
    ringPlan(rig);
    rig.start();
    const std::vector<unsigned char> frame(kFrameBytes, 0x5A);
    for (auto _ : state) {
        if (rig.board->transfer(frame.data(), frame.size()) != frame.size())
            state.SkipWithError("the chain did not take the frame");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}

void BM_MemcpyFrames(benchmark::State& state)
{
    Rig rig(kRingFrames * kFrameBytes);
    const std::vector<unsigned char> frame(kFrameBytes, 0x5A);
    uint32_t slot = 0;
    for (auto _ : state) {
        std::memcpy(rig.cine.get() + size_t{slot} * kFrameBytes, frame.data(), frame.size());
        benchmark::ClobberMemory();
        slot = (slot + 1) % kRingFrames;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
    state.SetLabel("different work: one contiguous memcpy, no descriptors, no 4 KiB pieces");
}

void BM_WordFrames(benchmark::State& state)
{
    Rig rig(kRingFrames * kFrameBytes);
    const std::vector<unsigned char> frame(kFrameBytes, 0x5A);
    uint32_t slot = 0;
    for (auto _ : state) {
        unsigned char* to = rig.cine.get() + size_t{slot} * kFrameBytes;
        for (uint32_t i = 0; i < kFrameBytes; i += 4) {
            uint32_t word = 0;
            std::memcpy(&word, frame.data() + i, 4);
            __atomic_store_n(reinterpret_cast<uint32_t*>(to + i), word, __ATOMIC_RELEASE);
        }
        benchmark::ClobberMemory();
        slot = (slot + 1) % kRingFrames;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
    state.SetLabel("the frame stored word by word with release, as the channel must; no descriptors, no 4 KiB pieces");
}

void BM_PlanAndPlace(benchmark::State& state)
{
    constexpr uint32_t kCine = 512u << 20;
    constexpr int32_t kPasses = 16000;
    const auto segments = static_cast<uint32_t>(state.range(0));
    const uint32_t passBytes = kCine / kPasses / segments / 4 * 4;
    const LineType types[] = {ltRF, ltM, ltPW, ltQLNE};
    std::map<LineType, std::vector<uint32_t>> offsets;
    for (uint32_t s = 0; s < segments; ++s)
        offsets[types[s]] = {s * passBytes * kPasses};
    Rig rig(kCine);
    for (auto _ : state) {
        auto& c = *rig.controller;
        c.reset();
        for (uint32_t s = 0; s < segments; ++s)
            c.addBlock(types[s], passBytes, 1);
        for (uint32_t s = 0; s < segments; ++s)
            c.addLineTransfer(passBytes - kTag, types[s], true, 0);
        c.setFrameCount(kPasses);
        if (!c.finishDMA(offsets))
            state.SkipWithError("finishDMA failed");
        c.setupforTransfer(true);
    }
}

BENCHMARK(BM_ChainFrames)->Name("ours/frames")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFrames)->Name("reference/frames")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainFrames)->Name("ours/frames_by_word")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WordFrames)->Name("reference/frames_by_word")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanAndPlace)->Name("plan/segments")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kvzbench::runBenchmarks(argc, argv, "ours/", "DMA channel against memcpy (1.5 is the goal's time ratio)");
}
