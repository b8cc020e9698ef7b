#include "SpectralDopplerFixture.h"

#include "imgchain/DopplerAudio.h"
#include "SoundOut.h"
#include "sysutil/MultiGateHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class RecordingGateHandler : public MultiGateHandler
{
public:
    void OnImage(const unsigned char* data, int width, int height) override
    {
        images.emplace_back(data, data + width * height);
        widths.push_back(width);
        heights.push_back(height);
    }
    std::vector<std::vector<unsigned char>> images;
    std::vector<int> widths, heights;
};

} // namespace

TEST(SpectralDopplerRoad, ToneLandsOnItsBinTracesFollowAndSoundTakesItsChannel)
{
    for (double shift : {500.0, -500.0, 1000.0}) {
        SoundOut sound;
        SpectralProbe pw;
        pw.SetSoundDriver(&sound.audio);
        const prmsPwDoppler p = pwSettings();
        configure(pw, p);
        DopplerTone tone(p, shift);
        int lines = 0;
        for (long k = 0; k < 16 * 100; ++k)
            lines += pw.Process(tone.packet(k), true, 0, false);
        ASSERT_EQ(100, lines);
        for (int c = 10; c < 100; ++c)
            ASSERT_EQ(tone.bin(), peakBin(pw.line(c), 128)) << shift << " line " << c;

        // Mean frequency on the tone; the envelope on the side of its flow.
        const int c = 99;
        EXPECT_NEAR(tone.bin(), pw.GetTraceData(3)[c], 1) << shift;
        if (shift > 0) {
            EXPECT_GE(pw.GetTraceData(0)[c], tone.bin()) << shift;
            EXPECT_LE(pw.GetTraceData(0)[c], tone.bin() + 8) << shift;
            EXPECT_EQ(pw.GetTraceData(0)[c], pw.GetTraceData(2)[c]);
        } else {
            EXPECT_LE(pw.GetTraceData(1)[c], tone.bin()) << shift;
            EXPECT_GE(pw.GetTraceData(1)[c], tone.bin() - 8) << shift;
            EXPECT_EQ(pw.GetTraceData(1)[c], pw.GetTraceData(2)[c]);
        }

        // Forward flow is heard on the left, reverse on the right.
        double left, right;
        sound.energies(left, right);
        ASSERT_GT(left + right, 0.0);
        const double forwardOverReverse = 10 * std::log10(left / right);
        EXPECT_GT(shift > 0 ? forwardOverReverse : -forwardOverReverse, 20.0) << shift;
    }
}

TEST(SpectralDopplerRoad, ScanConvertedStripShowsTheTone)
{
    SpectralProbe pw;
    const prmsPwDoppler p = pwSettings();
    configure(pw, p, 4000, 64, 128); // one row per bin
    DopplerTone tone(p, 500.0);
    for (long k = 0; k < 16 * 64; ++k)
        pw.Process(tone.packet(k), false, 0, false);
    pw.ScanConvertFFT(0, 64);
    const unsigned char* image = pw.GetImage();
    for (int col = 10; col < 64; ++col) {
        int best = 0;
        for (int row = 1; row < 128; ++row)
            if (image[row * 64 + col] > image[best * 64 + col])
                best = row;
        ASSERT_EQ(tone.bin(), best) << col;
    }
}

TEST(SpectralDopplerRoad, FirstLineHoldsBackStorageButNotTheStrip)
{
    SpectralProbe pw;
    const prmsPwDoppler p = pwSettings();
    configure(pw, p, 4000, 8, 16);
    for (int c = 0; c < 8; ++c)
        std::fill(pw.line(c), pw.line(c) + 128, 7);
    DopplerTone tone(p, 500.0);
    for (long k = 0; k < 16 * 4; ++k)
        pw.Process(tone.packet(k), false, 2, false);
    EXPECT_EQ(4, pw.GetCurrentLine());
    EXPECT_EQ(7, pw.line(0)[tone.bin()]);
    EXPECT_EQ(7, pw.line(1)[tone.bin()]);
    EXPECT_NE(7, pw.line(3)[tone.bin()]);
}

TEST(SpectralDopplerRoad, MultiGateHandsOneRowPerSubGate)
{
    RecordingGateHandler handler;
    SpectralProbe pw;
    pw.SetPWMode(PW_MULTI_GATE);
    prmsPwDoppler p = pwSettings();
    p.m_gateSamples = 96; // six sub-gates
    configure(pw, p);
    DopplerTone tone(p, -750.0);
    int lines = 0;
    for (long k = 0; k < 16 * 20; ++k)
        lines += pw.Process(tone.packet(k), false, 0, false);
    EXPECT_EQ(20, lines);
    ASSERT_EQ(20u, handler.images.size());
    EXPECT_EQ(128, handler.widths.back());
    EXPECT_EQ(6, handler.heights.back());
    const auto& image = handler.images.back();
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(255, image[std::size_t(g * 128 + 64)]) << g; // the zero-velocity mark
    // The image's median leaves its border rows to the toolbox; inside,
    // every sub-gate shows the tone.
    for (int g = 1; g < 5; ++g) {
        const unsigned char* row = image.data() + g * 128;
        int best = 0;
        for (int i = 0; i < 128; ++i)
            if (i != 64 && row[i] > row[best])
                best = i;
        EXPECT_GT(row[tone.bin()], 100) << g;
        EXPECT_EQ(row[best], row[tone.bin()]) << g;
        EXPECT_NEAR(tone.bin(), best, 2) << g;
    }
}

TEST(SpectralDopplerRoad, SingleSubGateMakesNoMultiGateImage)
{
    RecordingGateHandler handler;
    SpectralProbe pw;
    pw.SetPWMode(PW_MULTI_GATE);
    prmsPwDoppler p = pwSettings();
    p.m_gateSamples = 16;
    configure(pw, p);
    DopplerTone tone(p, 500.0);
    for (long k = 0; k < 64; ++k)
        pw.Process(tone.packet(k), false, 0, false);
    EXPECT_TRUE(handler.images.empty());
}

TEST(SpectralDopplerRoad, DuplexGapsKeepTheToneWithoutJumps)
{
    for (bool projection : {true, false}) {
        SpectralProbe pw;
        pw.SetPWMode(PW_SIMULTANEOUS);
        prmsPwDoppler p = pwSettings();
        p.m_framesSkipped = 12;
        p.m_framesBeforeSkip = 96;
        p.m_wallFilterInitSamples = projection ? 31 : 0;
        p.m_wallFilterOrderDuplex = 3;
        p.triplexGapBlendLengh = 8;
        p.m_gapTransientLength = 0;
        configure(pw, p, 4000, 512);
        DopplerTone tone(p, 500.0);
        int lines = 0;
        int gaps = 0;
        // Every 96 pulses the imaging takes 12 for itself; the flow goes on.
        for (long k = 0; k < 96 * 40; ++k) {
            const long inCycle = k % (96 + 12);
            if (inCycle >= 96)
                continue;
            const bool gapFollows = inCycle == 95;
            const int n = pw.Process(tone.packet(k), false, 0, gapFollows);
            gaps += gapFollows;
            lines += n;
            if (!gapFollows) {
                EXPECT_EQ(0, n);
            }
        }
        EXPECT_GT(gaps, 30);
        ASSERT_GT(lines, 200);
        int previous = -1;
        for (int c = 20; c < lines && c < 512; ++c) {
            const int bin = peakBin(pw.line(c), 128);
            ASSERT_NEAR(tone.bin(), bin, 1) << "projection " << projection << " line " << c;
            if (previous >= 0) {
                EXPECT_LE(std::abs(bin - previous), 1) << c;
            }
            previous = bin;
        }
    }
}

// Packets that never came take their time: the strip ends on the line an
// uninterrupted run ends on, and on the roads that draw at once the lines
// completed inside the lost time are blank where the uninterrupted run
// shows the flow. Samples held for a duplex gap take the lost ones as
// silence, drawn with the gap.
TEST(SpectralDopplerRoad, LostPacketsTakeTheirTime)
{
    struct Case {
        const char* what;
        bool cw;
        int framesSkipped;
        long packets, lostFrom, lost;
        int blankLines;
    };
    // CW: 25 pairs a decimated sample at this period, 16 samples a line.
    for (const Case& c : {Case{"pulsed wave", false, 0, 96 * 40, 1080, 48, 3},
                          Case{"continuous wave", true, 0, 400 * 40, 4000, 1200, 3},
                          Case{"duplex, held for the gap", false, 12, 108 * 40, 1080, 48, 0}}) {
        SCOPED_TRACE(c.what);
        prmsPwDoppler p = pwSettings();
        p.m_framesSkipped = c.framesSkipped;
        p.m_framesBeforeSkip = c.framesSkipped > 0 ? 96 : 0;
        SpectralProbe whole, lossy;
        for (SpectralProbe* pw : {&whole, &lossy}) {
            pw->SetPWMode(c.framesSkipped > 0 ? PW_SIMULTANEOUS : PW_SPECTRUM_ONLY);
            pw->SetCW(c.cw);
            configure(*pw, p, 4000, 512);
        }
        DopplerTone tone(p, 500.0);
        const long cycle = c.framesSkipped > 0 ? 96 + c.framesSkipped : 0;
        int firstBlank = -1, blank = -1;
        for (long k = 0; k < c.packets; ++k) {
            const long inCycle = cycle > 0 ? k % cycle : 0;
            if (cycle > 0 && inCycle >= 96)
                continue;
            const bool gapFollows = cycle > 0 && inCycle == 95;
            whole.Process(tone.packet(k), false, 0, gapFollows);
            if (k >= c.lostFrom && k < c.lostFrom + c.lost) {
                if (k == c.lostFrom) {
                    firstBlank = lossy.GetCurrentLine();
                    blank = lossy.SkipPackets(int(c.lost), 0);
                }
                continue;
            }
            lossy.Process(tone.packet(k), false, 0, gapFollows);
        }
        EXPECT_EQ(blank, c.blankLines);
        EXPECT_GE(whole.GetCurrentLine(), 40);
        EXPECT_EQ(lossy.GetCurrentLine(), whole.GetCurrentLine());
        const auto isBlank = [](const unsigned char* line) {
            return std::all_of(line, line + 128, [](unsigned char v) { return v == 0; });
        };
        for (int line = firstBlank; line < firstBlank + blank; ++line) {
            EXPECT_TRUE(isBlank(lossy.line(line))) << line;
            EXPECT_FALSE(isBlank(whole.line(line))) << line;
        }
    }
}
