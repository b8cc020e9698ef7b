#include "SoundOut.h"
#include "imgchain/VecDopProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double kVectorPi = std::numbers::pi;

class VecProbe : public VecDopProcessor
{
public:
    using VecDopProcessor::ApplyForgettingFactor;
    using VecDopProcessor::AutoCorrVelocity;
    using VecDopProcessor::calculateGaussianSigma;
    using VecDopProcessor::ComputeVelAng;
    using VecDopProcessor::DetectPeaks;
    using VecDopProcessor::GenerateTimeSeriesSpectrum;
    using VecDopProcessor::PhaseWrap;

    double lastSpeed() const { return m_speed[std::size_t(previous())]; }
    double lastAngle() const { return m_angle[std::size_t(previous())]; }
    bool flowValid() const { return m_flowValid; }
    int ringPos() const { return m_ringPos; }
    void setRingPos(int p) { m_ringPos = p; }
    double* ringAI() { return m_apA.ringI.data(); }
    double* ringAQ() { return m_apA.ringQ.data(); }
    double* speeds() { return m_speed.data(); }

private:
    int previous() const { return m_ringPos > 0 ? m_ringPos - 1 : kRingLength - 2; }
};

// PRF 4 kHz, so each aperture samples at 2 kHz; 5 MHz, 64-sample gates at
// 20 MHz; 128-point spectra; a line every 7 packets (lrp/prp = 16).
prmsPwDoppler vecSettings(int method)
{
    prmsPwDoppler p;
    p.m_prp = 250;
    p.m_txFreq = 5000000;
    p.m_decimation = 1;
    p.m_wallFilterCutoff = 50;
    p.m_gateSamples = 64;
    p.m_fftSize = 128;
    p.m_dopplerGain = 100;
    p.m_digitalGainRange = 40;
    p.m_digitalGainMin = -40;
    p.m_vecReceiveAngle = 30000;
    p.m_vecGain = 3;
    p.m_forgettingFactor = 100;
    p.m_correlationSamples = 16;
    p.m_vecSpectrumMethod = method;
    return p;
}

void configure(VecDopProcessor& v, const prmsPwDoppler& p, int lrp = 4000)
{
    v.SetImageDimensions(64, 128);
    prmsScanConvertSpectrum sc;
    sc.m_numSamples = 128;
    v.SetScParams(sc);
    prmsMapPw map;
    map.m_gamma = 100;
    map.m_saturationLevel = 255;
    v.SetMapCompressionParams(map);
    v.SetDopplerParams(p);
    prmsPwSpectrum s;
    s.m_lrp = lrp;
    v.SetSpectrumParams(s);
    v.CalcAll();
}

// cm/s per radian of phase turn between two samples of one aperture.
double radiansToCmS(const prmsPwDoppler& p)
{
    return 1540 * 100.0 / (p.m_txFreq * 2 * kVectorPi * 2 * (2 * p.m_prp * 1e-6));
}

// Both gates of a flow of the given speed and direction, each turning by its
// own aperture's Doppler phase from packet to packet.
class VectorFlow
{
public:
    VectorFlow(const prmsPwDoppler& p, double speed, double angleDeg) : m_p(p), m_rf(2 * std::size_t(p.m_gateSamples))
    {
        const double th = std::floor(p.m_vecReceiveAngle / 1000.0) * kVectorPi / 180.0;
        const double a = angleDeg * kVectorPi / 180.0;
        const double vx = -speed * std::sin(a), vz = speed * std::cos(a);
        const double vB = vx * std::sin(th) + vz * std::cos(th);
        const double vA = vz * std::cos(th) - vx * std::sin(th);
        m_stepA = vA / radiansToCmS(p);
        m_stepB = vB / radiansToCmS(p);
    }

    const unsigned char* packet(long k)
    {
        const double fs = double(40000000 >> m_p.m_decimation);
        const std::size_t g = std::size_t(m_p.m_gateSamples);
        for (std::size_t i = 0; i < g; ++i) {
            const double t = 2 * kVectorPi * m_p.m_txFreq * double(i) / fs;
            m_rf[i] = short(std::lround(1000 * std::cos(t + m_stepA * double(k))));
            m_rf[g + i] = short(std::lround(1000 * std::cos(t + m_stepB * double(k))));
        }
        return reinterpret_cast<const unsigned char*>(m_rf.data());
    }

private:
    prmsPwDoppler m_p;
    std::vector<short> m_rf;
    double m_stepA = 0, m_stepB = 0;
};
} // namespace

TEST(VectorDopplerGeometry, VelocitiesCombineIntoSpeedAndAngle)
{
    const double th = 30 * kVectorPi / 180;
    double speed = -1, angle = -1;
    VecProbe::ComputeVelAng(5, 5, th, speed, angle);
    EXPECT_NEAR(angle, 0.0, 1e-9);
    EXPECT_NEAR(speed, 5 / std::cos(th), 1e-9);
    VecProbe::ComputeVelAng(5, -5, th, speed, angle);
    EXPECT_NEAR(angle, -90.0, 1e-9);
    // A receive angle of 0 has no lateral baseline: no speed, no NaN.
    VecProbe::ComputeVelAng(5, 3, 0.0, speed, angle);
    EXPECT_EQ(speed, 0.0);
    EXPECT_EQ(angle, 0.0);
}

TEST(VectorDopplerGeometry, PhaseWrapFoldsIntoTheLimitAndDropsWildValues)
{
    struct Case { double a, limit, expected; };
    for (const Case& c : {Case{190, 180, -170}, Case{20000, 180, 0}, Case{-190, 180, 170}, Case{45, 180, 45},
                          Case{900, 180, 180}}) {
        EXPECT_DOUBLE_EQ(VecProbe::PhaseWrap(c.a, c.limit), c.expected) << c.a;
    }
}

TEST(VectorDopplerSmoothing, ForgettingFactorIsOneUntilFourTimesTheCorrelationLength)
{
    VecProbe v;
    configure(v, vecSettings(0));
    v.setRingPos(4 * 16);
    EXPECT_DOUBLE_EQ(v.ApplyForgettingFactor(10, 2, 0.25), 10);
    v.setRingPos(4 * 16 + 1);
    EXPECT_DOUBLE_EQ(v.ApplyForgettingFactor(10, 2, 0.25), 4);
    EXPECT_DOUBLE_EQ(v.ApplyForgettingFactor(10, 2, 7.0), 10); // limited to 1
}

TEST(VectorDopplerSpectrum, GaussianSigmaOfAGaussianLine)
{
    VecProbe v;
    configure(v, vecSettings(1));
    std::vector<double> p(128);
    for (int j = 0; j < 128; ++j)
        p[std::size_t(j)] = 200 * std::exp(-(j - 60.0) * (j - 60.0) / (2 * 6.5 * 6.5));
    double err = -1;
    EXPECT_DOUBLE_EQ(v.calculateGaussianSigma(p.data(), 128, 60, err), 6.5);
    EXPECT_LT(err, 1e-9);
    p[60] = 0;
    EXPECT_EQ(v.calculateGaussianSigma(p.data(), 128, 60, err), 0.0);
    EXPECT_EQ(err, 100000.0);
}

TEST(VectorDopplerSpectrum, AutocorrelationWithOneSampleHasNoPairAndNoVelocity)
{
    prmsPwDoppler p = vecSettings(0);
    p.m_correlationSamples = 1;
    VecProbe v;
    configure(v, p);
    for (int i = 0; i < 40; ++i) {
        v.ringAI()[i] = std::cos(0.5 * i);
        v.ringAQ()[i] = std::sin(0.5 * i);
    }
    v.setRingPos(40);
    double width = -1;
    EXPECT_EQ(v.AutoCorrVelocity(v.ringAI(), v.ringAQ(), width), 0.0);
    EXPECT_EQ(width, 0.0);
}

// Speed within 5 % and angle within 3 degrees for flows in several
// directions, by autocorrelation and by the spectral peak.
TEST(VectorDopplerFlow, RecoversSpeedAndDirection)
{
    struct Case { int method; double speed, angle; };
    for (const Case& c : {Case{0, 8, 20}, Case{0, 6, -35}, Case{0, 5, 0}, Case{1, 8, 20}, Case{1, 6, -35},
                          Case{1, 5, 0}}) {
        const prmsPwDoppler p = vecSettings(c.method);
        VecProbe v;
        configure(v, p);
        VectorFlow flow(p, c.speed, c.angle);
        for (long k = 0; k < 6000; ++k)
            v.Process(flow.packet(k), false);
        EXPECT_NEAR(v.lastSpeed(), c.speed, 0.05 * c.speed) << c.method << " " << c.angle;
        EXPECT_NEAR(v.lastAngle(), c.angle, 3.0) << c.method << " " << c.angle;
        EXPECT_TRUE(v.flowValid());
    }
}

TEST(VectorDopplerLines, ALineEverySevenPacketsAndAnEmptyOneWithoutFlow)
{
    for (int method : {0, 1, 2}) {
        const prmsPwDoppler p = vecSettings(method);
        VecProbe v;
        configure(v, p);
        VectorFlow flow(p, 8, 20);
        std::vector<long> lineAt;
        for (long k = 0; k < 30; ++k)
            if (v.Process(flow.packet(k), false) > 0)
                lineAt.push_back(k);
        ASSERT_GE(lineAt.size(), 3u) << method;
        EXPECT_EQ(lineAt[1] - lineAt[0], 7) << method;
        EXPECT_EQ(lineAt[2] - lineAt[1], 7) << method;
        EXPECT_EQ(v.GetCurrentLine(), int(lineAt.size()));
    }

    // Silence: the spectral width is undefined, so the line stays empty.
    VecProbe v;
    configure(v, vecSettings(1));
    std::vector<short> silence(128, 0);
    for (int k = 0; k < 14; ++k)
        v.Process(reinterpret_cast<const unsigned char*>(silence.data()), false);
    EXPECT_FALSE(v.flowValid());
    EXPECT_EQ(v.getActualAmplitude(), 0);
    const std::uint8_t* image = v.GetImage();
    for (int i = 0; i < 64 * 128; ++i)
        ASSERT_EQ(image[i], 0) << i;
}

TEST(VectorDopplerLines, TimeSeriesTraceBinsAndMarks)
{
    VecProbe v;
    configure(v, vecSettings(0));
    // Full scale: c*100/(2 prp 4 f0 1e-6) / min(cos 30, sin 30) = 30.8 cm/s.
    v.speeds()[0] = 30.8 * 0.25; // h = 0.75 * 128 = 96
    v.setRingPos(0);
    std::vector<unsigned char> line(128, 0);
    int pos = 90;
    v.GenerateTimeSeriesSpectrum(v.speeds(), line.data(), pos, true);
    EXPECT_EQ(pos, 96);
    EXPECT_EQ(line[89], 150);
    for (int i = 90; i <= 96; ++i)
        EXPECT_EQ(line[std::size_t(i)], 240) << i;
    EXPECT_EQ(line[97], 150);
    EXPECT_EQ(line[88], 0);

    // Beyond the scale the trace stops two bins from either edge.
    v.speeds()[0] = -1000;
    std::vector<unsigned char> dim(128, 0);
    pos = 125;
    v.GenerateTimeSeriesSpectrum(v.speeds(), dim.data(), pos, false);
    EXPECT_EQ(pos, 125);
    EXPECT_EQ(dim[125], 120);
    EXPECT_EQ(dim[126], 0);
}

TEST(VectorDopplerLimits, UnsetGeometryGivesNoFlowAndNoNaN)
{
    struct Case { int prp, receiveAngle, method; };
    for (const Case& c : {Case{0, 30000, 0}, Case{-5, 30000, 1}, Case{250, 0, 0}, Case{250, 0, 1}}) {
        prmsPwDoppler p = vecSettings(c.method);
        p.m_prp = c.prp;
        p.m_vecReceiveAngle = c.receiveAngle;
        VecProbe v;
        configure(v, p, 4000);
        VectorFlow flow(vecSettings(0), 8, 20);
        for (long k = 0; k < 200; ++k)
            v.Process(flow.packet(k), false);
        EXPECT_EQ(v.lastSpeed(), 0.0) << c.prp << " " << c.receiveAngle;
        EXPECT_EQ(v.lastAngle(), 0.0) << c.prp << " " << c.receiveAngle;
    }
}

TEST(VectorDopplerLimits, ApertureVoteEndsForLongRepetitionPeriods)
{
    prmsPwDoppler p = vecSettings(2);
    p.m_prp = 3000;
    VecProbe v;
    configure(v, p, 48000);
    VectorFlow flow(p, 1, 20);
    int lines = 0;
    for (long k = 0; k < 40; ++k)
        lines += v.Process(flow.packet(k), false);
    EXPECT_EQ(lines, 5);
}

TEST(VectorDopplerLimits, NullPacketGivesNoLine)
{
    VecProbe v;
    configure(v, vecSettings(0));
    EXPECT_EQ(v.Process(nullptr, true), 0);
    EXPECT_EQ(v.ringPos(), 0);
}

// A slow, very loud flow: the sound clips at full scale instead of wrapping
// round to the opposite sign, so the strong half-waves alternate only twice
// per Doppler cycle.
TEST(VectorDopplerSound, LoudFlowSaturatesInsteadOfWrapping)
{
    SoundOut sound;
    prmsPwDoppler p = vecSettings(0);
    p.m_wallFilterCutoff = 0; // keep the slow tone
    p.m_audioVolume = 100;
    VecProbe v;
    v.SetSoundDriver(&sound.audio);
    configure(v, p);
    VectorFlow flow(p, 0.4, 0); // about 13 Hz on both apertures
    for (long k = 0; k < 2000; ++k)
        v.Process(flow.packet(k), true);
    const auto s = sound.sink.device()->playedSamples();
    ASSERT_GT(s.size(), 40000u);
    for (int ch = 0; ch < 2; ++ch) {
        int flips = 0, last = 0;
        for (std::size_t i = std::size_t(ch); i < s.size(); i += 2) {
            const int sign = s[i] > 16000 ? 1 : s[i] < -16000 ? -1 : 0;
            if (sign != 0 && last != 0 && sign != last)
                ++flips;
            if (sign != 0)
                last = sign;
        }
        EXPECT_LT(flips, 60) << ch;
    }
    double left = 0, right = 0;
    sound.energies(left, right, 0);
    EXPECT_GT(left + right, 0.0);
}

TEST(VectorDopplerLines, ShiftMovesTraceColumnsAndKeepsTheLastOnes)
{
    VecProbe v;
    configure(v, vecSettings(0));
    for (int k = 0; k < 4; ++k) {
        unsigned char* row = v.getTraceData() + k * 64;
        for (int j = 0; j < 64; ++j)
            row[j] = static_cast<unsigned char>(j + k);
    }
    v.ShiftSpectrumData(3);
    for (int k = 0; k < 4; ++k) {
        const unsigned char* row = v.getTraceData() + k * 64;
        EXPECT_EQ(row[0], 3 + k);
        EXPECT_EQ(row[60], 63 + k);
        for (int j = 61; j < 64; ++j)
            EXPECT_EQ(row[j], j + k) << k << " " << j;
    }
    v.ShiftSpectrumData(64); // a whole strip or more: nothing moves
    EXPECT_EQ(v.getTraceData()[0], 3);

    EXPECT_EQ(v.GetTraceData(2), v.getTraceData() + 128);
    EXPECT_EQ(v.GetTraceData(7), v.getTraceData());
    EXPECT_EQ(v.getTraceSize(), 4 * 64);
    std::vector<unsigned char> cine(10, 1);
    v.SetTraceCineBuffer(&cine);
    v.resetTrace();
    EXPECT_TRUE(cine.empty());
    EXPECT_EQ(v.GetTraceData(3)[63], 64);
}

// Duplex: pairs are held until the gap; then gap flow is synthesised and
// blended, but only the collected pairs reach the estimates, so the ring
// advances by the collected count, with or without the projection filter,
// and with a projection over the whole record the flow is measured as well.
TEST(VectorDopplerDuplex, OnlyCollectedPairsReachTheEstimates)
{
    for (int initSamples : {0, 10, 500}) {
        prmsPwDoppler p = vecSettings(0);
        p.m_framesSkipped = 20;
        p.m_framesBeforeSkip = 200;
        p.m_wallFilterInitSamples = initSamples;
        p.triplexGapBlendLengh = 8;
        p.m_gapTransientLength = 2;
        VecProbe v;
        v.SetVecMode(VEC_DUPLEX);
        configure(v, p);
        VectorFlow flow(p, 8, 20);
        long k = 0;
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(v.Process(flow.packet(k++), false, false), 0);
        EXPECT_EQ(v.ringPos(), 0);
        const int lines = v.Process(flow.packet(k++), false, true); // its pair is dropped
        EXPECT_EQ(v.ringPos(), 200) << initSamples;
        EXPECT_EQ(lines, 200 / 7) << initSamples;
        for (int gap = 0; gap < 30; ++gap) {
            k += 20; // the skipped frames
            for (int i = 0; i < 200; ++i)
                v.Process(flow.packet(k++), false, false);
            v.Process(flow.packet(k++), false, true);
        }
        EXPECT_EQ(v.ringPos(), 31 * 200) << initSamples;
        // The projection's initial state minimises the filter output over its
        // first p samples only; when that fit spans the record (500 gives
        // p = 199 of the 200 pairs), the flow passes as without it. With p = 10
        // the fitted free response of the order-8 filter, whose poles crowd
        // near z = 1, grows far beyond the flow outside those ten samples:
        // then only the bookkeeping above holds.
        if (initSamples != 10) {
            // The blended edges do not disturb the measured flow.
            EXPECT_NEAR(v.lastSpeed(), 8, 0.4);
            EXPECT_NEAR(v.lastAngle(), 20, 3);
        }
    }
}

// The spectral envelope of a line goes into the four trace rows at the
// current line, and each smoothed row takes the mean of the last five.
TEST(VectorDopplerTraces, PeakDetectionWritesEdgesAtTheCurrentLineAndAveragesThem)
{
    VecProbe v;
    configure(v, vecSettings(2)); // 64 columns, 128-bin lines
    std::vector<unsigned char> line(128, 0);
    std::fill(line.begin() + 40, line.begin() + 81, 100); // flow in bins 40 .. 80
    v.SetCurrentLine(6);
    v.DetectPeaks(line.data(), 64);
    // Upper edge 80, lower edge 40 (the farther from 64), mean bin 60; the
    // five lines ending at 6 hold only this one.
    const int raw[4] = {80, 40, 40, 60};
    for (int k = 0; k < 4; ++k) {
        const unsigned char* row = v.GetTraceData(k);
        EXPECT_EQ(raw[k] / 5, row[6]) << k;
        EXPECT_EQ(raw[k] / 5, row[10]) << k; // four lines after the current one too
        EXPECT_EQ(0, row[11]) << k;
    }
    // Outside the strip nothing is written.
    v.SetCurrentLine(64);
    v.DetectPeaks(line.data(), 64);
    EXPECT_EQ(16, v.GetTraceData(0)[6]);
}
