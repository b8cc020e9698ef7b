// The six-pane opto-acoustic display on a 900 x 600 window (panes of
// 300 x 300): one live set of laser frames (combined 32-bit, the short and
// long wavelengths' 8-bit grey images, the oxygenation and haemoglobin
// 16-bit images) delivered through the display's frame callback, queued,
// rendered into the panes and drawn, with and without a B frame of the
// convex probe (256 lines of 4096 RF samples) processed in the same pass,
// and once without the drawing.
// The references: the image chain alone on the same images (the B chain
// and the opto-acoustic processor's merges, images already in place), and
// a memcpy of each delivered frame beside the callback's checked copy.

#include "ConvexFrames.h"
#include "DisplayBenchRoad.h"

#include "Display/CDisplayBOAHexSplit.h"
#include "optoacoustic/Optoacoustic.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace benchframes;
using namespace displaybench;

constexpr int kOAWindowWidth = 900;
constexpr int kOAWindowHeight = 600;
constexpr int kPane = 300;
constexpr int kSetFrames = 5;

class BenchHex : public CDisplayBOAHexSplit {
public:
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMask;
    using CDisplayB::m_colorTable;
    using CDisplayBOA::m_oaColorMap;
    using CDisplayBOA::m_oaProcessor;
    using CDisplayBOA::m_oaQueue;
    using CDisplayB::TakeRecords;
};

// One laser frame as the controller lends it to the callback.
struct LaserFrame {
    LaserFrame(int bits, std::uint16_t flags, std::int64_t id)
    {
        record.info.width = record.info.height = kPane;
        record.info.bitsPerPixel = bits;
        record.info.flags = flags;
        record.info.frameId = id;
        record.info.replayId = -1;
        record.info.length = kPane * kPane * bits / 8;
        pixels.resize(static_cast<std::size_t>(record.info.length));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uchar>(i * 2654435761u >> 24);
        if (bits == 16)
            for (std::size_t i = 1; i < pixels.size(); i += 2)
                pixels[i] &= 0x0F; // values within the 4096-entry tables
        record.bits = pixels.data();
    }
    oaFrameData record;
    std::vector<uchar> pixels;
};

std::vector<LaserFrame> liveSet()
{
    std::vector<LaserFrame> set;
    set.emplace_back(32, 0x0010, 1);
    set.emplace_back(8, 0x0101, 1);
    set.emplace_back(8, 0x0201, 1);
    set.emplace_back(16, 0x0004, 1);
    set.emplace_back(16, 0x0008, 1);
    return set;
}

// The display's variables, its window and its B ring.
class OaRoad {
public:
    OaRoad()
        : m_variables("/tmp/oadisplaybenchXXXXXX", URect(0, 0, kOAWindowWidth, kOAWindowHeight),
                      {{"B Sampling Freq", kSamplingFrequency}, {"B Line Density", kLines}, {"iqFilterTapSize", 16},
                       {"Cutoff Frequency", 25}, {"Top Frequency", 10000000}, {"Bottom Frequency", 10000000},
                       {"User TGC Sensitivity", 0}, {"TGC Digital Gain Range in dB", 20}, {"New Reject Level", 20},
                       {"DynRange 1", 70}, {"B IQ Fast Processing", 1}, {"Gamma", 100}, {"Map Center", 128}},
                      {{"B Image Rect", "rectangle"}, {"Origin", "point"}, {"Microns", "point"}})
    {
        const URect image(0, kTop, kLines - 1, kTop + kImageSamples);
        m_variables.setRect("B Image Rect", image);
        UPoint microns, origin;
        fitSector(image, m_probe, microns, origin, kPane, kPane);
        m_variables.setPoint("Microns", microns);
        m_variables.setPoint("Origin", origin);

        Optoacoustic::initCallbacks();
        Optoacoustic::init();
        VariableReader::m_probe = &m_probe;
        m_display = makeDisplay<BenchHex>(m_parent, m_variables.assigned(),
                                          CRect(0, 0, kOAWindowWidth, kOAWindowHeight));
        // The built-in colour map: the oxygenation and haemoglobin merges
        // need a map of 256 entries.
        m_display->m_oaColorMap = ColorMap();

        m_bFrame = rfFrame(kLines, kRfSamples, 0);
        m_ring.size(m_bFrame.size() * 2);
        m_display->AddCineBlock(udtRF, &m_ring.block());
    }
    ~OaRoad()
    {
        m_display->DestroyWindow();
        VariableReader::m_probe = nullptr;
        Optoacoustic::resetCallbacks();
    }

    void acquire() { m_ring.write(m_bFrame.data()); }
    BenchHex& display() { return *m_display; }
    const KvzProbe& probe() const { return m_probe; }
    const std::vector<std::int16_t>& bFrame() const { return m_bFrame; }

private:
    BenchVariables m_variables;
    KvzProbe m_probe = convexProbe();
    CWnd m_parent;
    BenchHex* m_display = nullptr;
    std::vector<std::int16_t> m_bFrame;
    BenchRing m_ring;
};

void countSets(benchmark::State& state)
{
    countFrames(state, kSetFrames * kPane * kPane);
}

void deliver(BenchHex& display, std::vector<LaserFrame>& set)
{
    for (LaserFrame& frame : set)
        CDisplayBOA::newOAFrameInterrupt(&display, &frame.record, frame.record.bits);
}

void oursRoad(benchmark::State& state, bool withB, bool draw = true)
{
    OaRoad road;
    BenchHex& display = road.display();
    auto set = liveSet();
    const auto deliverSet = [&](int) { deliver(display, set); };
    if (withB)
        runRoad(state, display, [&](int) { road.acquire(); }, draw, deliverSet);
    else
        runRoad(state, display, NoStep(), draw, deliverSet);
    countSets(state);
}

// The processors alone with the display's records and the set's images in
// place: the B chain (when a B frame comes) and the six merges.
void oaBenchChainAlone(benchmark::State& state, bool withB)
{
    OaRoad road;
    BenchHex& display = road.display();
    BProcessor b;
    b.SetImageDimensions(kPane, kPane);
    BenchHex::TakeRecords(b, display.m_bProcessor, &road.probe());
    b.Process(reinterpret_cast<const std::uint8_t*>(road.bFrame().data()));
    OAProcessor oa;
    oa.SetImageDimensions(kPane, kPane);
    auto set = liveSet();
    std::memcpy(oa.GetOAImageColorCombined(), set[0].pixels.data(), set[0].pixels.size());
    std::memcpy(oa.GetOAImageBWShortWL(), set[1].pixels.data(), set[1].pixels.size());
    std::memcpy(oa.GetOAImageBWLongWL(), set[2].pixels.data(), set[2].pixels.size());
    std::memcpy(oa.GetOAImageColorOxygenation(), set[3].pixels.data(), set[3].pixels.size());
    std::memcpy(oa.GetOAImageColorHemoglobin(), set[4].pixels.data(), set[4].pixels.size());
    std::vector<std::vector<std::int32_t>> panes(6, std::vector<std::int32_t>(std::size_t(kPane) * kPane));
    const std::int32_t* table = display.m_colorTable;
    const std::uint8_t* mask = display.m_colorMask.Ptr();
    const ColorMap& map = display.m_oaColorMap;
    std::vector<std::int16_t> bFrame;
    for (auto _ : state) {
        if (withB) {
            state.PauseTiming();
            bFrame = road.bFrame();
            state.ResumeTiming();
            b.Process(reinterpret_cast<const std::uint8_t*>(bFrame.data()));
        }
        const std::uint8_t* bImage = b.GetImage();
        b.MergeToXRGB(panes[0].data(), table, mask);
        oa.MergeToXRGBOACombined(16, bImage, panes[1].data(), table, map, mask);
        oa.MergeToXRGBBW(0x0101, panes[2].data(), table, mask, kPane * kPane);
        oa.MergeToXRGBBW(0x0201, panes[5].data(), table, mask, kPane * kPane);
        oa.MergeToXRGBOA_HG_OX(4, bImage, panes[3].data(), table, map, mask);
        oa.MergeToXRGBOA_HG_OX(8, bImage, panes[4].data(), table, map, mask);
        benchmark::ClobberMemory();
    }
    countSets(state);
}

// The callback's part alone: checking and copying each frame into the
// queue, and taking the queue back.
void oursCallbackCopy(benchmark::State& state)
{
    OaRoad road;
    BenchHex& display = road.display();
    auto set = liveSet();
    for (auto _ : state) {
        deliver(display, set);
        auto pulled = display.m_oaQueue.pull();
        benchmark::DoNotOptimize(pulled.data());
    }
    countSets(state);
}

void memcpyCopy(benchmark::State& state)
{
    auto set = liveSet();
    std::vector<std::vector<uchar>> copies;
    for (const LaserFrame& frame : set)
        copies.emplace_back(frame.pixels.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < set.size(); ++i)
            std::memcpy(copies[i].data(), set[i].pixels.data(), set[i].pixels.size());
        benchmark::ClobberMemory();
    }
    countSets(state);
}

void oursRoadWithB(benchmark::State& s) { oursRoad(s, true); }
void oursRoadSetOnly(benchmark::State& s) { oursRoad(s, false); }
void chainWithB(benchmark::State& s) { oaBenchChainAlone(s, true); }
void chainSetOnly(benchmark::State& s) { oaBenchChainAlone(s, false); }
void oursProcessSetOnly(benchmark::State& s) { oursRoad(s, false, false); }

BENCHMARK(oursRoadWithB)->Name("ours/oa_six_pane/road_b_and_set")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainBesideDrawing<chainWithB>)->Name("reference/oa_six_pane/road_b_and_set")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursRoadSetOnly)->Name("ours/oa_six_pane/road_set_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainBesideDrawing<chainSetOnly>)->Name("reference/oa_six_pane/road_set_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursProcessSetOnly)->Name("ours/oa_six_pane/process_set_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainSetOnly)->Name("reference/oa_six_pane/process_set_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursCallbackCopy)->Name("ours/oa_callback/copy_set")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(memcpyCopy)->Name("reference/oa_callback/copy_set")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
