/*
 * Checks IQProcessor's conversion of 16-bit RF lines to log-compressed envelope bytes against a
 * slow reference computed in double precision. baseParams gives a parameter record and rfFrame
 * synthetic RF; the processor and RfToEnvelopeTestReference both work from that record, and
 * worstDifference compares their bytes, allowing a difference of 1. A processor is used in a fixed
 * order: SetRfIqParams, Calculate, then Process16Bits, and new parameters need a new Calculate.
 * Further tests look at the filter taps, the mixing tables, the gain table and focus blending on
 * their own, and at the frames the processor must refuse.
 */
#include "imgchain/IQProcessor.h"
#include "imgchain/LogCompression.h"
#include "sysutil/HeapHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

constexpr double kEnvelopePi = std::numbers::pi;

// Record for 128 output samples per line. taps should be a multiple of decimation, or the division
// for m_iqTapsPerSample drops a remainder that the tests' count of complete windows relies on.
prmsRFIQ baseParams(int decimation, int taps)
{
    prmsRFIQ p;
    p.m_numSamples = 128;
    p.m_numRfSamples = 128 * decimation;
    p.m_iqTapsPerSample = taps / decimation;
    p.m_iqFilterTapSize = taps;
    // A percentage, which the reference divides by 100: decimation 4 gives 25, so 0.25, and
    // decimation 8 gives 12, so 0.12.
    p.m_cutoffFrequency = 100 / decimation;
    p.m_topFrequency = 5000000;
    p.m_bottomFrequency = 3000000;
    // The mixing frequency falls from 5 MHz to 3 MHz over the first half of the line and stays
    // there for the rest.
    p.m_bottomFreqDepth = p.m_numRfSamples / 2;
    // Decimation 8 also halves the sampling rate, so the reference runs at 20 MHz there and at 40
    // MHz otherwise.
    p.m_rfDecimation = decimation == 8 ? 1 : 0;
    p.m_tgcDigitalGainRange = 20;
    p.m_logComp.m_rejectLevel = 20;
    p.m_logComp.m_dynRange1 = 70;
    p.m_xLogComp = p.m_logComp;
    p.m_xTopFreq = 4000000;
    p.m_xBottomFreq = 4000000;
    p.m_xDigitalGain = 60;
    return p;
}

// RF lines: a carrier near the transmit frequency under a slowly changing
// envelope that differs from line to line.
std::vector<std::int16_t> rfFrame(int lines, int length, double frequency, double fs, double scale = 1.0)
{
    // The 64 zeros after the last line keep reads that run a little past it inside the buffer.
    std::vector<std::int16_t> rf(std::size_t(lines) * length + 64, 0);
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < length; ++i) {
            // Ranges from 1500 to 6500, so even the largest scale used here, 1.3, stays at 8450
            // and fits 16 bits.
            const double envelope = 4000.0 + 2500.0 * std::sin(0.011 * i + 0.7 * l);
            rf[std::size_t(l) * length + i] =
                std::int16_t(scale * envelope * std::cos(2.0 * kEnvelopePi * frequency * i / fs + 0.3 * l));
        }
    return rf;
}

// The conversion in double precision from the record alone: continuous-phase
// mixing, windowed-sinc low pass, magnitude, the record's gain and log table.
struct RfToEnvelopeTestReference {
    // A reference, not a copy: the record must outlive this object, and later changes to it show
    // in the results.
    const prmsRFIQ& p;
    bool xSet = false;

    // RF samples per output sample, e.g. 512 / 128 = 4.
    int d() const { return p.m_numRfSamples / p.m_numSamples; }
    double fs() const { return 40e6 / double(1 << p.m_rfDecimation); }

    // Mixing phase for each RF sample, counted from the start of the line. The frequency is summed
    // up step by step, so the phase has no jump where the sweep ends.
    std::vector<double> phases(int length) const
    {
        const double f0 = xSet ? p.m_xTopFreq : p.m_topFrequency;
        const double f1 = xSet ? p.m_xBottomFreq : p.m_bottomFrequency;
        std::vector<double> phase(static_cast<std::size_t>(length));
        double phi = 0;
        for (int i = 0; i < length; ++i) {
            // With a sweep from 5 to 3 MHz over 256 samples, sample 128 mixes at 4 MHz. A depth of
            // 0 goes straight to f1, so there is no division by zero.
            const double f = i < p.m_bottomFreqDepth ? f0 + (f1 - f0) * i / p.m_bottomFreqDepth : f1;
            // The step is added before the value is stored, so entry 0 already holds one step.
            // TablesKeepTheirPhaseAcrossOverlaps expects the same of the processor's tables.
            phi += 2 * kEnvelopePi * f / fs();
            phase[std::size_t(i)] = phi;
        }
        return phase;
    }

    std::vector<double> taps(int n) const
    {
        std::vector<double> t(static_cast<std::size_t>(n));
        const double fc = p.m_cutoffFrequency / 100.0;
        for (int i = 0; i < n; ++i) {
            const double x = (i - n / 2) * fc;
            // The centre tap, i = n / 2, would be 0 / 0, so its limit of 1 is written out.
            const double sinc = x == 0 ? 1.0 : std::sin(kEnvelopePi * x) / (kEnvelopePi * x);
            // Dividing by n and not n - 1 makes tap 0 zero and puts the peak exactly on tap n / 2.
            t[std::size_t(i)] = sinc * (0.5 - 0.5 * std::cos(2 * kEnvelopePi * i / n));
        }
        // Scaling to a sum of 1 lets a constant pass unchanged, so the filter length does not
        // alter the envelope's level.
        const double sum = std::accumulate(t.begin(), t.end(), 0.0);
        for (double& v : t)
            v /= sum;
        return t;
    }

    double gain() const
    {
        // The level is a percentage of the gain range in dB. Without an offset, 50 % of 20 dB is
        // 10 dB, a factor of 3.162, and taking off 1 leaves 2.162 before the minimum gain is
        // applied. The subtraction makes level 0 give a gain of 0.
        const double level = xSet ? p.m_xDigitalGain : 50.0 + p.m_digitalGainOffset;
        return (std::pow(10.0, level / 100.0 * p.m_tgcDigitalGainRange / 20.0) - 1.0) *
               std::pow(10.0, p.m_tgcDigitalGainMin / 20.0);
    }

    // Envelope value m of one line (before gain).
    double envelope(const std::int16_t* line, int m, const std::vector<double>& phase, const std::vector<double>& h) const
    {
        double I = 0, Q = 0;
        for (std::size_t t = 0; t < h.size(); ++t) {
            // Window m starts at RF sample m * d(), and samples and phases share this index. A
            // window that starts at 496 with 16 taps ends at 511, the last sample of a 512-sample
            // line.
            const std::size_t k = std::size_t(m * d()) + t;
            I += line[k] * std::cos(phase[k]) * h[t];
            Q += line[k] * std::sin(phase[k]) * h[t];
        }
        // The magnitude does not depend on the carrier's phase. Mixing without a factor of 2 turns
        // a carrier of amplitude A into about A / 2.
        return std::hypot(I, Q);
    }

    // Byte m of each output line (before the F / d placement).
    std::vector<std::uint8_t> line(const std::int16_t* rf, int count, const std::uint8_t* table, int tapCount) const
    {
        const auto phase = phases(p.m_numRfSamples + 64);
        const auto h = taps(tapCount);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(count));
        for (int m = 0; m < count; ++m) {
            const double g = envelope(rf, m, phase, h) * gain();
            // Gain comes before rounding and the clamp, so strong echoes saturate at entry 32766
            // instead of reading beyond it.
            out[std::size_t(m)] = table[std::clamp(int(std::lround(g)), 0, 32766)];
        }
        return out;
    }
};

std::vector<std::uint8_t> logTable(const prmsLogComp& params)
{
    LogCompression log;
    log.SetLogCompParams(params);
    log.Calculate();
    // Copies the table out, because log is gone when the function returns.
    return {log.GetTable(), log.GetTable() + LogCompression::GetTableSize()};
}

// Largest difference between out (at offset) and the reference for lines
// of count values compared.
int worstDifference(const std::vector<std::uint8_t>& out, int offset, const prmsRFIQ& p,
                    const std::vector<std::int16_t>& rf, int lines, int rfStride, int count, bool xSet, int tapCount,
                    int first = 0)
{
    const RfToEnvelopeTestReference ref{p, xSet};
    const auto table = logTable(xSet ? p.m_xLogComp : p.m_logComp);
    int worst = 0;
    for (int l = 0; l < lines; ++l) {
        const auto expected = ref.line(rf.data() + std::size_t(l) * rfStride, count, table.data(), tapCount);
        for (int m = first; m < count; ++m)
            worst = std::max(worst, std::abs(int(out[std::size_t(l * p.m_numSamples + offset + m)]) -
                                             int(expected[std::size_t(m)])));
    }
    return worst;
}

// One combination of decimation, filter length and m_iqFastProcessing.
struct KernelCase {
    int decimation, taps, fast;
};

class EnvelopePathTest : public ::testing::TestWithParam<KernelCase> {};

TEST_P(EnvelopePathTest, AgreesWithDoublePrecisionReference)
{
    const KernelCase c = GetParam();
    prmsRFIQ p = baseParams(c.decimation, c.taps);
    p.m_iqFastProcessing = c.fast;
    IQProcessor iq;
    iq.SetRfIqParams(p);
    iq.Calculate();
    const int lines = 6;
    // The carrier of 4.2 MHz lies inside the 5 to 3 MHz sweep, so mixing brings it near zero
    // frequency, where the low pass lets it through.
    const auto rf = rfFrame(lines, p.m_numRfSamples, 4.2e6, 40e6 / (1 << p.m_rfDecimation));
    std::vector<std::uint8_t> out(std::size_t(lines) * p.m_numSamples + 64, 0);
    // Accumulate 0, as the B-mode display's default record passes it: one RF
    // line per output line on every path.
    ASSERT_TRUE(iq.Process16Bits(rf.data(), out.data(), lines, 0, false));
    // Half the filter length in whole output samples: 16 taps at decimation 4 give 7 / 4 = 1, and
    // 32 taps give 15 / 4 = 3.
    const int delay = ((c.taps - 1) / 2) / c.decimation;
    EXPECT_EQ(iq.OutputDelay(), delay);
    // Number of windows that fit completely in a line: 128 - 4 + 1 = 125 for 16 taps at decimation
    // 4.
    const int S = p.m_numSamples - p.m_iqTapsPerSample + 1;
    // The last line's tail is complete; earlier tails are overwritten by the
    // next line's head, so compare S - delay values of every line.
    EXPECT_LE(worstDifference(out, delay, p, rf, lines, p.m_numRfSamples, S - delay, false, c.taps), 1);
}

INSTANTIATE_TEST_SUITE_P(KernelTable, EnvelopePathTest,
                         ::testing::Values(KernelCase{8, 32, 1}, KernelCase{8, 16, 1}, KernelCase{4, 12, 1},
                                           KernelCase{4, 16, 1}, KernelCase{4, 32, 1}, KernelCase{2, 8, 1},
                                           KernelCase{4, 16, 0}, KernelCase{8, 32, 0}));

// The expected bytes come from lines added sample by sample in advance. The two lines of a pair
// have different carriers, so adding their envelopes after detection would give other values.
TEST(RfToEnvelope, PulseInversionPairsAddBeforeDetection)
{
    prmsRFIQ p = baseParams(4, 16);
    p.m_iqFastProcessing = 1;
    // Blending starts below the line: every pair is summed whole.
    p.m_blendDepthBase1 = 1000;
    p.m_blendDepthBase2 = 1000;
    p.m_blendPercentBase = 50;
    IQProcessor iq;
    iq.SetRfIqParams(p);
    iq.Calculate();
    const int lines = 4;
    const int L = p.m_numRfSamples;
    // At scales 0.5 and 0.4 the sum stays below 5850, so the 16-bit sums cannot overflow.
    const auto a = rfFrame(lines, L, 4.2e6, 40e6, 0.5);
    const auto b = rfFrame(lines, L, 3.1e6, 40e6, 0.4);
    std::vector<std::int16_t> pairs(std::size_t(2 * lines) * L + 64, 0), sums(std::size_t(lines) * L + 64, 0);
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < L; ++i) {
            const std::size_t k = std::size_t(l) * L + i;
            pairs[std::size_t(2 * l) * L + i] = a[k];
            pairs[std::size_t(2 * l + 1) * L + i] = b[k];
            sums[k] = std::int16_t(a[k] + b[k]);
        }
    std::vector<std::uint8_t> out(std::size_t(lines) * p.m_numSamples + 64, 0);
    // lines counts the output lines; with an accumulate of 2 the input holds twice as many.
    ASSERT_TRUE(iq.Process16Bits(pairs.data(), out.data(), lines, 2, false));
    const int S = p.m_numSamples - p.m_iqTapsPerSample + 1;
    EXPECT_LE(worstDifference(out, iq.OutputDelay(), p, sums, lines, L, S - iq.OutputDelay(), false, 16), 1);
}

TEST(RfToEnvelope, XSetPathsZeroTheirFirstSamples)
{
    prmsRFIQ p = baseParams(4, 16);
    // Together with decimation 4 this matches the 12 taps the reference is given below, in place
    // of the record's 16.
    p.m_xWindowFactor = 3;
    p.m_xZeroGainSamples = 10;
    IQProcessor iq;
    iq.SetRfIqParams(p);
    iq.Calculate();
    const int lines = 3;
    const int L = p.m_numRfSamples;
    const auto rf = rfFrame(lines, L, 4.0e6, 40e6);
    const auto table = logTable(p.m_xLogComp);
    const int S = p.m_numSamples - p.m_iqTapsPerSample + 1;

    // Line by line: ten envelope values of 0 give the table entry of 0.
    std::vector<std::uint8_t> out(std::size_t(lines) * p.m_numSamples + 64, 0xAA);
    // out was filled with 0xAA so that bytes left unwritten are not mistaken for results.
    ASSERT_TRUE(iq.Process16Bits(rf.data(), out.data(), lines, 1, true));
    const int delay = (12 - 1) / 2 / 4;
    for (int m = 0; m < 10; ++m)
        EXPECT_EQ(out[std::size_t(p.m_numSamples + delay + m)], table[0]);
    std::vector<std::uint8_t> shifted(out.begin(), out.end());
    RfToEnvelopeTestReference ref{p, true};
    // Row 1 is the one checked, so the reference starts at the second RF line, and its values
    // begin at byte delay of that row.
    const auto expected = ref.line(rf.data() + L, S, table.data(), 12);
    for (int m = 10; m < S - delay; ++m)
        EXPECT_NEAR(out[std::size_t(p.m_numSamples + delay + m)], expected[std::size_t(m)], 1) << m;

    // The whole-frame decimate-by-4 path: two bytes of 0 at the row start.
    std::fill(out.begin(), out.end(), 0xAA);
    ASSERT_TRUE(iq.Process16Bits(rf.data(), out.data(), lines, 7, true));
    for (int l = 0; l < lines; ++l) {
        EXPECT_EQ(out[std::size_t(l * p.m_numSamples)], 0);
        EXPECT_EQ(out[std::size_t(l * p.m_numSamples + 1)], 0);
    }
    // On this path value m lies at byte m, without a delay, so all 125 complete windows can be
    // compared except the two zeroed ones.
    EXPECT_LE(worstDifference(out, 0, p, rf, lines, L, S, true, 12, 2), 1);
}

// Interpolating between equal lines must give that same line again, so one reference line serves
// for every row checked.
TEST(RfToEnvelope, InterpolatedIdenticalLinesKeepTheirEnvelope)
{
    prmsRFIQ p = baseParams(4, 16);
    p.m_iqFastProcessing = 1;
    p.m_rfInterpolation = 1;
    IQProcessor iq;
    iq.SetRfIqParams(p);
    iq.Calculate();
    const int lines = 5;
    const int L = p.m_numRfSamples;
    auto one = rfFrame(1, L, 4.2e6, 40e6);
    std::vector<std::int16_t> rf(std::size_t(lines) * L + 64, 0);
    for (int l = 0; l < lines; ++l)
        std::copy_n(one.begin(), L, rf.begin() + std::ptrdiff_t(l) * L);
    // Interpolation 1 makes two output rows from each RF line, so 5 lines need 10 rows.
    std::vector<std::uint8_t> out(std::size_t(2 * lines) * p.m_numSamples + 64, 0);
    ASSERT_TRUE(iq.Process16Bits(rf.data(), out.data(), lines, 1, false));
    const auto table = logTable(p.m_logComp);
    const auto expected = RfToEnvelopeTestReference{p}.line(one.data(), 100, table.data(), 16);
    // Rows whose smoothing neighbours are all interpolated copies of the line.
    for (int row = 2; row < 2 * lines - 3; ++row)
        for (int m = 0; m < 100 - iq.OutputDelay(); ++m)
            ASSERT_NEAR(out[std::size_t(row * p.m_numSamples + iq.OutputDelay() + m)], expected[std::size_t(m)], 1)
                << row << " " << m;
}

// A processor laid out for a deeper record keeps its frames' memory at a
// shallower one: what the deeper frames left there never reaches the
// output, which is that of a processor laid out for the shallower record
// alone, on the plain, fast and interpolating paths.
TEST(RfToEnvelope, AShallowerLayoutAfterADeeperOneGivesTheBytesOfAFreshOne)
{
    for (const auto& [fast, interpolation] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "fast " << fast << ", interpolation " << interpolation);
        prmsRFIQ shallow = baseParams(4, 16);
        shallow.m_iqFastProcessing = fast;
        shallow.m_rfInterpolation = interpolation;
        // Both sample counts are doubled, so the decimation stays at 4 and only the depth differs.
        prmsRFIQ deep = shallow;
        deep.m_numSamples = 2 * shallow.m_numSamples;
        deep.m_numRfSamples = 2 * shallow.m_numRfSamples;
        deep.m_bottomFreqDepth = deep.m_numRfSamples / 2;
        const int lines = 6;
        const auto produce = [&](IQProcessor& iq, const prmsRFIQ& p) {
            iq.SetRfIqParams(p);
            iq.Calculate();
            // The deeper frame is also stronger, so that anything left over from it would differ
            // from what the shallow frame writes.
            const auto rf = rfFrame(lines, p.m_numRfSamples, 4.2e6, 40e6, p.m_numSamples == 128 ? 1.0 : 1.3);
            // Large enough for the interpolating run too. The whole buffer is compared, and
            // starting from 0 makes bytes that no path writes equal on both sides.
            std::vector<std::uint8_t> out(std::size_t(4 * lines) * p.m_numSamples + 64, 0);
            EXPECT_TRUE(iq.Process16Bits(rf.data(), out.data(), lines, 0, false));
            return out;
        };
        IQProcessor reused;
        // This run only fills the memory; its output is not needed.
        produce(reused, deep);
        IQProcessor fresh;
        EXPECT_EQ(produce(reused, shallow), produce(fresh, shallow));
    }
}

TEST(RfToEnvelope, GenerateCoeffsIsANormalisedHannSinc)
{
    const auto taps = IQProcessor::generateCoeffs(0.25, 8);
    ASSERT_EQ(taps.size(), 8u);
    // Exact, because the window is 0.5 - 0.5 * cos(0) at this tap. Having no partner, it is left
    // out of the symmetry check below.
    EXPECT_EQ(taps[0], 0.0);
    EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-12);
    // Symmetric about the centre tap 4 (k = 0), which is the largest.
    EXPECT_NEAR(taps[3], taps[5], 1e-12);
    EXPECT_EQ(std::max_element(taps.begin(), taps.end()) - taps.begin(), 4);
}

TEST(RfToEnvelope, TablesKeepTheirPhaseAcrossOverlaps)
{
    MemoryBlock cosTable, sinTable;
    const double fs = 40e6;
    kvz::rfiq::CalCosSinTables(cosTable, sinTable, 400, {100, 200}, 8, 0, 2e6, 5e6, fs);
    // Two overlaps of 8 entries lengthen the table from 400 to 416, at 2 bytes each. This must
    // hold before the loop reads through raw pointers, hence an assertion that stops the test.
    ASSERT_GE(cosTable.GetSize(), 416u * 2);
    const auto* s = reinterpret_cast<const std::int16_t*>(sinTable.Ptr());
    const auto* c = reinterpret_cast<const std::int16_t*>(cosTable.Ptr());
    // A sweep of 0: every entry steps at the end frequency, overlaps included.
    for (int k = 0; k < 416; ++k) {
        // Each step is 5 / 40 = 1/8 of a turn, so entry 7 completes the first turn. Entries in an
        // overlap count on like any others instead of repeating a phase.
        const double phase = 2 * kEnvelopePi * 5e6 / fs * (k + 1);
        EXPECT_NEAR(s[k], std::sin(phase) * 32767, 1.0) << k;
        EXPECT_NEAR(c[k], std::cos(phase) * 32767, 1.0) << k;
    }
    // A sweep: the frequency climbs to the end frequency at the sweep length.
    kvz::rfiq::CalCosSinTables(cosTable, sinTable, 64, {}, 0, 32, 1e6, 3e6, fs);
    // Fetched again because the second call may have given the table new memory.
    s = reinterpret_cast<const std::int16_t*>(sinTable.Ptr());
    double phase = 0;
    for (int i = 0; i < 64; ++i) {
        // Entry 16 steps at 1 + 2 * 16 / 32 = 2 MHz, and from entry 32 on the step stays at 3 MHz.
        phase += 2 * kEnvelopePi * (i < 32 ? 1e6 + 2e6 * i / 32 : 3e6) / fs;
        EXPECT_NEAR(s[i], std::sin(phase) * 32767, 1.0) << i;
    }
}

TEST(RfToEnvelope, GainTableAndFocusBlending)
{
    prmsRFIQ p = baseParams(4, 16);
    p.m_numSamples = 256;
    p.m_numRfSamples = 1024;
    p.m_autoGainCurve.resize(300);
    // Levels four samples apart differ by 28 or -12, never 0, so a gain table shifted by the blend
    // length of 4 could not pass unnoticed.
    for (int i = 0; i < 300; ++i)
        p.m_autoGainCurve[std::size_t(i)] = (i * 7) % 40 - 20; // distinct levels per sample
    IQProcessor plain;
    plain.SetRfIqParams(p);
    plain.Calculate();
    const int S = 256 - p.m_iqTapsPerSample + 1;
    ASSERT_EQ(plain.GainTable().size(), std::size_t(S));
    EXPECT_EQ(plain.RFLineSineSamples(), 1024u);
    std::vector<int> line(256 + 64);
    std::iota(line.begin(), line.end(), 1000);
    const std::vector<int> before = line;
    // Without focus boundaries there is nothing to blend, and the line must come back unchanged.
    plain.BlendFocus(line.data());
    EXPECT_EQ(line, before);

    p.m_focusBoundaries = {100};
    p.m_focusBlendLength = 4;
    IQProcessor zones;
    zones.SetRfIqParams(p);
    zones.Calculate();
    // Four more output samples at decimation 4 need 16 more RF samples of the mixing tables.
    EXPECT_EQ(zones.RFLineSineSamples(), 1024u + 16u);
    const auto& g = zones.GainTable();
    const auto& g0 = plain.GainTable();
    ASSERT_EQ(g.size(), std::size_t(S + 4));
    // The second zone starts four samples early: entries 100 to 103 repeat the gains of samples 96
    // to 99, and everything after them sits four places later.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g[std::size_t(100 + i)], g0[std::size_t(96 + i)]);
    EXPECT_EQ(g[104], g0[100]);
    EXPECT_EQ(g.back(), g0.back());

    // Four values longer than the output line, because blending folds the overlap back into 256.
    std::vector<int> v(256 + 4);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = int(i * i % 997);
    // BlendFocus works in place, so the untouched v is kept for the expected values.
    std::vector<int> blended = v;
    zones.BlendFocus(blended.data());
    // Over the overlap the weights move from the first zone to the second as 2:1, 1:2 and then
    // 0:3. The + 1 rounds to nearest: at 101, 231 and 58 give (231 + 116 + 1) / 3 = 116.
    EXPECT_EQ(blended[100], (2 * v[100] + v[104] + 1) / 3);
    EXPECT_EQ(blended[101], (v[101] + 2 * v[105] + 1) / 3);
    EXPECT_EQ(blended[102], v[106]);
    EXPECT_EQ(blended[103], v[107]);
    // After the blend the rest of the line moves down by four places to close the gap.
    for (int i = 104; i < 256; ++i)
        ASSERT_EQ(blended[std::size_t(i)], v[std::size_t(i + 4)]) << i;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(blended[std::size_t(i)], v[std::size_t(i)]);
}

TEST(RfToEnvelope, RefusesWhatItCannotProcess)
{
    const prmsRFIQ p = baseParams(4, 16);
    IQProcessor iq;
    iq.SetRfIqParams(p);
    // Both buffers have room for one line more than the limit, so the refusal below is due to the
    // line count and not to the buffers.
    std::vector<std::int16_t> rf(std::size_t(IQProcessor::maxLines + 1) * p.m_numRfSamples + 64, 0);
    std::vector<std::uint8_t> out(std::size_t(IQProcessor::maxLines + 1) * p.m_numSamples + 64, 7);
    EXPECT_FALSE(iq.Process16Bits(rf.data(), out.data(), 4, 1, false)); // before Calculate
    iq.Calculate();
    EXPECT_FALSE(iq.Process16Bits(nullptr, out.data(), 4, 1, false));
    EXPECT_FALSE(iq.Process16Bits(rf.data(), nullptr, 4, 1, false));
    EXPECT_FALSE(iq.Process16Bits(rf.data(), out.data(), IQProcessor::maxLines + 1, 1, false));
    EXPECT_TRUE(iq.Process16Bits(rf.data(), out.data(), IQProcessor::maxLines, 1, false));

    prmsRFIQ interp = p;
    interp.m_rfInterpolation = 2; // four lines per acquired line
    iq.SetRfIqParams(interp);
    iq.Calculate();
    // The frame accepted above wrote to out, so it is filled again to show that a refused frame
    // leaves the output untouched.
    std::fill(out.begin(), out.end(), 7);
    // The limit applies to the lines after interpolation: four times maxLines / 4 + 1 is already
    // above maxLines.
    EXPECT_FALSE(iq.Process16Bits(rf.data(), out.data(), IQProcessor::maxLines / 4 + 1, 1, false));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 7; }));

    prmsRFIQ shallow = p;
    // 100 / 128 is 0 in integers, which leaves no usable decimation.
    shallow.m_numRfSamples = 100; // fewer RF samples than output samples
    iq.SetRfIqParams(shallow);
    iq.Calculate();
    EXPECT_FALSE(iq.Process16Bits(rf.data(), out.data(), 4, 1, false));

    // Buffers that could not be had leave the processor refusing frames.
    HeapHooks hooks(4096);
    // Built while the hooks are active, whereas rf and out got their memory before. Calculate's
    // outcome is not checked here; the refusal has to show in Process16Bits.
    IQProcessor starved;
    starved.SetRfIqParams(p);
    starved.Calculate();
    EXPECT_FALSE(starved.Process16Bits(rf.data(), out.data(), 4, 1, false));
}

} // namespace
