// The B display road on RF frames of a convex probe, 256 lines of 4096
// samples (1024 image samples at 10 MHz) into an 800 x 600 window: the
// processing pass (NeedsUpdate, Process, UpdateBuffers) and the whole road
// with Draw, B only and with one colour frame per B frame. The reference of
// both is the image chain alone on the same frames with the same records
// (BProcessor::Process and MergeToXRGB, with ColorProcessor::Process and
// MergeToXRGBColor), each frame written just before it is processed as the
// acquisition writes the display's ring, so the ratios are the display's own
// overhead. Beside
// them, the nearest-neighbour resize of an injected 640 x 480 image to the
// window against OpenCV's INTER_NEAREST_EXACT.

#include "ConvexFrames.h"

#include "Display/CDisplayB.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "platform/gui/CClientDC.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#ifdef KVZ_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace benchframes;

class BenchDisplayB : public CDisplayB {
public:
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMap;
    using CDisplayB::m_colorMask;
    using CDisplayB::m_colorProcessor;
    using CDisplayB::m_colorTable;
    using CDisplayB::TakeRecords;
};

struct Variable {
    const char* id;
    const char* type;
};

// The display's variables, in a scratch file, and the window it draws into.
class Road {
public:
    explicit Road(bool colour) : m_colour(colour)
    {
        char folder[] = "/tmp/bdisplaybenchXXXXXX";
        m_folder = mkdtemp(folder);
        const Variable variables[] = {
            {"Display Rectangle", "rectangle"}, {"Exists", "boolean"},      {"B Image Rect", "rectangle"},
            {"Origin", "point"},                {"Microns", "point"},       {"B Sampling Freq", "integer"},
            {"B Line Density", "integer"},      {"iqFilterTapSize", "integer"}, {"Cutoff Frequency", "integer"},
            {"Top Frequency", "integer"},       {"Bottom Frequency", "integer"}, {"User TGC Sensitivity", "integer"},
            {"TGC Digital Gain Range in dB", "integer"}, {"New Reject Level", "integer"}, {"DynRange 1", "integer"},
            {"B IQ Fast Processing", "integer"}, {"Gamma", "integer"},      {"Map Center", "integer"},
            {"Color Mode", "integer"},          {"Color Ensemble", "integer"}, {"Color PRP", "integer"},
            {"Color Tx Freq", "integer"},       {"Color Sampling Freq", "integer"}, {"Color Line Density", "integer"},
            {"Color Image Rect", "rectangle"},  {"Color RF Decimation", "integer"},
        };
        std::ofstream xml(m_folder / "display.xml");
        xml << "<display><variables>\n";
        for (const Variable& v : variables)
            xml << "<variable id=\"" << v.id << "\" type=\"" << v.type << "\"/>\n";
        xml << "</variables></display>\n";
        xml.close();
        m_file.open((m_folder / "display.xml").wstring(), true);
        m_assigned.Initialize(m_file.getRootElement(), {});

        const URect image(0, kTop, kLines - 1, kTop + kImageSamples);
        setRect("Display Rectangle", URect(0, 0, kWindowWidth, kWindowHeight));
        setBool("Exists", true);
        setRect("B Image Rect", image);
        UPoint microns, origin;
        fitSector(image, m_probe, microns, origin);
        setPoint("Microns", microns);
        setPoint("Origin", origin);
        setInt("B Sampling Freq", kSamplingFrequency);
        setInt("B Line Density", kLines);
        setInt("iqFilterTapSize", 16);
        setInt("Cutoff Frequency", 25);
        setInt("Top Frequency", 10000000);
        setInt("Bottom Frequency", 10000000);
        setInt("User TGC Sensitivity", 0);
        setInt("TGC Digital Gain Range in dB", 20);
        setInt("New Reject Level", 20);
        setInt("DynRange 1", 70);
        setInt("B IQ Fast Processing", 1);
        setInt("Gamma", 100);
        setInt("Map Center", 128);
        setInt("Color Mode", colour ? 1 : -1);
        setInt("Color Ensemble", 8);
        setInt("Color PRP", 200);
        setInt("Color Tx Freq", 2500000);
        setInt("Color Sampling Freq", 2500000);
        setInt("Color Line Density", 64);
        setRect("Color Image Rect", URect(64, kTop + 100, 192, kTop + 400));
        setInt("Color RF Decimation", 2);

        VariableReader::m_probe = &m_probe;
        m_parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, kWindowWidth, kWindowHeight), nullptr, 0);
        m_display = new BenchDisplayB;
        m_display->Create(DisplayInfo(), &m_assigned, &m_parent);
        m_display->Update(true);

        const std::size_t bBytes = std::size_t(kLines) * kRfSamples * 2;
        m_bFrames = {rfFrame(kLines, kRfSamples, 0), rfFrame(kLines, kRfSamples, 1)};
        m_bRing.size(bBytes);
        m_display->AddCineBlock(udtRF, &m_bRing.block);
        if (colour) {
            prmsColorDoppler doppler;
            m_display->m_colorProcessor.GetDopplerParams(doppler);
            const int boxLines = doppler.m_boxRectLD.right - doppler.m_boxRectLD.left + 1;
            const int perLine = doppler.m_ensemble * doppler.m_numRfSamples;
            m_colourFrames = {rfFrame(boxLines, perLine, 2), rfFrame(boxLines, perLine, 3)};
            m_colourRing.size(std::size_t(boxLines) * perLine * 2);
            m_display->AddCineBlock(udtColorCombined, &m_colourRing.block);
        }
    }
    ~Road()
    {
        m_display->DestroyWindow();
        VariableReader::m_probe = nullptr;
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    void acquire(int n)
    {
        write(m_bRing, m_bFrames[n % 2]);
        if (m_colour)
            write(m_colourRing, m_colourFrames[n % 2]);
    }
    const std::vector<std::int16_t>& bFrame(int n) const { return m_bFrames[n % 2]; }
    const std::vector<std::int16_t>& colourFrame(int n) const { return m_colourFrames[n % 2]; }
    BenchDisplayB& display() { return *m_display; }
    const KvzProbe& probe() const { return m_probe; }

private:
    struct Ring {
        void size(std::size_t frameBytes)
        {
            memory.resize(4 * (frameBytes + 64));
            block.Resize(memory.data(), static_cast<unsigned>(memory.size()));
            block.SetupFrames().SetLines(1).SetLineSize(static_cast<unsigned>(frameBytes)).SetLastFrameId(16000);
        }
        std::vector<unsigned char> memory;
        CineBlock block;
    };
    static void write(Ring& ring, const std::vector<std::int16_t>& frame)
    {
        CriticalSectionLock lock(ring.block.GetCriticalSection());
        ring.block.WriteFrame(reinterpret_cast<const unsigned char*>(frame.data()), ring.block.GetDataSize(), 0, 0,
                              false);
    }
    void setInt(const char* id, int value) { VariableChangeSet c; if (auto* v = m_assigned.WriteInt(id)) v->SetValue(value, c); }
    void setBool(const char* id, bool value) { VariableChangeSet c; if (auto* v = m_assigned.WriteBoolean(id)) v->SetValue(value, c); }
    void setRect(const char* id, const URect& value) { VariableChangeSet c; if (auto* v = m_assigned.WriteRect(id)) v->SetValue(value, c); }
    void setPoint(const char* id, const UPoint& value) { VariableChangeSet c; if (auto* v = m_assigned.WritePoint(id)) v->SetValue(value, c); }

    bool m_colour;
    std::filesystem::path m_folder;
    kvzXMLFile m_file;
    CAssignedVariableCollection m_assigned;
    KvzProbe m_probe = convexProbe();
    CWnd m_parent;
    BenchDisplayB* m_display = nullptr;
    std::vector<std::vector<std::int16_t>> m_bFrames, m_colourFrames;
    Ring m_bRing, m_colourRing;
};

void count(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kLines * kRfSamples);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void displayRoad(benchmark::State& state, bool colour, bool draw)
{
    Road road(colour);
    BenchDisplayB& display = road.display();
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

// The same frames through processors holding the display's records.
void chainAlone(benchmark::State& state, bool colour)
{
    Road road(colour);
    BenchDisplayB& display = road.display();
    BProcessor b;
    ColorProcessor c;
    b.SetImageDimensions(kWindowWidth, kWindowHeight);
    BenchDisplayB::TakeRecords(b, display.m_bProcessor, &road.probe());
    if (colour) {
        c.SetImageDimensions(kWindowWidth, kWindowHeight);
        BenchDisplayB::TakeRecords(c, display.m_colorProcessor, &road.probe());
    }
    std::vector<std::int32_t> pixels(std::size_t(kWindowWidth) * kWindowHeight);
    const std::uint8_t* mask = display.m_colorMask.Ptr();
    // The frames arrive as in the display's ring: written just before.
    std::vector<std::int16_t> bFrame, colourFrame;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bFrame = road.bFrame(n);
        if (colour)
            colourFrame = road.colourFrame(n);
        state.ResumeTiming();
        if (!b.Process(reinterpret_cast<const std::uint8_t*>(bFrame.data()))) {
            state.SkipWithError("the B chain refused the frame");
            break;
        }
        if (colour) {
            c.Process(reinterpret_cast<const std::uint8_t*>(colourFrame.data()), true, 0);
            c.MergeToXRGBColor(b.GetImage(), pixels.data(), display.m_colorTable, display.m_colorMap, mask);
        } else {
            b.MergeToXRGB(pixels.data(), display.m_colorTable, mask);
        }
        ++n;
        benchmark::ClobberMemory();
    }
    count(state);
}

void oursProcessB(benchmark::State& s) { displayRoad(s, false, false); }
void oursProcessColour(benchmark::State& s) { displayRoad(s, true, false); }
void oursRoadB(benchmark::State& s) { displayRoad(s, false, true); }
void oursRoadColour(benchmark::State& s) { displayRoad(s, true, true); }
void chainB(benchmark::State& s) { chainAlone(s, false); }
void chainColour(benchmark::State& s) { chainAlone(s, true); }

BENCHMARK(oursProcessB)->Name("ours/b_display/process/b_only")->Unit(benchmark::kMillisecond);
BENCHMARK(chainB)->Name("reference/b_display/process/b_only")->Unit(benchmark::kMillisecond);
BENCHMARK(oursProcessColour)->Name("ours/b_display/process/colour")->Unit(benchmark::kMillisecond);
BENCHMARK(chainColour)->Name("reference/b_display/process/colour")->Unit(benchmark::kMillisecond);
BENCHMARK(oursRoadB)->Name("ours/b_display/road_with_draw/b_only")->Unit(benchmark::kMillisecond);
BENCHMARK(chainB)->Name("reference/b_display/road_with_draw/b_only")->Unit(benchmark::kMillisecond);
BENCHMARK(oursRoadColour)->Name("ours/b_display/road_with_draw/colour")->Unit(benchmark::kMillisecond);
BENCHMARK(chainColour)->Name("reference/b_display/road_with_draw/colour")->Unit(benchmark::kMillisecond);

constexpr int kSourceWidth = 640;
constexpr int kSourceHeight = 480;

std::vector<std::uint32_t> injectedImage()
{
    std::vector<std::uint32_t> image(std::size_t(kSourceWidth) * kSourceHeight);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint32_t>(i * 2654435761u);
    return image;
}

void countResize(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kWindowWidth * kWindowHeight);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void oursResize(benchmark::State& state)
{
    const auto image = injectedImage();
    std::vector<unsigned char> out;
    for (auto _ : state) {
        CDisplayB::resizeImgNearest(reinterpret_cast<const unsigned char*>(image.data()), kSourceWidth, kSourceHeight,
                                    out, kWindowWidth, kWindowHeight, 32);
        benchmark::ClobberMemory();
    }
    countResize(state);
}
BENCHMARK(oursResize)->Name("ours/resize_nearest_640x480_to_800x600")->Unit(benchmark::kMicrosecond);

#ifdef KVZ_BENCH_OPENCV
void referenceResize(benchmark::State& state)
{
    cv::setNumThreads(1);
    auto image = injectedImage();
    const cv::Mat source(kSourceHeight, kSourceWidth, CV_8UC4, image.data());
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(source, out, cv::Size(kWindowWidth, kWindowHeight), 0, 0, cv::INTER_NEAREST_EXACT);
        benchmark::ClobberMemory();
    }
    countResize(state);
}
BENCHMARK(referenceResize)->Name("reference/resize_nearest_640x480_to_800x600")->Unit(benchmark::kMicrosecond);
#endif

} // namespace
