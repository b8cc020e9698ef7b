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
#include "DisplayBenchRoad.h"

#include "Display/CDisplayB.h"
#include "sysutil/KvzProbe.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef KVZ_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace benchframes;
using namespace displaybench;

class BenchDisplayB : public CDisplayB {
public:
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMap;
    using CDisplayB::m_colorMask;
    using CDisplayB::m_colorProcessor;
    using CDisplayB::m_colorTable;
    using CDisplayB::TakeRecords;
};

// The display's variables, in a scratch file, and the window it draws into.
class Road {
public:
    explicit Road(bool colour)
        : m_colour(colour),
          m_variables("/tmp/bdisplaybenchXXXXXX", URect(0, 0, kWindowWidth, kWindowHeight),
                      {{"B Sampling Freq", kSamplingFrequency}, {"B Line Density", kLines}, {"iqFilterTapSize", 16},
                       {"Cutoff Frequency", 25}, {"Top Frequency", 10000000}, {"Bottom Frequency", 10000000},
                       {"User TGC Sensitivity", 0}, {"TGC Digital Gain Range in dB", 20}, {"New Reject Level", 20},
                       {"DynRange 1", 70}, {"B IQ Fast Processing", 1}, {"Gamma", 100}, {"Map Center", 128},
                       {"Color Mode", colour ? 1 : -1}, {"Color Ensemble", 8}, {"Color PRP", 200},
                       {"Color Tx Freq", 2500000}, {"Color Sampling Freq", 2500000}, {"Color Line Density", 64},
                       {"Color RF Decimation", 2}},
                      {{"B Image Rect", "rectangle"}, {"Origin", "point"}, {"Microns", "point"},
                       {"Color Image Rect", "rectangle"}})
    {
        const URect image(0, kTop, kLines - 1, kTop + kImageSamples);
        m_variables.setRect("B Image Rect", image);
        UPoint microns, origin;
        fitSector(image, m_probe, microns, origin);
        m_variables.setPoint("Microns", microns);
        m_variables.setPoint("Origin", origin);
        m_variables.setRect("Color Image Rect", URect(64, kTop + 100, 192, kTop + 400));

        VariableReader::m_probe = &m_probe;
        m_display = makeDisplay<BenchDisplayB>(m_parent, m_variables.assigned(),
                                               CRect(0, 0, kWindowWidth, kWindowHeight));

        const std::size_t bBytes = std::size_t(kLines) * kRfSamples * 2;
        m_bFrames = {rfFrame(kLines, kRfSamples, 0), rfFrame(kLines, kRfSamples, 1)};
        m_bRing.size(bBytes);
        m_display->AddCineBlock(udtRF, &m_bRing.block());
        if (colour) {
            prmsColorDoppler doppler;
            m_display->m_colorProcessor.GetDopplerParams(doppler);
            const int boxLines = doppler.m_boxRectLD.right - doppler.m_boxRectLD.left + 1;
            const int perLine = doppler.m_ensemble * doppler.m_numRfSamples;
            m_colourFrames = {rfFrame(boxLines, perLine, 2), rfFrame(boxLines, perLine, 3)};
            m_colourRing.size(std::size_t(boxLines) * perLine * 2);
            m_display->AddCineBlock(udtColorCombined, &m_colourRing.block());
        }
    }
    ~Road()
    {
        m_display->DestroyWindow();
        VariableReader::m_probe = nullptr;
    }

    void acquire(int n)
    {
        m_bRing.write(m_bFrames[n % 2].data());
        if (m_colour)
            m_colourRing.write(m_colourFrames[n % 2].data());
    }
    const std::vector<std::int16_t>& bFrame(int n) const { return m_bFrames[n % 2]; }
    const std::vector<std::int16_t>& colourFrame(int n) const { return m_colourFrames[n % 2]; }
    BenchDisplayB& display() { return *m_display; }
    const KvzProbe& probe() const { return m_probe; }

private:
    bool m_colour;
    BenchVariables m_variables;
    KvzProbe m_probe = convexProbe();
    CWnd m_parent;
    BenchDisplayB* m_display = nullptr;
    std::vector<std::vector<std::int16_t>> m_bFrames, m_colourFrames;
    BenchRing m_bRing, m_colourRing;
};

void count(benchmark::State& state)
{
    countFrames(state, kLines * kRfSamples);
}

void displayRoad(benchmark::State& state, bool colour, bool draw)
{
    Road road(colour);
    runRoad(state, road.display(), [&](int n) { road.acquire(n); }, draw);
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

BENCHMARK(oursProcessB)->Name("ours/b_display/process/b_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainB)->Name("reference/b_display/process/b_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursProcessColour)->Name("ours/b_display/process/colour")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainColour)->Name("reference/b_display/process/colour")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursRoadB)->Name("ours/b_display/road_with_draw/b_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainBesideDrawing<chainB>)->Name("reference/b_display/road_with_draw/b_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oursRoadColour)->Name("ours/b_display/road_with_draw/colour")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainBesideDrawing<chainColour>)->Name("reference/b_display/road_with_draw/colour")->Unit(benchmark::kMillisecond)->UseRealTime();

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
    countFrames(state, kWindowWidth * kWindowHeight);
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
BENCHMARK(oursResize)->Name("ours/resize_nearest_640x480_to_800x600")->Unit(benchmark::kMicrosecond)->UseRealTime();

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
BENCHMARK(referenceResize)->Name("reference/resize_nearest_640x480_to_800x600")->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif

} // namespace
