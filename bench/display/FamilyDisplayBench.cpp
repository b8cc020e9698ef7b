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

#include "Display/CDisplayBX.h"
#include "Display/CDisplayContrast.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "platform/gui/CClientDC.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace benchframes;

constexpr int kAngles = 5;

class BenchCompound : public CDisplayBX {
public:
    using CDisplayBX::m_colorTable;
    using CDisplayBX::m_compoundProcessor;
};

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
class Road {
public:
    explicit Road(int windowWidth)
    {
        char folder[] = "/tmp/familydisplaybenchXXXXXX";
        m_folder = mkdtemp(folder);
        const URect image(0, kTop, kLines - 1, kTop + kImageSamples);
        UPoint microns, origin;
        fitSector(image, m_probe, microns, origin);
        const struct {
            const char* id;
            int value;
        } ints[] = {{"B Sampling Freq", kSamplingFrequency}, {"B Line Density", kLines}, {"iqFilterTapSize", 16},
                    {"Cutoff Frequency", 25}, {"Top Frequency", 10000000}, {"Bottom Frequency", 10000000},
                    {"Top Frequency Ctr", 10000000}, {"Bottom Frequency Ctr", 10000000},
                    {"User TGC Sensitivity", 0}, {"TGC Digital Gain Range in dB", 20}, {"New Reject Level", 20},
                    {"DynRange 1", 70}, {"B IQ Fast Processing", 1}, {"Gamma", 100}, {"Map Center", 128},
                    {"BXIQ Num Angles", kAngles}, {"BX Compound Method", 1}, {"Frame Gain 1", 16},
                    {"Frame Gain 2", 16}, {"Frame Gain 3", 16}, {"Frame Gain 4", 16}, {"Frame Gain 5", 16},
                    {"Contrast Dynamic Range 1", 70}, {"Contrast DR New Reject", 20},
                    {"Contrast Blend Percent Base", 100}, {"Contrast MIP Persistence", 20}};
        std::ofstream xml(m_folder / "display.xml");
        xml << "<display><variables>\n"
            << "<variable id=\"Display Rectangle\" type=\"rectangle\"/>\n"
            << "<variable id=\"B Image Rect\" type=\"rectangle\"/>\n"
            << "<variable id=\"Exists\" type=\"boolean\"/>\n"
            << "<variable id=\"Origin\" type=\"point\"/>\n<variable id=\"Microns\" type=\"point\"/>\n";
        for (const auto& v : ints)
            xml << "<variable id=\"" << v.id << "\" type=\"integer\"/>\n";
        xml << "</variables></display>\n";
        xml.close();
        m_file.open((m_folder / "display.xml").wstring(), true);
        m_assigned.Initialize(m_file.getRootElement(), {});
        VariableChangeSet c;
        m_assigned.WriteRect("Display Rectangle")->SetValue(URect(0, 0, windowWidth, kWindowHeight), c);
        m_assigned.WriteRect("B Image Rect")->SetValue(image, c);
        m_assigned.WriteBoolean("Exists")->SetValue(true, c);
        m_assigned.WritePoint("Origin")->SetValue(origin, c);
        m_assigned.WritePoint("Microns")->SetValue(microns, c);
        for (const auto& v : ints)
            m_assigned.WriteInt(v.id)->SetValue(v.value, c);

        VariableReader::m_probe = &m_probe;
        m_parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, windowWidth, kWindowHeight), nullptr, 0);
        m_display = new Kind;
        m_display->Create(DisplayInfo(), &m_assigned, &m_parent);
        m_display->Update(true);
        m_frames = {rfFrame(kLines, kRfSamples, 0), rfFrame(kLines, kRfSamples, 1)};
        const std::size_t bytes = std::size_t(kLines) * kRfSamples * 2;
        m_memory.resize(4 * (bytes + 64));
        m_ring.Resize(m_memory.data(), static_cast<unsigned>(m_memory.size()));
        m_ring.SetupFrames().SetLines(1).SetLineSize(static_cast<unsigned>(bytes)).SetLastFrameId(16000);
        m_display->AddCineBlock(udtRF, &m_ring);
    }
    ~Road()
    {
        m_display->DestroyWindow();
        VariableReader::m_probe = nullptr;
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // Frame n, steered at angle n mod 5.
    void acquire(int n)
    {
        CriticalSectionLock lock(m_ring.GetCriticalSection());
        m_ring.WriteFrame(reinterpret_cast<const unsigned char*>(frame(n).data()), m_ring.GetDataSize(), 0,
                          static_cast<short>(n % kAngles), false);
    }
    const std::vector<std::int16_t>& frame(int n) const { return m_frames[std::size_t(n % 2)]; }
    Kind& display() { return *m_display; }
    const KvzProbe* probe() const { return &m_probe; }

private:
    std::filesystem::path m_folder;
    kvzXMLFile m_file;
    CAssignedVariableCollection m_assigned;
    KvzProbe m_probe = convexProbe();
    CWnd m_parent;
    Kind* m_display = nullptr;
    std::vector<std::vector<std::int16_t>> m_frames;
    std::vector<unsigned char> m_memory;
    CineBlock m_ring;
};

void count(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kLines * kRfSamples);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

template <typename Kind>
void displayRoad(benchmark::State& state, int windowWidth, bool draw)
{
    Road<Kind> road(windowWidth);
    Kind& display = road.display();
    CClientDC dc(&display);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        road.acquire(n++);
        state.ResumeTiming();
        if (!display.NeedsUpdate()) {
            state.SkipWithError("no pending frame");
            break;
        }
        display.Process();
        display.UpdateBuffers();
        if (draw)
            display.Draw(&dc);
        benchmark::ClobberMemory();
    }
    count(state);
}

// The chain alone: set up from the display's records, then step(display,
// frame, n) on a frame copied in just before.
template <typename Kind, typename SetUp, typename Step>
void chainAlone(benchmark::State& state, int windowWidth, SetUp setUp, Step step)
{
    Road<Kind> road(windowWidth);
    setUp(road.display(), road.probe());
    std::vector<std::int16_t> frame;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame = road.frame(n);
        state.ResumeTiming();
        if (!step(road.display(), reinterpret_cast<const std::uint8_t*>(frame.data()), n)) {
            state.SkipWithError("the chain refused the frame");
            break;
        }
        ++n;
        benchmark::ClobberMemory();
    }
    count(state);
}

void compoundChain(benchmark::State& state)
{
    CompoundProcessor p;
    std::vector<std::int32_t> pixels(std::size_t(kWindowWidth) * kWindowHeight);
    const auto setUp = [&](BenchCompound& d, const KvzProbe* probe) {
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
        p.ForceAllCalcs();
        p.CalcAll();
    };
    chainAlone<BenchCompound>(state, kWindowWidth, setUp, [&](BenchCompound& d, const std::uint8_t* rf, int n) {
        return p.Process(rf, n % kAngles, false) && p.MergeToXRGB(pixels.data(), d.m_colorTable, nullptr);
    });
}

void contrastChain(benchmark::State& state)
{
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
        c.SetContrastParams(d.m_contrastProcessor.GetContrastParams());
        c.SetProbe(probe);
        c.ForceAllCalcs();
        c.CalcAll();
        b.SetImageDimensions(kHalf, kWindowHeight);
        BenchContrast::TakeRecords(b, d.m_bProcessor, probe);
    };
    chainAlone<BenchContrast>(state, kWindowWidth, setUp, [&](BenchContrast& d, const std::uint8_t* rf, int) {
        const std::uint8_t* mask = d.m_colorMask.Ptr();
        return b.Process(rf) && c.Process(rf) && b.MergeToXRGB(right.data(), d.m_colorTable, mask) &&
               c.MergeToXRGB(left.data(), d.m_contrastColorTable, mask);
    });
}

void oursCompoundProcess(benchmark::State& s) { displayRoad<BenchCompound>(s, kWindowWidth, false); }
void oursCompoundRoad(benchmark::State& s) { displayRoad<BenchCompound>(s, kWindowWidth, true); }
void oursContrastProcess(benchmark::State& s) { displayRoad<BenchContrast>(s, kWindowWidth, false); }
void oursContrastRoad(benchmark::State& s) { displayRoad<BenchContrast>(s, kWindowWidth, true); }

BENCHMARK(oursCompoundProcess)->Name("ours/compound_display/process")->Unit(benchmark::kMillisecond);
BENCHMARK(compoundChain)->Name("reference/compound_display/process")->Unit(benchmark::kMillisecond);
BENCHMARK(oursCompoundRoad)->Name("ours/compound_display/road_with_draw")->Unit(benchmark::kMillisecond);
BENCHMARK(compoundChain)->Name("reference/compound_display/road_with_draw")->Unit(benchmark::kMillisecond);
BENCHMARK(oursContrastProcess)->Name("ours/contrast_display/process")->Unit(benchmark::kMillisecond);
BENCHMARK(contrastChain)->Name("reference/contrast_display/process")->Unit(benchmark::kMillisecond);
BENCHMARK(oursContrastRoad)->Name("ours/contrast_display/road_with_draw")->Unit(benchmark::kMillisecond);
BENCHMARK(contrastChain)->Name("reference/contrast_display/road_with_draw")->Unit(benchmark::kMillisecond);

} // namespace
