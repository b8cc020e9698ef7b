// The compound and contrast display roads on RF frames of a convex probe,
// 256 lines of 4096 samples (1024 image samples at 10 MHz): the compound
// display in an 800 x 600 window, five angles, one angle per frame; the
// contrast display in a window of two 400 x 600 halves. Each is measured as
// the processing pass (NeedsUpdate, Process, UpdateBuffers) and with Draw,
// against its image chain alone on the same frames with the display's
// records (CompoundProcessor::Process and MergeToXRGB; ContrastProcessor and
// BProcessor with their two merges), each frame written just before it is
// processed as the acquisition writes the display's ring.

#include "ConvexFrames.h"
#include "DisplayBenchRoad.h"

#include "Display/CDisplayBX.h"
#include "Display/CDisplayContrast.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace benchframes;
using namespace displaybench;

// This one constant sets the display's angle count, the angle tag written with each ring frame and
// the angle passed to the chain, so road and chain step through the same sequence.
constexpr int kAngles = 5;

// Adds no state or behaviour: the using-declarations only make inherited members public, so the
// chain can read the records and colour table of the very display it is compared with.
class BenchCompound : public CDisplayBX {
public:
    using CDisplayBX::m_colorTable;
    using CDisplayBX::m_compoundProcessor;
};

// TakeRecords is opened along with the members because the chain fills its own BProcessor through
// it, while the contrast records are copied one by one.
class BenchContrast : public CDisplayContrast {
public:
    using CDisplayB::TakeRecords;
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMask;
    using CDisplayB::m_colorTable;
    using CDisplayContrast::m_contrastColorTable;
    using CDisplayContrast::m_contrastProcessor;
};

// One display of the kind on its variables in a scratch file, its window,
// and a ring of its RF frames.
template <typename Kind>
class FamilyRoad {
public:
    // The integer variables get their values here. The three geometry variables are only declared
    // with their types, since their values depend on the probe and are set in the body, before the
    // display is made.
    explicit FamilyRoad(int windowWidth)
        : m_variables("/tmp/familydisplaybenchXXXXXX", URect(0, 0, windowWidth, kWindowHeight),
                      {{"B Sampling Freq", kSamplingFrequency}, {"B Line Density", kLines}, {"iqFilterTapSize", 16},
                       {"Cutoff Frequency", 25}, {"Top Frequency", 10000000}, {"Bottom Frequency", 10000000},
                       {"Top Frequency Ctr", 10000000}, {"Bottom Frequency Ctr", 10000000},
                       {"User TGC Sensitivity", 0}, {"TGC Digital Gain Range in dB", 20}, {"New Reject Level", 20},
                       {"DynRange 1", 70}, {"B IQ Fast Processing", 1}, {"Gamma", 100}, {"Map Center", 128},
                       {"BXIQ Num Angles", kAngles}, {"BX Compound Method", 1}, {"Frame Gain 1", 16},
                       {"Frame Gain 2", 16}, {"Frame Gain 3", 16}, {"Frame Gain 4", 16}, {"Frame Gain 5", 16},
                       {"Contrast Dynamic Range 1", 70}, {"Contrast DR New Reject", 20},
                       {"Contrast Blend Percent Base", 100}, {"Contrast MIP Persistence", 20}},
                      {{"B Image Rect", "rectangle"}, {"Origin", "point"}, {"Microns", "point"}})
    {
        // The right edge is the last line's index, not the line count: 256 lines give 0 to 255.
        const URect image(0, kTop, kLines - 1, kTop + kImageSamples);
        UPoint microns, origin;
        fitSector(image, m_probe, microns, origin);
        m_variables.setRect("B Image Rect", image);
        m_variables.setPoint("Origin", origin);
        m_variables.setPoint("Microns", microns);

        // The shared pointer is set before the display is made, and it points into this object. A
        // second road alive at the same time would redirect it, and the first one destroyed would
        // clear it for both.
        VariableReader::m_probe = &m_probe;
        m_display = makeDisplay<Kind>(m_parent, m_variables.assigned(), CRect(0, 0, windowWidth, kWindowHeight));
        m_frames = {rfFrame(kLines, kRfSamples, 0), rfFrame(kLines, kRfSamples, 1)};
        // One frame of 16-bit samples: 256 x 4096 x 2 = 2,097,152 bytes. The ring is sized before
        // its block is handed to the display.
        m_ring.size(std::size_t(kLines) * kRfSamples * 2);
        m_display->AddCineBlock(udtRF, &m_ring.block());
    }
    ~FamilyRoad()
    {
        // The window goes down first, while the probe pointer is still set and the ring, parent
        // and variables still exist. Members are destroyed afterwards in reverse order, the ring
        // first.
        m_display->DestroyWindow();
        VariableReader::m_probe = nullptr;
    }
    // Not copyable, because the shared probe pointer and the display's cine block refer to members
    // of this particular object.
    FamilyRoad(const FamilyRoad&) = delete;
    FamilyRoad& operator=(const FamilyRoad&) = delete;

    // Frame n, steered at angle n mod 5.
    void acquire(int n) { m_ring.write(frame(n).data(), 0, static_cast<short>(n % kAngles)); }
    // Two frames alternate while the angles cycle through five, so a pairing of frame and angle
    // recurs every ten calls: n = 7 gives frame 1 at angle 2. n must not be negative, or the
    // remainder becomes a huge index.
    const std::vector<std::int16_t>& frame(int n) const { return m_frames[std::size_t(n % 2)]; }
    Kind& display() { return *m_display; }
    const KvzProbe* probe() const { return &m_probe; }

private:
    BenchVariables m_variables;
    KvzProbe m_probe = convexProbe();
    CWnd m_parent;
    Kind* m_display = nullptr;
    std::vector<std::vector<std::int16_t>> m_frames;
    BenchRing m_ring;
};

void familyDisplayBenchCount(benchmark::State& state)
{
    // Road and chain both count 256 x 4096 = 1,048,576 samples per frame, which keeps their rates
    // comparable.
    countFrames(state, kLines * kRfSamples);
}

template <typename Kind>
void displayRoad(benchmark::State& state, int windowWidth, bool draw)
{
    FamilyRoad<Kind> road(windowWidth);
    runRoad(state, road.display(), [&](int n) { road.acquire(n); }, draw);
    familyDisplayBenchCount(state);
}

// The chain alone: set up from the display's records, then step(display,
// frame, n) on a frame copied in just before.
template <typename Kind, typename SetUp, typename Step>
void chainAlone(benchmark::State& state, int windowWidth, SetUp setUp, Step step)
{
    // A complete road is built even though its ring is not written here: the display is the source
    // of the records, and the road supplies the frames. All of this happens before the timed loop.
    FamilyRoad<Kind> road(windowWidth);
    setUp(road.display(), road.probe());
    std::vector<std::int16_t> frame;
    int n = 0;
    for (auto _ : state) {
        // The copy stays out of the measured time, but it leaves the samples freshly written, as
        // they are for the display's road.
        state.PauseTiming();
        frame = road.frame(n);
        state.ResumeTiming();
        // After SkipWithError the loop has to be left explicitly, so a refused frame ends the run
        // instead of being timed as a very fast one.
        if (!step(road.display(), reinterpret_cast<const std::uint8_t*>(frame.data()), n)) {
            state.SkipWithError("the chain refused the frame");
            break;
        }
        ++n;
        benchmark::ClobberMemory();
    }
    familyDisplayBenchCount(state);
}

void compoundChain(benchmark::State& state)
{
    CompoundProcessor p;
    std::vector<std::int32_t> pixels(std::size_t(kWindowWidth) * kWindowHeight);
    const auto setUp = [&](BenchCompound& d, const KvzProbe* probe) {
        // The records are read out of the display's own processor and written to the separate one,
        // so both work with the same parameters.
        prmsScanConvertBxIq sc;
        prmsFilterBxIq filter;
        prmsMapB map;
        prmsRFIQ rfiq;
        d.m_compoundProcessor.GetScParamsBxIq(sc);
        d.m_compoundProcessor.GetFilterParamsBxIq(filter);
        d.m_compoundProcessor.GetMapCompressionParams(map);
        d.m_compoundProcessor.GetRfIqParams(rfiq);
        p.SetImageDimensions(kWindowWidth, kWindowHeight);
        p.SetScParamsBxIq(sc);
        p.SetFilterParamsBxIq(filter);
        p.SetMapCompressionParams(map);
        p.SetRfIqParams(rfiq);
        p.SetProbe(probe);
        // The forced calculation follows the dimensions, all four records and the probe, so it
        // sees the complete set and its cost falls outside the timed loop.
        p.ForceAllCalcs();
        p.CalcAll();
    };
    chainAlone<BenchCompound>(state, kWindowWidth, setUp, [&](BenchCompound& d, const std::uint8_t* rf, int n) {
        // The merge runs only if Process accepted the frame. The angle is n mod 5, the same as the
        // tag the ring would carry for frame n.
        return p.Process(rf, n % kAngles, false) && p.MergeToXRGB(pixels.data(), d.m_colorTable, nullptr);
    });
}

void contrastChain(benchmark::State& state)
{
    // Each processor renders one half of the window, 400 x 600 pixels, into its own buffer.
    constexpr int kHalf = kWindowWidth / 2;
    ContrastProcessor c;
    BProcessor b;
    std::vector<std::int32_t> left(std::size_t(kHalf) * kWindowHeight), right(left.size());
    const auto setUp = [&](BenchContrast& d, const KvzProbe* probe) {
        prmsScanConvert sc;
        prmsFilterB filter;
        prmsMapB map;
        prmsRFIQ rfiq;
        d.m_contrastProcessor.GetScParams(sc);
        d.m_contrastProcessor.GetFilterParams(filter);
        d.m_contrastProcessor.GetMapCompressionParams(map);
        d.m_contrastProcessor.GetRfIqParams(rfiq);
        c.SetImageDimensions(kHalf, kWindowHeight);
        c.SetScParams(sc);
        c.SetFilterParams(filter);
        c.SetMapCompressionParams(map);
        c.SetRfIqParams(rfiq);
        // The contrast chain needs this fifth record besides the four that the compound chain also
        // copies.
        c.SetContrastParams(d.m_contrastProcessor.GetContrastParams());
        c.SetProbe(probe);
        c.ForceAllCalcs();
        c.CalcAll();
        b.SetImageDimensions(kHalf, kWindowHeight);
        BenchContrast::TakeRecords(b, d.m_bProcessor, probe);
    };
    // The frame number is left unnamed because neither processor takes an angle.
    chainAlone<BenchContrast>(state, kWindowWidth, setUp, [&](BenchContrast& d, const std::uint8_t* rf, int) {
        const std::uint8_t* mask = d.m_colorMask.Ptr();
        // Both processors work on the same samples before either image is merged, B into the right
        // buffer and contrast into the left, each with its own colour table but a shared mask. A
        // false result from one of the four calls skips the rest and stops the benchmark.
        return b.Process(rf) && c.Process(rf) && b.MergeToXRGB(right.data(), d.m_colorTable, mask) &&
               c.MergeToXRGB(left.data(), d.m_contrastColorTable, mask);
    });
}

// The last argument selects whether the drawing is part of the measured pass.
void oursCompoundProcess(benchmark::State& s) { displayRoad<BenchCompound>(s, kWindowWidth, false); }
void oursCompoundRoad(benchmark::State& s) { displayRoad<BenchCompound>(s, kWindowWidth, true); }
void oursContrastProcess(benchmark::State& s) { displayRoad<BenchContrast>(s, kWindowWidth, false); }
void oursContrastRoad(benchmark::State& s) { displayRoad<BenchContrast>(s, kWindowWidth, true); }

// Wall time is reported, so time spent waiting for helper threads counts too. The part of the name
// after the first slash pairs each row with its reference.
BENCHMARK(oursCompoundProcess)->Name("ours/compound_display/process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(compoundChain)->Name("reference/compound_display/process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursCompoundRoad)->Name("ours/compound_display/road_with_draw")->Unit(benchmark::kMillisecond)->UseRealTime();
// The chain itself draws nothing, so for the rows with drawing it is registered through
// chainBesideDrawing instead of directly.
BENCHMARK(chainBesideDrawing<compoundChain>)->Name("reference/compound_display/road_with_draw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursContrastProcess)->Name("ours/contrast_display/process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(contrastChain)->Name("reference/contrast_display/process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursContrastRoad)->Name("ours/contrast_display/road_with_draw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainBesideDrawing<contrastChain>)->Name("reference/contrast_display/road_with_draw")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
