#include "LumboFixture.h"
#include "imgchain/SpectralDopplerFixture.h"

#include "lumbo/CDisplaySpectrum.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace lumbo_test;
using lumbo::CDisplaySpectrum;

namespace {

// Each frame gives linesPerFrame spectral lines; records the frames' skip
// flags and the scan-converted runs; a frame may arrive while the first run
// is converted.
class CountingSpectrum : public CDisplaySpectrum {
public:
    int linesPerFrame = 10;
    std::vector<bool> skips;
    std::vector<std::pair<int, int>> runs;
    CineRing* late = nullptr; // written to once, from the first run

    void startAt(int line) { m_pwProcessor.SetCurrentLine(line); }

protected:
    int ProcessFrame(const std::uint8_t*, bool, int, bool skip) override
    {
        skips.push_back(skip);
        return linesPerFrame;
    }
    void ScanConvert(int fromLine, int toLine) override
    {
        runs.emplace_back(fromLine, toLine);
        if (runs.size() == 1 && late)
            late->write(1);
    }
};

void onLines(void* user, int, int)
{
    ++*static_cast<int*>(user);
}

// The real Doppler chain on the fixture's round settings: a line every 16
// pulses, the transform over the newest 64.
class ToneStrip : public CDisplaySpectrum {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;
    static constexpr int kPacketsPerLine = 16;

    ToneStrip()
    {
        SetDimensions(kWidth, kHeight);
        m_pwProcessor.SetSoundDriver(nullptr);
        configure(m_pwProcessor, settings);
    }
    const prmsPwDoppler settings = pwSettings();
};

prmsPwDoppler dopplerOf(const CDisplaySpectrum& display)
{
    prmsPwDoppler doppler;
    display.GetProcessor().GetDopplerParams(doppler);
    return doppler;
}

} // namespace

// The strip is one picture however its new columns lie: one image is told
// a pass, so that its images a second are the frames it drew.
TEST(SpectrumDisplayTest, LinesCrossingTheStripEdgeAreConvertedInTwoRunsAndToldAsOneImage)
{
    CineRing ring;
    ring.write(0);
    ring.write(1);
    CountingSpectrum display;
    ASSERT_TRUE(display.SetDimensions(100, 64));
    display.startAt(90);
    display.AddCineBlock(&ring.block);
    int calls = 0;
    display.SetCallback(onLines, &calls);

    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.skips.size(), 2u);
    EXPECT_EQ(display.runs, (std::vector<std::pair<int, int>>{{90, 100}, {0, 10}}));
    EXPECT_EQ(calls, 1);
}

// A pass's Doppler frames that the collector took in two polls are one
// image, told once its last frame is drawn; a pass taken whole, at once.
TEST(SpectrumDisplayTest, APassSplitOverTwoProcessingRunsIsToldOnce)
{
    CineRing ring(8, 4, 2);
    CountingSpectrum display;
    int calls = 0;
    drawCounted(display, ring, 100, 64, calls);

    ring.write(0);
    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.runs.size(), 1u) << "the first frame's columns are drawn at once";
    EXPECT_EQ(calls, 0);
    ring.write(1);
    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(calls, 1);
    ring.write(2);
    ring.write(3);
    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(calls, 2);
}

TEST(SpectrumDisplayTest, WithoutAStripNothingIsProcessed)
{
    CineRing ring;
    ring.write(0);
    CountingSpectrum display;
    display.AddCineBlock(&ring.block);
    ASSERT_TRUE(display.FetchFrames());
    EXPECT_FALSE(display.Process());
    EXPECT_TRUE(display.skips.empty());
    EXPECT_FALSE(display.SetDimensions(0, 64));
}

TEST(SpectrumDisplayTest, FramesArrivingDuringTheWorkAreProcessedBeforeReturning)
{
    CineRing ring;
    ring.write(0);
    CountingSpectrum display;
    ASSERT_TRUE(display.SetDimensions(100, 64));
    display.AddCineBlock(&ring.block);
    display.late = &ring;
    int calls = 0;
    display.SetCallback(onLines, &calls);

    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.skips.size(), 2u);
    EXPECT_EQ(display.runs.size(), 2u);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(display.ProcessNext());
}

TEST(SpectrumDisplayTest, SkipPatternFlagsTheLastFrameOfEachGroup)
{
    Variables vars({{"Frames Before Skip", "integer"}, {"Frames Skipped", "integer"}});
    vars.setInt("Frames Before Skip", 4);
    vars.setInt("Frames Skipped", 1);
    CineRing ring(16);
    for (short id = 0; id < 12; ++id)
        ring.write(id);
    CountingSpectrum display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    ASSERT_TRUE(display.SetDimensions(400, 64));
    display.AddCineBlock(&ring.block);
    ASSERT_TRUE(display.ProcessNext());
    std::vector<bool> expected(12, false);
    expected[3] = expected[7] = expected[11] = true;
    EXPECT_EQ(display.skips, expected);

    vars.setInt("Frames Skipped", 0);
    display.UpdateParams();
    for (int id : {3, 7, 11})
        EXPECT_FALSE(display.IsSkipFrame(id));
    vars.setInt("Frames Before Skip", 0);
    vars.setInt("Frames Skipped", 1);
    display.UpdateParams();
    EXPECT_FALSE(display.IsSkipFrame(3));
}

TEST(SpectrumDisplayTest, VariablesReachTheRecords)
{
    std::vector<Variables::Declaration> declarations = integersOf(
        CDisplaySpectrum::MapTable(), CDisplaySpectrum::SpectrumTable(), CDisplaySpectrum::DopplerTable());
    for (const char* name : {"Live", "Wall Filter", "Gate Size", "Sound Velocity"})
        declarations.emplace_back(name, "integer");
    declarations.emplace_back("Spectral TDI", "string");
    Variables vars(declarations);
    setAll(vars, CDisplaySpectrum::MapTable());
    setAll(vars, CDisplaySpectrum::SpectrumTable());
    setAll(vars, CDisplaySpectrum::DopplerTable());
    vars.setInt("Sound Velocity", 1540);
    vars.setInt("Gate Size", 2000);
    CDisplaySpectrum display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    display.UpdateParams();

    prmsMapPw map;
    prmsPwSpectrum spectrum;
    display.GetProcessor().GetMapCompressionParams(map);
    display.GetProcessor().GetSpectrumParams(spectrum);
    const prmsPwDoppler doppler = dopplerOf(display);
    expectFields(map, CDisplaySpectrum::MapTable(), true);
    expectFields(spectrum, CDisplaySpectrum::SpectrumTable(), true);
    expectFields(doppler, CDisplaySpectrum::DopplerTable(), true);
    EXPECT_EQ(doppler.m_fftSize, 128);
    EXPECT_EQ(doppler.m_gateSamples, sysutil::CalcNumRFSamples(2000, 1540, doppler.m_decimation));
    EXPECT_EQ(doppler.m_cwIIndex, 0);
    EXPECT_EQ(doppler.m_cwQIndex, 1);
    prmsScanConvertSpectrum sc;
    display.GetProcessor().GetScParams(sc);
    EXPECT_EQ(sc.m_numSamples, 128);

    CDisplaySpectrum unbound;
    unbound.UpdateParams();
    prmsPwDoppler defaults = dopplerOf(unbound);
    expectFields(defaults, CDisplaySpectrum::DopplerTable(), false);
    unbound.GetProcessor().GetMapCompressionParams(map);
    expectFields(map, CDisplaySpectrum::MapTable(), false);
}

TEST(SpectrumDisplayTest, LiveTdiAndWallFilterFollowTheirRules)
{
    Variables vars({{"Live", "integer"}, {"Spectral TDI", "string"}, {"Wall Filter", "integer"}, {"Prp", "integer"}});
    CDisplaySpectrum display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);

    for (const auto& [live, mode] : {std::pair{2, PW_SIMULTANEOUS}, std::pair{1, PW_SPECTRUM_ONLY},
                                     std::pair{3, PW_MULTI_GATE}, std::pair{0, PW_SPECTRUM_ONLY}}) {
        vars.setInt("Live", live);
        display.UpdateParams();
        EXPECT_EQ(display.GetProcessor().GetPWMode(), mode) << live;
        EXPECT_EQ(display.GetLive(), live);
    }
    for (const auto& [text, tdi] : {std::pair{L"on", true}, std::pair{L"On", false}, std::pair{L"off", false}}) {
        vars.set<std::wstring>("Spectral TDI", text);
        display.UpdateParams();
        EXPECT_EQ(dopplerOf(display).m_spectralTdi, tdi);
    }
    vars.setInt("Wall Filter", 25);
    for (const auto& [prp, cutoff] : {std::pair{200, 125}, std::pair{0, 0}, std::pair{100, 250}}) {
        vars.setInt("Prp", prp);
        display.UpdateParams();
        EXPECT_EQ(dopplerOf(display).m_wallFilterCutoff, cutoff) << prp;
    }
}

// The strip as a time axis when frames are lost on the way, as on a busy
// machine: the flow's direction turns every 20 lines' time, and 30 lines'
// time of frames never reaches the strip, either dropped before the cine or
// written over in it while the strip is drawn late. The strip leaves exactly
// those 30 columns blank at their time, and every column after them shows
// the direction of its own time, as if nothing had been closed up.
TEST(SpectrumDisplayTest, LostFramesLeaveTheirTimeBlankOnTheStrip)
{
    constexpr int kPackets = 3200;          // 200 lines
    constexpr int kTurn = 320;              // packets a direction
    constexpr int kLostFrom = 1760;         // line 110, in mid direction
    constexpr int kLost = 480;              // 30 lines; closed up, half a turn out
    constexpr int kLine = ToneStrip::kPacketsPerLine;
    constexpr int kWindow = 64;
    struct Case {
        const char* what;
        unsigned cineFrames;
        bool drawnLate; // else the frames never reach the cine
    };
    for (const Case& c : {Case{"dropped before the cine", kPackets, false},
                          Case{"written over while the strip is drawn late", 256, true}}) {
        SCOPED_TRACE(c.what);
        ToneStrip display;
        DopplerTone forward(display.settings, 500.0), backward(display.settings, -500.0);
        CineRing ring(c.cineFrames, 2 * unsigned(display.settings.m_gateSamples));
        display.AddCineBlock(&ring.block);
        const auto write = [&](int k) {
            DopplerTone& tone = (k / kTurn) % 2 == 0 ? forward : backward;
            const unsigned char* packet = tone.packet(k);
            ring.write(std::vector<unsigned char>(packet, packet + ring.block.GetDataSize()), short(k));
        };
        const auto draw = [&] {
            while (display.ProcessNext()) {
            }
        };
        int k = 0;
        for (; k < kLostFrom; ++k) {
            write(k);
            if (k % 100 == 99)
                draw();
        }
        draw();
        if (c.drawnLate) {
            // No drawing until the cine has given up kLost frames.
            for (const int end = k + kLost + int(ring.block.GetMaxFrames()); k < end; ++k)
                write(k);
            draw();
        } else {
            k += kLost;
        }
        for (; k < kPackets; ++k) {
            write(k);
            if (k % 100 == 99)
                draw();
        }
        draw();

        EXPECT_EQ(display.GetDroppedFrameCount(), kLost);
        ASSERT_EQ(display.GetCurrentLine(), kPackets / kLine);
        const PWProcessor& pw = display.GetProcessor();
        const unsigned char* image = pw.holder().GetBlock(PWProcessor::kImageBlock);
        const unsigned char* lines = pw.holder().GetBlock(PWProcessor::kLineBlock);
        ASSERT_TRUE(image && lines);
        std::vector<int> blank;
        int wrong = 0;
        for (int j = 0; j < kPackets / kLine; ++j) {
            bool black = true;
            for (int i = 0; i < ToneStrip::kHeight && black; ++i)
                black = image[std::size_t(i) * ToneStrip::kWidth + std::size_t(j)] == 0;
            if (black)
                blank.push_back(j);
            const int newest = (j + 1) * kLine - 1;
            const int oldest = newest - kWindow + 1;
            // Columns whose transform spans a turn show both directions.
            if (black || oldest < 0 || oldest / kTurn != newest / kTurn)
                continue;
            const DopplerTone& tone = (newest / kTurn) % 2 == 0 ? forward : backward;
            const int peak = peakBin(lines + std::size_t(j) * std::size_t(display.settings.m_fftSize),
                                     display.settings.m_fftSize);
            if (std::abs(peak - tone.bin()) > 1)
                ++wrong;
        }
        // Blank too: the first columns, whose window reaches back before the
        // first packet.
        std::vector<int> gap;
        for (int j = 0; (j + 1) * kLine < kWindow; ++j)
            gap.push_back(j);
        for (int j = kLostFrom / kLine; j < (kLostFrom + kLost) / kLine; ++j)
            gap.push_back(j);
        EXPECT_EQ(blank, gap);
        EXPECT_EQ(wrong, 0) << "columns showing the other direction";
    }
}
