#include "SpectralDopplerFixture.h"

#include "imgchain/DopplerAudio.h"
#include "imgchain/DopplerProcessor.h"
#include "InstalledSink.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/SyntheticProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void fillRing(SpectralProbe& pw, double i, double q)
{
    std::fill(pw.ringI(), pw.ringI() + PWProcessor::kRingLength, i);
    std::fill(pw.ringQ(), pw.ringQ() + PWProcessor::kRingLength, q);
}

double hannSum(int n)
{
    std::vector<double> w(static_cast<std::size_t>(n));
    DopplerProcessor::CalcWindow(w.data(), n, 0);
    double sum = 0;
    for (double v : w)
        sum += v;
    return sum;
}

bool containsLine(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    for (const auto& l : lines)
        if (l.find(text) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

TEST(SpectralLine, LinePeriodSetsTheTransformLength)
{
    struct Case {
        int lrp, prp, perLine, length;
    };
    for (const Case& c : {Case{120, 10, 12, 48}, Case{400, 10, 40, 128}, Case{4000, 250, 16, 64},
                          Case{10, 10, 1, 4}, Case{120, 0, 0, 0}}) {
        SpectralProbe pw;
        prmsPwDoppler p = pwSettings();
        p.m_prp = c.prp;
        configure(pw, p, c.lrp);
        EXPECT_EQ(c.perLine, pw.CalculateNumFFT()) << c.lrp << "/" << c.prp;
        EXPECT_EQ(c.length, pw.fftLength(c.perLine)) << c.lrp << "/" << c.prp;
    }
}

TEST(SpectralLine, OnlyTheNewestSamplesOfTheLengthEnterTheTransform)
{
    SpectralProbe pw;
    prmsPwDoppler p = pwSettings();
    p.m_prp = 10;
    configure(pw, p, 120);
    unsigned char out[128];
    // An echo older than the 48 newest samples leaves the line empty.
    fillRing(pw, 0.0, 0.0);
    pw.ringQ()[PWProcessor::kRingLength - 60] = 1e6; // 60 samples back from position 0
    pw.FFT(48, pw.ringI(), pw.ringQ(), out);
    for (unsigned char v : out)
        EXPECT_EQ(0, v);
    pw.ringQ()[PWProcessor::kRingLength - 20] = 1e6;
    pw.FFT(48, pw.ringI(), pw.ringQ(), out);
    EXPECT_GT(out[0], 0);
}

TEST(SpectralLine, DecibelWindowMapsMagnitudesToBytes)
{
    SpectralProbe pw;
    prmsPwDoppler p = pwSettings();
    p.m_prp = 10;
    configure(pw, p, 400);
    prmsMapPw map;
    pw.SetMapCompressionParams(map); // the defaults: 40 dB from a 10 dB reject
    unsigned char out[128];
    fillRing(pw, 0.0, 0.0);
    pw.FFT(128, pw.ringI(), pw.ringQ(), out);
    for (unsigned char v : out)
        EXPECT_EQ(0, v);

    struct Case {
        double magnitude;
        int value;
    };
    for (const Case& c : {Case{std::pow(10.0, 1.5) - 1, 127}, Case{std::pow(10.0, 2.5) - 1, 255},
                          Case{1e6, 255}, Case{std::pow(10.0, 0.5) - 1, 0}}) {
        // A constant real input puts its sum under the window into bin 0.
        fillRing(pw, 0.0, c.magnitude / hannSum(128));
        pw.FFT(128, pw.ringI(), pw.ringQ(), out);
        EXPECT_EQ(c.value, out[0]) << c.magnitude;
    }
}

TEST(SpectralLine, BaselineAndInversionPlaceTheZeroVelocityBin)
{
    struct Case {
        int baseline, invert, dcBin;
    };
    for (const Case& c : {Case{0, 0, 64}, Case{0, 1, 63}, Case{10, 0, 74}, Case{-20, 1, 43}, Case{63, 0, 127},
                          Case{-64, 0, 0}, Case{500, 0, 127}, Case{-500, 0, 0}}) {
        SpectralProbe pw;
        prmsPwDoppler p = pwSettings();
        configure(pw, p);
        prmsPwSpectrum s;
        s.m_lrp = 4000;
        s.m_baseline = c.baseline;
        s.m_invert = c.invert;
        pw.SetSpectrumParams(s);
        pw.CalcAll();
        // Weak enough that only the zero-velocity bin is the peak.
        fillRing(pw, 0.0, 10.0);
        unsigned char line[128];
        pw.FFT(128, pw.ringI(), pw.ringQ(), line);
        pw.AdjustFFT(line);
        EXPECT_EQ(c.dcBin, peakBin(line, 128)) << c.baseline << " " << c.invert;
        pw.resetTrace();
        EXPECT_EQ(64 + std::clamp(c.baseline, -64, 63), pw.GetTraceData(0)[0]) << c.baseline;
    }
}

TEST(SpectralLine, WallFilterCutOffFollowsThePrf)
{
    struct Case {
        bool tdi;
        int requested, prp, result;
    };
    for (const Case& c : {Case{true, 6000, 100, 100}, Case{false, 6000, 100, 5000}, Case{false, 300, 100, 300},
                          Case{false, 300, 0, 300}}) {
        PWProcessor pw;
        prmsPwDoppler p = pwSettings();
        p.m_spectralTdi = c.tdi;
        p.m_wallFilterCutoff = c.requested;
        p.m_prp = c.prp;
        configure(pw, p);
        prmsPwDoppler now;
        pw.GetDopplerParams(now);
        EXPECT_EQ(c.result, now.m_wallFilterCutoff) << c.tdi << " " << c.requested << " " << c.prp;
    }
}

TEST(SpectralLine, WithoutARepetitionPeriodEverySampleIsALineAndNothingIsFiltered)
{
    InstalledSink installed(true);
    WaveOutMemorySink& sink = installed.sink;
    DopplerAudio audio(800, 50);
    ASSERT_TRUE(audio.init(44100, 16, 2, nullptr, nullptr));
    audio.SetPRF(4410);

    SpectralProbe pw;
    pw.SetSoundDriver(&audio);
    prmsPwDoppler p = pwSettings();
    p.m_prp = 0;
    configure(pw, p, 4000);
    // A steady echo: without a wall filter its DC survives.
    DopplerTone still(p.m_prp ? p : pwSettings(), 0.0);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(1, pw.Process(still.packet(k), true, 0, false)) << k;
    EXPECT_EQ(64, peakBin(pw.line(19), 128));
    EXPECT_GT(pw.line(19)[64], 100);
    // The sound kept its rate: 4410 Hz gives a block after 18 frames.
    EXPECT_EQ(1, sink.device()->blocksWritten());
    audio.shutdown();
}

TEST(SpectralLine, RoadFollowsModeSkippingAndProbe)
{
    KvzProbe plain = probeOf(2, 128, 300, 0);
    plain.m_tempAngleSensor = false;
    KvzProbe sensor = plain;
    sensor.m_tempAngleSensor = true;
    struct Case {
        PWMode mode;
        const KvzProbe* probe;
        int framesSkipped;
        bool duplex;
    };
    for (const Case& c : {Case{PW_SIMULTANEOUS, &plain, 0, false}, Case{PW_SPECTRUM_ONLY, &plain, 4, false},
                          Case{PW_SPECTRUM_ONLY, &sensor, 4, true}, Case{PW_SIMULTANEOUS, &plain, 4, true},
                          Case{PW_MULTI_GATE, &sensor, 4, false}}) {
        PWProcessor pw;
        pw.SetProbe(c.probe);
        pw.SetPWMode(c.mode);
        prmsPwDoppler p = pwSettings();
        p.m_framesSkipped = c.framesSkipped;
        p.m_framesBeforeSkip = 32;
        p.m_wallFilterInitSamples = 31;
        p.triplexGapBlendLengh = 4;
        configure(pw, p, 250); // a line per sample
        DopplerTone tone(p, 500.0);
        int lines = 0;
        for (int k = 0; k < 10; ++k)
            lines += pw.Process(tone.packet(k), false, 0, k == 9);
        if (!c.duplex) {
            // Every packet, the gap-flagged one as well, is a sample and a line.
            EXPECT_EQ(10, lines) << c.mode;
            continue;
        }
        // Nine held samples and the skipped stretch; the flagged packet adds none.
        EXPECT_EQ(9 + c.framesSkipped, lines) << c.mode;
        // A gap flagged with nothing held is no gap: the packet is kept.
        EXPECT_EQ(0, pw.Process(tone.packet(10), false, 0, true));
        EXPECT_EQ(1 + c.framesSkipped, pw.Process(tone.packet(11), false, 0, true));
    }
}

TEST(SpectralLine, AudioMaskClearsOrSetsTheLowBits)
{
    InstalledSink installed;
    WaveOutMemorySink& sink = installed.sink;
    DopplerAudio audio(800, 50);
    ASSERT_TRUE(audio.init(44100, 16, 2, nullptr, nullptr));
    ASSERT_TRUE(audio.setVolume(100, 100));
    audio.SetPRF(44100);
    SpectralProbe pw;
    pw.SetSoundDriver(&audio);
    prmsPwDoppler p = pwSettings();
    p.m_audioMaskBits = 4;
    pw.SetDopplerParams(p);
    for (int i = 0; i < 200; ++i)
        pw.sendAudio(0x1237, -20);
    sink.device()->playAll();
    const auto out = sink.device()->playedSamples();
    ASSERT_GE(out.size(), 2u);
    // The first output frame is the first input frame itself.
    EXPECT_EQ(0x1230, out[0]);
    EXPECT_EQ(-17, out[1]);
    audio.shutdown();
}

TEST(SpectralLine, ContinuousWavePassesOnePairPerTenthOfThePeriod)
{
    struct Case {
        int prp, every;
    };
    // Below 10 us every pair passes rather than none.
    for (const Case& c : {Case{1000, 100}, Case{100, 10}, Case{15, 1}, Case{5, 1}}) {
        PWProcessor pw;
        pw.SetCW(true);
        prmsPwDoppler p = pwSettings();
        p.m_prp = c.prp;
        p.m_cwWallFilterOrder = 2;
        p.m_cwLpfCutoff = 40;
        configure(pw, p, c.prp); // a line per decimated pair
        const short words[2] = {100, -100};
        std::vector<int> completed;
        for (int k = 1; k <= 300; ++k)
            if (pw.Process(reinterpret_cast<const unsigned char*>(words), false, 0, false))
                completed.push_back(k);
        ASSERT_EQ(std::size_t(300 / c.every), completed.size()) << c.prp;
        for (std::size_t i = 0; i < completed.size(); ++i)
            EXPECT_EQ(int(i + 1) * c.every, completed[i]) << c.prp;
    }
}

TEST(SpectralLine, FilterOrdersBelowOnePassSamplesUnfiltered)
{
    SpectralProbe pw;
    pw.SetCW(true);
    prmsPwDoppler p = pwSettings();
    p.m_prp = 100;
    p.m_cwWallFilterOrder = 0; // the wall filter and the CW low-pass
    p.m_audioSmoothFilterSize = -4;
    p.m_dopplerGain = 0; // unit gain
    configure(pw, p, 12800);
    const short words[2] = {0, 1};
    for (int k = 0; k < 2000; ++k)
        pw.Process(reinterpret_cast<const unsigned char*>(words), true, 0, false);
    const int c = pw.GetCurrentLine() - 1;
    ASSERT_GE(c, 0);
    // The DC of a steady echo would not survive a high-pass.
    EXPECT_EQ(64, peakBin(pw.line(c), 128));
    EXPECT_GT(pw.line(c)[64], 100);
}

TEST(SpectralLine, ShiftMovesTheStripOnlyByLessThanItsWidth)
{
    SpectralProbe pw;
    configure(pw, pwSettings(), 4000, 16, 32);
    for (int c = 0; c < 16; ++c)
        std::memset(pw.line(c), c, 128);
    for (int n : {0, 16, -16, 40}) {
        pw.ShiftSpectrumData(n);
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(c, pw.line(c)[5]) << n;
    }
    pw.ShiftSpectrumData(3);
    EXPECT_EQ(3, pw.line(0)[5]);
}

TEST(SpectralLine, ScanConversionWeighsTheTwoNearestBins)
{
    SpectralProbe pw;
    configure(pw, pwSettings(), 4000, 4, 256); // two rows per bin
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 128; ++k)
            pw.line(c)[k] = static_cast<unsigned char>(2 * k);
    pw.ScanConvertFFT(0, 0); // nothing written, but the image is known
    const unsigned char* image = pw.GetImage();
    ASSERT_NE(nullptr, image);
    std::vector<unsigned char> column2(256);
    for (int row = 0; row < 256; ++row)
        column2[std::size_t(row)] = image[row * 4 + 2];
    pw.ScanConvertFFT(-3, 2);
    struct Case {
        int row, value;
    };
    // Row 0 reads bin 0, which is left black; odd rows lie halfway.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{3, 3}, Case{100, 100}, Case{101, 101},
                          Case{254, 254}, Case{255, 127}}) {
        EXPECT_EQ(c.value, image[c.row * 4 + 0]) << c.row;
        EXPECT_EQ(c.value, image[c.row * 4 + 1]) << c.row;
        EXPECT_EQ(column2[std::size_t(c.row)], image[c.row * 4 + 2]) << c.row; // not asked for
    }
}

TEST(SpectralLine, RecalculationLogsItsDuplexAndContinuousWaveChoices)
{
    PWProcessor pw;
    prmsPwDoppler p = pwSettings();
    p.m_framesSkipped = 8;
    p.m_framesBeforeSkip = 64;
    p.m_wallFilterInitSamples = 31;
    p.triplexGapBlendLengh = 40;
    p.m_wallFilterOrderDuplex = 3;
    const auto lines = LogLineCapture::during([&] {
        pw.SetPWMode(PW_SIMULTANEOUS);
        configure(pw, p);
    });
    EXPECT_TRUE(containsLine(lines, L"duplexWfFreq 200.000000 prf 2000.000000"));
    EXPECT_TRUE(containsLine(lines, L"m_numProjectInitSample 31 m_pwPrms.triplexGapBlendLengh 31"));

    PWProcessor cw;
    cw.SetCW(true);
    p.m_cwWallFilterOrder = 4;
    p.m_cwLpfCutoff = 500;
    const auto cwLines = LogLineCapture::during([&] { configure(cw, p); });
    EXPECT_TRUE(containsLine(cwLines, L"CW LPF cuf off is 50.000000"));
}

TEST(SpectralLine, ResetRestartsTheLinePeriodAndEmptiesTheRings)
{
    SpectralProbe pw;
    configure(pw, pwSettings()); // a line every 16 packets
    DopplerTone tone(pwSettings(), 500.0);
    int lines = 0;
    for (long k = 0; k < 26; ++k)
        lines += pw.Process(tone.packet(k), false, 0, false);
    ASSERT_EQ(1, lines);
    pw.ResetDoppler();
    for (int i = 0; i < PWProcessor::kRingLength; i += 997)
        ASSERT_EQ(0.0, pw.ringI()[i]);
    for (long k = 0; k < 15; ++k)
        ASSERT_EQ(0, pw.Process(tone.packet(k), false, 0, false)) << k;
    EXPECT_EQ(1, pw.Process(tone.packet(15), false, 0, false));
    EXPECT_EQ(nullptr, pw.GetTraceData(4));
    EXPECT_EQ(nullptr, pw.GetTraceData(-1));
    EXPECT_EQ(pw.GetTraceData(3), pw.getTraceData()[3]);
}

// The strip's first lines come before the ring holds a whole window of
// samples: the flow starting within the window would light every bin.
// They are left blank, and the first whole window's line is like the rest.
TEST(SpectralLine, TheFirstLinesCarryNoTickAcrossTheBins)
{
    SpectralProbe pw;
    const prmsPwDoppler p = pwSettings();
    configure(pw, p); // a line every 16 packets, each over 64
    DopplerTone tone(p, 500.0);
    int lines = 0;
    for (long k = 0; lines < 8; ++k)
        lines += pw.Process(tone.packet(k), false, 0, false);
    const unsigned char* settled = pw.line(7);
    const int bin = tone.bin();
    ASSERT_EQ(bin, peakBin(settled, 128));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(0, *std::max_element(pw.line(c), pw.line(c) + 128)) << "line " << c;
    const unsigned char* first = pw.line(3);
    EXPECT_NEAR(first[bin], settled[bin], 8);
    // The bins well clear of the tone's and of the baseline's.
    double lit = 0;
    int bins = 0;
    for (int i = 0; i < 128; ++i)
        if (std::abs(i - bin) > 32 && std::abs(i - 64) > 32) {
            lit += first[i] - settled[i];
            ++bins;
        }
    EXPECT_LE(lit / bins, 10) << "the first whole line lights the bins far from the tone's";
}
