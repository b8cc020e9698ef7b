/*
 * Turns the echoes of two receive apertures into speed and direction of flow, drawn as a scrolling
 * strip and played as sound. Process demodulates each packet into one I/Q pair per aperture,
 * directly or through the gap bridges in duplex mode, and ProcessVecIQ filters the pairs, stores
 * them in rings, and estimates and draws from those. The setters mostly just raise flags, so
 * CalcAll must run before new parameters take effect. Both apertures share m_ringPos, so their
 * samples must arrive in strict order, aperture 0 and then 1, with m_aperture set before each
 * call.
 */
#include "imgchain/VecDopProcessor.h"

#include "imgchain/CSPMatrixFilter.h"
#include "imgchain/DopplerAudio.h"
#include "imgchain/InverseDistanceRows.h"
#include "imgchain/SpectralConventions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {
constexpr double kVecDopPi = std::numbers::pi;

// Drops the fraction towards zero and then saturates: 40000.7 becomes 32767 and -1.9 becomes -1.
int vecDopClamp16(double v)
{
    return int(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

VecDopProcessor::VecDopProcessor()
    : m_speed(kRingLength, 0.0), m_angle(kRingLength, 0.0), m_speedPlus(kRingLength, 0.0),
      m_speedMinus(kRingLength, 0.0)
{
    for (Aperture* ap : {&m_apA, &m_apB}) {
        ap->ringI.assign(kRingLength, 0.0);
        ap->ringQ.assign(kRingLength, 0.0);
    }
}

VecDopProcessor::~VecDopProcessor() = default;

void VecDopProcessor::SetScParams(const prmsScanConvertSpectrum& p)
{
    // The comparison has to come before the assignment. An equal record leaves the flag as it was,
    // so resending the same parameters causes no rebuild.
    if (!(p == m_sc))
        m_needScanConversion = true;
    m_sc = p;
}

void VecDopProcessor::SetMapCompressionParams(const prmsMapPw& p)
{
    if (!(p == m_map))
        m_needMapCompression = true;
    m_map = p;
}

void VecDopProcessor::SetDopplerParams(const prmsPwDoppler& p)
{
    if (!(p == m_pwPrms))
        m_needDopplerCalc = true;
    m_pwPrms = p;
}

void VecDopProcessor::SetSpectrumParams(const prmsPwSpectrum& p)
{
    if (!(p == m_spectrum))
        m_needDopplerCalc = true;
    m_spectrum = p;
}

bool VecDopProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    // Assigning may move the pixels, so m_image has to be taken again right afterwards. Image and
    // traces restart at zero.
    m_imageMemory.assign(std::size_t(width) * std::size_t(height), 0);
    m_image = m_imageMemory.data();
    // Four rows of one byte per column, in the order upper, lower, farther, mean. The raw rows
    // hold what DetectPeaks found, the others their average.
    m_traces.assign(4 * std::size_t(width), 0);
    m_rawTraces.assign(4 * std::size_t(width), 0);
    m_currentLine = 0;
    m_needScanConversion = true;
    return true;
}

void VecDopProcessor::CalcAll()
{
    if (m_needScanConversion)
        kvz::depthrows::Build(m_height, m_sc.m_numSamples, double(m_height), m_rowBin, m_rowWeights);
    if (m_needMapCompression)
        m_grayMap.InitLog(100, m_map.m_saturationLevel, m_map.m_noiseLevel);
    // Without skipped frames the Doppler set-up is redone on every call, changed or not, which
    // also restarts the wall filter.
    if (m_needDopplerCalc || m_pwPrms.m_framesSkipped == 0)
        CalcDoppler();
    m_needDopplerCalc = false;
    ImageProcessor::CalcAll();
}

// Rebuilds what depends on the Doppler parameters: tables, transform, wall filter, audio and gap
// handling. The wall filter must be designed before the projection set-up, which takes its
// coefficients. The sample rings are left alone; ResetDoppler clears those.
void VecDopProcessor::CalcDoppler()
{
    const prmsPwDoppler& p = m_pwPrms;
    const bool prfValid = p.m_prp > 0;
    // The period is in microseconds: 200 gives a PRF of 5000.
    const double prf = prfValid ? 1e6 / p.m_prp : 0.0;
    const int N = std::max(p.m_fftSize, 0);
    const int gate = std::max(p.m_gateSamples, 0);

    std::vector<double> w(std::size_t(gate), 0.0);
    CalcWindow(w.data(), gate, 0);
    kvz::spectral::DemodulationTables(p, w, m_demodI, m_demodQ);
    m_line.assign(std::size_t(N), 0);
    m_peakWork.assign(std::size_t(N), 0);
    m_fftWindow.assign(std::size_t(N), 0.0);
    // The window has just been zeroed, so this impossible length forces the next spectrum to
    // compute it anew.
    m_fftWindowLength = -1;
    m_fftReady = m_fft.initFFT(N, 1);

    // The sigma search compares against the same Gaussians on every line:
    // tabulate them once per set-up, by distance from the peak.
    m_gaussTable.assign(std::size_t(kSigmaSteps) * std::size_t(N), 0.0);
    // Row s holds sigma 0.5 * (s + 1), thus 0.5, 1.0, 1.5 and so on. calculateGaussianSigma relies
    // on this layout and step.
    for (int s = 0; s < kSigmaSteps; ++s) {
        const double sigma = 0.5 * (s + 1);
        for (int d = 0; d < N; ++d)
            m_gaussTable[std::size_t(s) * std::size_t(N) + std::size_t(d)] =
                std::exp(-double(d) * d / (2.0 * sigma * sigma));
    }

    m_linearGain = kvz::spectral::LinearGain(p);
    m_firstSample = true;
    for (Aperture* ap : {&m_apA, &m_apB}) {
        // The wall filter has order 8 and is run with 9 coefficients, so its state never gets
        // fewer than 9 entries, however short the configured length.
        ap->stateI.assign(std::size_t(std::max(p.m_filterLength, 8)) + 1, 0.0);
        ap->stateQ.assign(ap->stateI.size(), 0.0);
    }

    // Without a repetition period there is no PRF to design for: samples
    // pass unfiltered.
    m_wallDesigned = prfValid && IIR_GenerateCoefs(8, m_b, m_a, prf, p.m_wallFilterCutoff, 0.0, 0.0,
                                                   IIR_HIGHPASS, IIR_BUTTERWORTH);

    if (m_soundDriver) {
        // Each aperture sees every second pulse.
        if (prfValid)
            m_soundDriver->SetPRF(int(std::floor(prf)) / 2);
        const auto volume = static_cast<unsigned char>(p.m_audioVolume & 0xFF);
        m_soundDriver->setVolume(volume, volume);
    }
    // The audio filter sees samples of one aperture two pulses apart, hence twice the period.
    m_audioFilter.design(2 * p.m_prp);

    if (m_vecMode == VEC_DUPLEX && m_wallDesigned)
        SetupProjectionInitFilterDuplex(8, m_b, m_a);
    m_audioSmoother.resize(p.m_audioSmoothFilterSize);
    // This has to follow the projection set-up, which may have shortened the blend length in
    // m_pwPrms. The gap filter and the bridge tails must agree on that length.
    m_gapFilter.Calculate(m_pwPrms.triplexGapBlendLengh, p.m_framesSkipped, p.m_gapTransientLength);
    m_bridgeA.resetTails(m_pwPrms.triplexGapBlendLengh);
    m_bridgeB.resetTails(m_pwPrms.triplexGapBlendLengh);
    m_gapFilled = false;
}

// A new mode takes effect at once, without waiting for CalcAll, because the projection filter is
// only designed in duplex mode.
void VecDopProcessor::SetVecMode(VecMode mode)
{
    if (mode == m_vecMode)
        return;
    m_vecMode = mode;
    CalcDoppler();
}

void VecDopProcessor::SetupProjectionInitFilterDuplex(int order, const double* b, const double* a)
{
    prmsPwDoppler& p = m_pwPrms;
    // The projection must use fewer samples than one burst holds. With 20 wanted and 16 frames
    // before the skip it uses 15, and the blend length is then limited to 15 / 2 = 7.
    m_numProjectInitSample =
        p.m_wallFilterInitSamples < p.m_framesBeforeSkip ? p.m_wallFilterInitSamples : p.m_framesBeforeSkip - 1;
    m_matrixFilter.reset();
    if (m_numProjectInitSample <= 0)
        return;
    p.triplexGapBlendLengh = std::min(p.triplexGapBlendLengh, (p.m_framesBeforeSkip - 1) / 2);
    m_matrixFilter = std::make_unique<CSPMatrixFilter>(m_numProjectInitSample);
    // The state-space form takes the denominator without its leading 1.
    if (!m_matrixFilter->SetCoefficients(order + 1, b, order, a + 1))
        m_matrixFilter.reset();
}

// Number of pulses per display line. Each aperture gets only half of them, which is why
// ProcessVecIQ halves the result.
int VecDopProcessor::CalculateNumFFT() const
{
    return kvz::spectral::LinePeriod(m_spectrum.m_lrp, m_pwPrms.m_prp);
}

int VecDopProcessor::fftLength(int d) const
{
    return kvz::spectral::WindowLength(m_pwPrms.m_fftSize, d);
}

// Returns how many calls to ProcessVecIQ reported true, which callers read as new lines. The
// duplex path needs both a vector mode other than single and skipped frames.
int VecDopProcessor::Process(const unsigned char* packet, bool playAudio, bool gapFollows)
{
    if (!packet)
        return 0;
    if (m_vecMode != VEC_SINGLE && m_pwPrms.m_framesSkipped != 0)
        return ProcessVecDuplex(packet, playAudio, gapFollows);
    return ProcessVecMono(packet, playAudio);
}

int VecDopProcessor::ProcessVecDuplex(const unsigned char* packet, bool playAudio, bool gapFollows)
{
    const int gate = int(m_demodI.size());
    const auto* rf = reinterpret_cast<const short*>(packet);
    double a[2], b[2];
    IQ_Generate(rf, m_demodI.data(), m_demodQ.data(), &a[0], &a[1], gate);
    // The samples of the second aperture follow those of the first directly, one gate length
    // further on. The demodulation tables define that length.
    IQ_Generate(rf + gate, m_demodI.data(), m_demodQ.data(), &b[0], &b[1], gate);
    // The pair of the packet that announces the gap is dropped.
    if (gapFollows && m_duplexCount > 0)
        return fillGap(playAudio);
    // Pairs wait here until a gap is announced. If none comes before kRingLength - 1 pairs are
    // held, the held ones are processed below without blending.
    if (m_duplexCount <= kRingLength - 2) {
        m_bridgeA.hold(m_duplexCount, a[0], a[1]);
        m_bridgeB.hold(m_duplexCount, b[0], b[1]);
        ++m_duplexCount;
        return 0;
    }
    int lines = 0;
    for (int i = 0; i < m_duplexCount; ++i) {
        const std::size_t k = std::size_t(i);
        const double heldA[2] = {m_bridgeA.heldI()[k], m_bridgeA.heldQ()[k]};
        const double heldB[2] = {m_bridgeB.heldI()[k], m_bridgeB.heldQ()[k]};
        m_aperture = 0;
        lines += ProcessVecIQ(heldA, playAudio) ? 1 : 0;
        m_aperture = 1;
        lines += ProcessVecIQ(heldB, playAudio) ? 1 : 0;
    }
    m_duplexCount = 0;
    return lines;
}

// Bridges a transmit gap: for each aperture the held pairs are projected if a matrix filter
// exists, the missing samples are generated, and the two are blended. Only then are the tails for
// the next gap taken. Afterwards the blended pairs go through the same path as live ones.
int VecDopProcessor::fillGap(bool playAudio)
{
    const int n = m_duplexCount;
    const prmsPwDoppler& p = m_pwPrms;
    const int order = p.m_framesSkipped <= 0 ? 8 : p.m_wallFilterOrderDuplex;
    for (GapBridge* bridge : {&m_bridgeA, &m_bridgeB}) {
        if (m_matrixFilter)
            bridge->projectInit(*m_matrixFilter, n, m_numProjectInitSample, order);
        bridge->generateMissing(m_gapFilter, n, p.triplexGapBlendLengh, p.m_framesSkipped, p.m_gapTransientLength);
        bridge->blend(n);
        bridge->takeNewTails();
    }
    // The burst after a gap does not continue the filter's earlier input, so the wall filter is
    // told to start afresh.
    m_firstSample = true;
    // The synthetic gap values only shape the blend; the estimates see the
    // collected pairs alone.
    int lines = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = std::size_t(i);
        const double a[2] = {m_bridgeA.blendedI()[k], m_bridgeA.blendedQ()[k]};
        const double b[2] = {m_bridgeB.blendedI()[k], m_bridgeB.blendedQ()[k]};
        m_aperture = 0;
        lines += ProcessVecIQ(a, playAudio) ? 1 : 0;
        m_aperture = 1;
        lines += ProcessVecIQ(b, playAudio) ? 1 : 0;
    }
    m_duplexCount = 0;
    m_gapFilled = true;
    return lines;
}

int VecDopProcessor::ProcessVecMono(const unsigned char* packet, bool playAudio)
{
    const int gate = int(m_demodI.size());
    const auto* rf = reinterpret_cast<const short*>(packet);
    double x[2];
    int lines = 0;
    m_aperture = 0;
    IQ_Generate(rf, m_demodI.data(), m_demodQ.data(), &x[0], &x[1], gate);
    lines += ProcessVecIQ(x, playAudio) ? 1 : 0;
    m_aperture = 1;
    IQ_Generate(rf + gate, m_demodI.data(), m_demodQ.data(), &x[0], &x[1], gate);
    lines += ProcessVecIQ(x, playAudio) ? 1 : 0;
    return lines;
}

void VecDopProcessor::endSample()
{
    // Both apertures write to the same ring index, so the position moves only once the second one
    // is done.
    if (m_aperture == 1)
        ++m_ringPos;
    if (m_ringPos == kRingLength - 1) {
        m_ringPos = 0;
        m_ringWrapped = true;
    }
}

// Handles one I/Q pair of the aperture named by m_aperture: wall filter, gain, ring, sound.
// Estimates are made only on the second aperture, when both rings hold the current sample. True
// means a line was drawn or the sample was audio only.
bool VecDopProcessor::ProcessVecIQ(const double* in, bool playAudio)
{
    // The receive angle is stored in thousandths of a degree and cut to whole degrees here: 12500
    // counts as 12.
    const double theta = std::floor(m_pwPrms.m_vecReceiveAngle / 1000.0) * kVecDopPi / 180.0;
    Aperture& ap = m_aperture == 0 ? m_apA : m_apB;
    // Starting from the input lets the samples pass unchanged when no wall filter could be
    // designed.
    double y[2] = {in[0], in[1]};
    if (m_wallDesigned)
        IIR_PerformPW(in, y, m_a, m_b, 9, ap.stateI.data(), ap.stateQ.data(), m_firstSample);
    y[0] *= m_linearGain;
    y[1] *= m_linearGain;

    // The angle for this position is not estimated yet, so the previous one decides which aperture
    // is heard.
    const double phi = m_angle[std::size_t(std::max(m_ringPos - 1, 0))] * kVecDopPi / 180.0;
    const double c1 = std::abs(std::cos(phi - theta)), c2 = std::abs(std::cos(phi + theta));
    ap.ringI[std::size_t(m_ringPos)] = y[0];
    ap.ringQ[std::size_t(m_ringPos)] = y[1];
    double audio[2] = {0.0, 0.0};
    // Only the aperture better aligned with the flow sounds, and a tie goes to the first. With
    // theta 15 and phi 30 degrees, cos 15 = 0.97 beats cos 45 = 0.71, so aperture 0 is heard. The
    // other one passes zeros, which PlaySoundW does not send.
    if ((m_aperture == 0 && c1 >= c2) || (m_aperture == 1 && c2 > c1)) {
        audio[0] = y[0] * m_linearGain * 100.0;
        audio[1] = y[1] * m_linearGain * 100.0;
    }
    // In the audio-only case PlaySoundW has already moved the ring on, so endSample must not run
    // as well.
    if (playAudio && !PlaySoundW(audio))
        return true;

    bool line = false;
    if (m_aperture == 1) {
        const int l = CalculateNumFFT();
        const int m = l / 2;
        const double f = m_pwPrms.m_forgettingFactor / 100.0;
        // The cube makes the setting finer at the low end: 50 % gives a weight of 0.125 for the
        // new value, while 100 % keeps nothing of the old one.
        const double s = f * f * f;
        const std::size_t pos = std::size_t(m_ringPos);
        double speed = 0, angle = 0;
        if (m_pwPrms.m_vecSpectrumMethod == 0) {
            const double vA = AutoCorrVelocity(m_apA.ringI.data(), m_apA.ringQ.data(), m_lastWidthA);
            const double vB = AutoCorrVelocity(m_apB.ringI.data(), m_apB.ringQ.data(), m_lastWidthB);
            ComputeVelAng(vB, vA, theta, speed, angle);
            // Smoothing follows the shorter way round the circle. From 170 to -170 degrees the
            // difference of -340 wraps to 20, so the filter heads for 190 instead of swinging back
            // through 0.
            angle = PhaseWrap(angle - m_prevAngle, 180.0) + m_prevAngle;
            angle = ApplyForgettingFactor(angle, m_prevAngle, 0.001);
            m_prevAngle = PhaseWrap(angle, 180.0);
            m_angle[pos] = angle;
            m_speed[pos] = m_prevSpeed = ApplyForgettingFactor(speed, m_prevSpeed, s);
        } else if (m_lineCounter + 2 == m) {
            double errA = 0, errB = 0;
            // The spectral estimate is costly and runs once per line, on the very pair that
            // completes it. For 40 pulses m is 20: the counter stands at 18 here, becomes 19 below
            // and ends the line.
            const double vA = SpectrumVelocity(m_apA.ringI.data(), m_apA.ringQ.data(), m_lastSigmaA, errA);
            const double vB = SpectrumVelocity(m_apB.ringI.data(), m_apB.ringQ.data(), m_lastSigmaB, errB);
            // One sigma in the direction of the flow, so the second and third speeds mark the
            // spread around the main one. A velocity of 0 gets no spread.
            const double dA = (vA > 0 ? 1 : vA < 0 ? -1 : 0) * m_lastSigmaA;
            const double dB = (vB > 0 ? 1 : vB < 0 ? -1 : 0) * m_lastSigmaB;
            double plus = 0, minus = 0, unused = 0;
            ComputeVelAng(vB, vA, theta, speed, angle);
            ComputeVelAng(vB + dB, vA + dA, theta, plus, unused);
            ComputeVelAng(vB - dB, vA - dA, theta, minus, unused);
            angle = PhaseWrap(angle - m_prevAngle, 180.0) + m_prevAngle;
            // One update stands for m pairs, so the factor is multiplied by m;
            // ApplyForgettingFactor limits the product to 1.
            angle = ApplyForgettingFactor(angle, m_prevAngle, m * 0.001);
            m_prevAngle = PhaseWrap(angle, 180.0);
            m_angle[pos] = angle;
            m_speed[pos] = m_prevSpeed = ApplyForgettingFactor(speed, m_prevSpeed, m * s);
            m_speedPlus[pos] = m_prevSpeedPlus = ApplyForgettingFactor(plus, m_prevSpeedPlus, m * s);
            m_speedMinus[pos] = m_prevSpeedMinus = ApplyForgettingFactor(minus, m_prevSpeedMinus, m * s);
        } else {
            // Between estimates the last values are repeated, so that each ring position read by
            // the audio choice and the aperture vote has an angle.
            m_speed[pos] = m_prevSpeed;
            m_angle[pos] = m_prevAngle;
            m_speedPlus[pos] = m_prevSpeedPlus;
            m_speedMinus[pos] = m_prevSpeedMinus;
        }
        if (m_flowValid) {
            m_actualAngle = int(std::floor(m_angle[pos]));
            // The speed is floored before the integer arithmetic: 25.7 with a gain of 6 gives 25 *
            // 6 / 3 = 50.
            m_actualAmplitude = int(std::floor(m_speed[pos])) * m_pwPrms.m_vecGain / 3;
        } else {
            m_actualAngle = m_actualAmplitude = 0;
        }
        ++m_lineCounter;

        if (m_lineCounter + 1 == m) {
            m_lineCounter = 0;
            unsigned char* out = m_line.data();
            if (m_pwPrms.m_vecSpectrumMethod == 2) {
                GenerateFFTSpectrum(l, out);
                SmoothLine(out, 3, 10, true, nullptr);
            } else {
                // Method 1 needs both sigmas inside the range, and a failed fit gives sigma 0,
                // which is outside. Method 0 accepts the line when one of the widths is small
                // enough. An invalid line stays black but is still drawn, so the strip keeps its
                // pace.
                const bool valid = m_pwPrms.m_vecSpectrumMethod == 1
                                       ? (m_lastSigmaB > 0.25 && m_lastSigmaB < 30 && m_lastSigmaA > 0.25 &&
                                          m_lastSigmaA < 30)
                                       : (m_lastWidthB < 15 || m_lastWidthA < 15);
                std::fill(m_line.begin(), m_line.end(), 0);
                m_flowValid = valid;
                if (valid) {
                    GenerateTimeSeriesSpectrum(m_speed.data(), out, m_tracePos[0], true);
                    if (m_pwPrms.m_vecSpectrumMethod == 1) {
                        GenerateTimeSeriesSpectrum(m_speedPlus.data(), out, m_tracePos[1], false);
                        GenerateTimeSeriesSpectrum(m_speedMinus.data(), out, m_tracePos[2], false);
                    }
                }
            }
            ScanConvertFFT_vecD();
            line = true;
        }
    }
    endSample();
    return line;
}

// Reads the sample k steps before the current one. Until the ring has wrapped there is nothing
// before index 0, so older requests get that first entry: position 3 with k = 5 reads index 0.
double VecDopProcessor::ringAt(const double* ring, int k) const
{
    int i = m_ringPos - k;
    if (i < 0)
        i = m_ringWrapped ? i + kRingLength : 0;
    return ring[i];
}

// Estimates velocity from the mean phase step between successive samples, taken from the sum of
// each sample times the conjugate of the one before. The width is 0 when the phase step and the
// amplitude are constant and grows as the samples lose coherence.
double VecDopProcessor::AutoCorrVelocity(const double* ringI, const double* ringQ, double& width) const
{
    const int N = m_pwPrms.m_correlationSamples;
    double r1re = 0, r1im = 0, r0 = 0;
    // Pairs (n, n + 1) for n = pos - N .. pos - 2, as k-th older samples.
    for (int k = N; k >= 2; --k) {
        const double i0 = ringAt(ringI, k), q0 = ringAt(ringQ, k);
        const double i1 = ringAt(ringI, k - 1), q1 = ringAt(ringQ, k - 1);
        r1re += i1 * i0 + q1 * q0;
        r1im += q1 * i0 - i1 * q0;
        r0 += i0 * i0 + q0 * q0;
    }
    // A phase step of pi maps to half of velocityScale(), the same limit that SpectrumVelocity
    // uses for its outermost bins.
    const double K = velocityScale() / (2.0 * kVecDopPi);
    const double r1 = std::hypot(r1re, r1im);
    width = r0 != 0.0 ? finiteOr0(std::abs(1.0 - r1 / r0) * K) : 0.0;
    return r1re != 0.0 ? finiteOr0(std::atan2(r1im, r1re) * K) : 0.0;
}

// c * 100 / (f0 * 2 * T), T = 2 * prp the per-aperture sampling period; 0
// where the period or the frequency is not set.
double VecDopProcessor::velocityScale() const
{
    const double T = 2.0 * m_pwPrms.m_prp * 1e-6;
    if (!(T > 0.0) || m_pwPrms.m_txFreq <= 0)
        return 0.0;
    // Sound speed 1540, frequency 5000000 and period 100 give 154000 / 2000 = 77, so velocities
    // from -38.5 to 38.5 can be told apart.
    return m_sc.m_soundVelocity * 100.0 / (m_pwPrms.m_txFreq * 2.0 * T);
}

// Solves for the flow from its projections on two beams tilted by theta to either side: the
// difference gives the lateral part, the sum the axial part. Equal velocities of 10 at 30 degrees
// give speed 11.55 and angle 0. Where sine or cosine vanishes there is no solution, and both
// results are 0. Mind the argument order, vB first.
void VecDopProcessor::ComputeVelAng(double vB, double vA, double theta, double& speed, double& angle)
{
    const double s = 2.0 * std::sin(theta), c = 2.0 * std::cos(theta);
    speed = angle = 0.0;
    if (std::abs(s) < 1e-12 || std::abs(c) < 1e-12)
        return;
    const double vx = (vB - vA) / s, vz = (vB + vA) / c;
    speed = finiteOr0(std::sqrt(vx * vx + vz * vz));
    angle = finiteOr0(std::atan2(-vx, vz) * 180.0 / kVecDopPi);
}

double VecDopProcessor::PhaseWrap(double a, double limit)
{
    // Written with negations so that NaN also ends here. The bound keeps the loops below short.
    if (!(std::abs(a) <= 10000.0) || !(limit > 0.0))
        return 0.0;
    while (a < -limit)
        a += 360.0;
    while (a > limit)
        a -= 360.0;
    return a;
}

double VecDopProcessor::ApplyForgettingFactor(double value, double old, double f) const
{
    f = std::clamp(f, 0.0, 1.0);
    // Until the ring holds enough history the new value is taken whole, so the first estimates are
    // not dragged towards the initial 0. Later, f = 0.125 moves an old value of 40 towards 80 by
    // 5.
    if (m_ringPos <= 4 * m_pwPrms.m_correlationSamples && !m_ringWrapped)
        f = 1.0;
    return f * value + (1.0 - f) * old;
}

// Value at offset d of the parabola through a, b and c at -1, 0 and 1; d = 0 returns b and d = 1
// returns c.
double VecDopProcessor::interpolate(double a, double b, double c, double d)
{
    return ((a + c) / 2.0 - b) * d * d + (c - a) / 2.0 * d + b;
}

void VecDopProcessor::FFTSpectrum(int n, const double* ringI, const double* ringQ, unsigned char* out)
{
    const int N = m_pwPrms.m_fftSize;
    std::memset(out, 0, std::size_t(N));
    if (!m_fftReady || n < 1)
        return;
    m_fft.clearFFTInputOutput(N);
    // Newest first, as the spectral line does: with the transform's sign
    // and the final negation this keeps the spectral velocity in the same
    // direction as the autocorrelation estimate.
    for (int k = 0; k < n; ++k) {
        const double w = m_fftWindow[std::size_t(k)];
        m_fft.setFFTInputR(k, ringAt(ringQ, k) * w);
        m_fft.setFFTInputI(k, ringAt(ringI, k) * w);
    }
    m_fft.perform(N);
    std::vector<double> mag(static_cast<std::size_t>(N));
    // The floor starts at 255 and can only fall. The strongest bin maps to 255, and a spectrum
    // with no bin above the floor gives an empty line.
    double hi = 0.0, lo = 255.0;
    for (int j = 0; j < N; ++j) {
        mag[std::size_t(j)] = std::hypot(m_fft.getFFTOutputR(j), m_fft.getFFTOutputI(j));
        if (mag[std::size_t(j)] > hi)
            hi = mag[std::size_t(j)];
        else
            lo = std::min(lo, mag[std::size_t(j)]);
    }
    for (int j = 0; j < N; ++j) {
        const double v = hi > lo ? (mag[std::size_t(j)] - lo) * 255.0 / (hi - lo) : 0.0;
        out[j] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
    }
}

void VecDopProcessor::FFTShift(unsigned char* line) const
{
    const int N = m_pwPrms.m_fftSize;
    // Moves frequency zero to the middle, bin N / 2, for odd sizes as well: with N = 5 the
    // rotation by 3 takes bin 0 to 2.
    if (N > 0)
        std::rotate(line, line + (N + 1) / 2, line + N);
}

void VecDopProcessor::SmoothLine(unsigned char* line, int mw, int gw, bool map, double* floating)
{
    const int N = m_pwPrms.m_fftSize;
    MedianFilter1D(line, N, mw);
    std::vector<double> s(line, line + N);
    if (gw > 1) {
        // A width of 10 gives h = 4 and thus 9 taps. The weights are not normalised because the
        // line is scaled to its own maximum afterwards.
        const int h = (gw - 1) / 2;
        std::vector<double> k(std::size_t(2 * h + 1));
        for (int i = 0; i <= 2 * h; ++i)
            k[std::size_t(i)] = std::exp(-std::pow(double(i - h) / h, 2) / 2.0);
        for (int i = 0; i < N; ++i) {
            double sum = 0;
            for (int j = std::max(-h, -i); j <= h && i + j < N; ++j)
                sum += line[i + j] * k[std::size_t(j + h)];
            s[std::size_t(i)] = sum;
        }
    }
    const double top = N > 0 ? *std::max_element(s.begin(), s.end()) : 0.0;
    const std::uint8_t* gray = m_grayMap.GetMap();
    for (int i = 0; i < N; ++i) {
        const double v = top > 0.0 ? s[std::size_t(i)] * 254.0 / top : 0.0;
        // With a floating output the scaled values go there, and the line keeps only its
        // median-filtered bytes.
        if (floating) {
            floating[i] = v;
            continue;
        }
        const auto b = static_cast<unsigned char>(v);
        line[i] = map && gray ? gray[b] : b;
    }
}

// Finds the tabulated Gaussian that best matches the spectrum when both are scaled to 1 at bin b.
// The error is relative to the spectrum's own norm, which is at least 1 because of bin b itself.
// Without a usable peak sigma is 0 and the error stays at its large start value.
double VecDopProcessor::calculateGaussianSigma(const double* p, int N, int b, double& error) const
{
    error = 100000.0;
    if (N < 1 || b < 0 || b >= N || p[b] == 0.0 || m_gaussTable.size() < std::size_t(kSigmaSteps) * N)
        return 0.0;
    double norm = 0;
    for (int j = 0; j < N; ++j)
        norm += (p[j] / p[b]) * (p[j] / p[b]);
    norm = std::sqrt(norm);
    double best = 0.0;
    for (int s = 0; s < kSigmaSteps; ++s) {
        const double* g = m_gaussTable.data() + std::size_t(s) * std::size_t(N);
        double e = 0;
        for (int j = 0; j < N; ++j) {
            const double d = p[j] / p[b] - g[std::abs(j - b)];
            e += d * d;
        }
        e = std::sqrt(e) / norm;
        if (e < error) {
            error = e;
            best = 0.5 * (s + 1);
        }
    }
    return best;
}

// Finds the dominant spectral peak, measures its width as sigma and converts its position to
// velocity. Depending on the maximum velocity factor, the outer flank of the peak is used instead
// of its top.
double VecDopProcessor::SpectrumVelocity(const double* ringI, const double* ringQ, double& sigma, double& error)
{
    const int N = m_pwPrms.m_fftSize;
    sigma = 0.0;
    error = 100000.0;
    if (N < 4 || !m_fftReady)
        return 0.0;
    const int n = fftLength(CalculateNumFFT());
    // The window is recomputed only when its length changes. Both apertures use the same one, so
    // the second call reuses it.
    if (n != m_fftWindowLength) {
        std::fill(m_fftWindow.begin(), m_fftWindow.end(), 0.0);
        CalcWindow(m_fftWindow.data(), n, 0);
        m_fftWindowLength = n;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(N));
    FFTSpectrum(n, ringI, ringQ, bytes.data());
    FFTShift(bytes.data());
    std::vector<double> p(static_cast<std::size_t>(N));
    SmoothLine(bytes.data(), 3, 10, false, p.data());

    double cL = 0, cU = 0;
    int jL = 0, jU = 0;
    // One peak is sought in each half of the spectrum. The end bins are left out, so b - 1 and b +
    // 1 stay valid further down.
    for (int j = 1; j < N - 1; ++j) {
        const auto at = [&](int i) { return i >= 0 && i < N ? p[std::size_t(i)] : 0.0; };
        const double v = p[std::size_t(j)];
        if (j < N / 2) {
            if (v > at(j - 1) && v >= at(j + 1) && v >= at(j + 2) && v > at(j + 3) && v > cL)
                cL = v, jL = j;
        } else if (v > at(j + 1) && v >= at(j - 1) && v >= at(j - 2) && v > at(j - 3) && v > cU) {
            cU = v, jU = j;
        }
    }
    const double vmax = velocityScale() / 2.0;
    const auto vel = [&](int j) { return j * 2.0 * vmax / (N - 1) - vmax; };
    // A clearly stronger peak wins. When the two are within a factor of 1.1, the one nearer its
    // own end of the spectrum does: with N = 256, peaks at 40 and 200 and strengths 100 and 105,
    // the distances are 41 and 56, so bin 40 is taken.
    int b = jU;
    if (cL >= cU / 1.1) {
        if (cU < cL / 1.1)
            b = jL;
        else if (jL + 1 < N - jU)
            b = jL;
        else if (cL < cU || N - jU < jL + 1)
            b = jU;
        else
            b = jL;
    }
    // Bin 0 means that no peak was found; the middle bin stands for no flow.
    if (b == 0 || b == N - 1)
        b = N / 2;
    sigma = calculateGaussianSigma(p.data(), N, b, error);

    const double A = p[std::size_t(b - 1)], B = p[std::size_t(b)], C = p[std::size_t(b + 1)];
    // Offset of the parabola's top from bin b. For 4, 10, 6 it is 2 * 0.5 / 10 = 0.1, and the
    // height there is 10.05.
    const double D = (A < B && B > C) ? (C - A) * 0.5 / (2 * B - A - C) : 0.0;
    const double E = interpolate(A, B, C, D);
    double F = 0.0;
    // A peak below the noise level counts as no flow: F stays 0, and the middle bin also keeps the
    // flank search below from running.
    if (E < m_pwPrms.m_vecNoiseLevel)
        b = N / 2;
    else
        F = interpolate(vel(b - 1), vel(b), vel(b + 1), D);

    const double G = m_pwPrms.m_vecMaxVelocityFactor / 100.0;
    if (G < 1.0 && (b < N / 2 - 1 || b > N / 2 + 1)) {
        // Below 100 % the velocity is read where the flank crosses this share of the peak height,
        // interpolated between two bins. If the spectrum is still above it at its end, the
        // velocity of the end bin is used.
        const double T = E * G;
        const auto cross = [&](int j) {
            const double p0 = p[std::size_t(j)], p1 = p[std::size_t(j + 1)];
            return vel(j) + (T - p0) / (p1 - p0) * (vel(j + 1) - vel(j));
        };
        if (F < 0) {
            double found = 0;
            bool any = false;
            for (int j = 0; j < b; ++j)
                if (p[std::size_t(j)] < T && p[std::size_t(j + 1)] >= T)
                    found = cross(j), any = true;
            F = any ? found : (p[0] > T ? vel(0) : 0.0);
        } else if (b < N - 1) {
            double found = 0;
            bool any = false;
            for (int j = b; j < N - 1; ++j)
                if (p[std::size_t(j)] >= T && p[std::size_t(j + 1)] < T)
                    found = cross(j), any = true;
            if (any)
                F = found;
            else if (p[std::size_t(N - 1)] > T)
                F = vel(N - 1);
        } else {
            F = p[std::size_t(N - 1)] > T ? vel(N - 1) : 0.0;
        }
    }
    return finiteOr0(-F);
}

// Draws the current value as a vertical run from the trace's last position to the new one, so
// successive lines join up. The position is passed by reference and must be kept separately for
// each trace.
void VecDopProcessor::GenerateTimeSeriesSpectrum(const double* values, unsigned char* line, int& position,
                                                 bool bright) const
{
    const int N = m_pwPrms.m_fftSize;
    const double theta = m_pwPrms.m_vecReceiveAngle / 1000.0 * kVecDopPi / 180.0;
    const double geometry = std::min(std::cos(theta), std::sin(theta));
    double full = velocityScale() / 2.0 / geometry * m_pwPrms.m_vecVelocityScale / 100.0;
    if (N < 6)
        return;
    // Without a scale the trace rests on the baseline.
    const double v = values[m_ringPos];
    // Speed 0 lies at the bottom and the full scale at the top: with N = 256, a quarter of the
    // scale falls on row 192. The limits below keep the trace off the outermost rows.
    const double at = std::isfinite(full) && full != 0.0 ? (full - v) / full * N : N / 2.0;
    int h = int(std::clamp(std::floor(at), -1e9, 1e9));
    if (h < 3)
        h = 2;
    if (h > N - 3)
        h = N - 3;
    const int lo = std::min(h, position), hi = std::max(h, position);
    const auto put = [&](int i, unsigned char value) { line[i % 256] = value; };
    for (int i = std::max(lo, 0); i <= hi && i < N; ++i)
        put(i, bright ? 240 : 120);
    if (bright) {
        if (lo - 1 >= 0 && lo - 1 < N)
            put(lo - 1, 150);
        if (hi + 1 < N)
            put(hi + 1, 150);
    }
    position = h;
}

void VecDopProcessor::FFT(int n, const double* ringI, const double* ringQ, unsigned char* out)
{
    const int N = m_pwPrms.m_fftSize;
    std::memset(out, 0, std::size_t(N));
    if (!m_fftReady || n < 1)
        return;
    m_fft.clearFFTInputOutput(N);
    int at = m_ringPos;
    for (int k = 0; k < n; ++k) {
        m_fft.setFFTInputR(k, ringQ[at] * m_fftWindow[std::size_t(k)]);
        m_fft.setFFTInputI(k, ringI[at] * m_fftWindow[std::size_t(k)]);
        at = at == 0 ? kRingLength - 1 : at - 1;
    }
    m_fft.perform(N);
    // Reject and dynamic range are in tenths of a decibel. Settings of 200 and 400 give r = 20, t
    // = 10 and a span of 40; a magnitude of 11 then gives u = 100, which is 40 dB, and the byte
    // 127.
    const double r = m_map.m_reject / 10.0;
    const double t = std::pow(10.0, r / 20.0);
    const double top = std::pow(10.0, (m_map.m_dynamicRange / 10.0 + r) / 20.0);
    const double span = 20.0 * std::log10(top) - r;
    for (int j = 0; j < N; ++j) {
        const double u = 10.0 * std::hypot(m_fft.getFFTOutputR(j), m_fft.getFFTOutputI(j)) - t;
        double v = 0.0;
        if (u > 0.0 && t <= u && span > 0.0)
            v = (20.0 * std::log10(u) - r) * 255.0 / span;
        out[j] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
    }
}

// Builds the spectrum line from the aperture that faced the flow better in the recent past, folds
// both directions together and rescales it to the flow's velocity.
void VecDopProcessor::GenerateFFTSpectrum(int l, unsigned char* line)
{
    const int N = m_pwPrms.m_fftSize;
    std::memset(line, 0, std::size_t(std::max(N, 0)));
    if (N < 2)
        return;
    const int n = fftLength(l);
    if (n != m_fftWindowLength) {
        std::fill(m_fftWindow.begin(), m_fftWindow.end(), 0.0);
        CalcWindow(m_fftWindow.data(), n, 0);
        m_fftWindowLength = n;
    }
    const double theta = std::floor(m_pwPrms.m_vecReceiveAngle / 1000.0) * kVecDopPi / 180.0;
    const int prp = m_pwPrms.m_prp;
    // Looks back about one second of pairs but not beyond index 0. With a period of 100 that is
    // about 5000 pairs, and a step of 25 leaves some 200 votes.
    const int back = prp > 0 ? int(1.0 / (2.0 * prp * 1e-6)) : 0;
    // At least one sample per step, so long periods still end the vote.
    const int step = prp > 0 ? std::max(500000 / prp / 200, 1) : 1;
    int votes = 0;
    double sumA = 0, sumB = 0;
    int countA = 0, countB = 0;
    for (int g = std::max(m_ringPos - back, 0); g <= m_ringPos; g += step) {
        const double phi = m_angle[std::size_t(g)] * kVecDopPi / 180.0;
        if (std::abs(std::cos(phi - theta)) >= std::abs(std::cos(phi + theta)))
            ++votes, sumA += m_angle[std::size_t(g)], ++countA;
        else
            --votes, sumB += m_angle[std::size_t(g)], ++countB;
    }
    m_apertureVotes = votes;
    // A tie in the votes goes to the second aperture.
    const Aperture& ap = votes > 0 ? m_apA : m_apB;
    FFT(n, ap.ringI.data(), ap.ringQ.data(), line);
    const double mean = votes > 0 ? (countA ? sumA / countA : 0.0) : (countB ? sumB / countB : 0.0);
    const double lambda = std::cos(mean * kVecDopPi / 180.0 + theta);
    // The mirrored bins are merged by their root mean square, so only the amount of flow remains:
    // 30 and 40 give 35. The cleared upper half then serves as empty range for the rescaling.
    for (int i = 0; i < N / 2; ++i) {
        const double a = line[i], b = line[N - 1 - i];
        line[i] = static_cast<unsigned char>(std::min(std::sqrt((a * a + b * b) / 2.0), 250.0));
        line[N - 1 - i] = 0;
    }
    const double geometry = std::min(std::cos(theta), std::sin(theta));
    std::vector<unsigned char> r(std::size_t(N), 0);
    for (int i = 0; i < N; ++i) {
        const double tt = std::floor(std::floor(i * double(m_pwPrms.m_vecVelocityScale) / 100.0) *
                                     std::abs(lambda) / geometry);
        // Targets that are not finite or lie off the line stay 0, which also covers a receive
        // angle whose sine is 0.
        if (std::isfinite(tt) && tt >= 0 && tt < 2.0 * N)
            r[std::size_t(i)] = line[int(tt) / 2];
    }
    // The reversal puts zero velocity at the bottom, as in the drawn traces.
    for (int i = 0; i < N; ++i)
        line[i] = r[std::size_t(N - 1 - i)];
}

void VecDopProcessor::ScanConvertFFT_vecD()
{
    const int width = m_width;
    const std::size_t N = m_line.size();
    if (m_currentLine >= 0 && m_currentLine < width && !m_imageMemory.empty()) {
        const int S = m_sc.m_numSamples;
        const int rows = std::min(m_height, int(m_rowBin.size()));
        const unsigned char* L = m_line.data();
        for (int i = 0; i < rows; ++i) {
            const int k = m_rowBin[std::size_t(i)];
            const int wl = m_rowWeights[std::size_t(i)][0], wu = m_rowWeights[std::size_t(i)][1];
            int v = 0;
            // Rows mapped to bin 0 stay black. Weights are in 256ths: two halves of 128 turn 100
            // and 200 into 150, and the last usable bin has no upper neighbour to mix in.
            if (k == 0 || std::size_t(k) >= N)
                v = 0;
            else if (k < S - 1 && std::size_t(k) + 1 < N)
                v = (L[k] * wl + L[k + 1] * wu) >> 8;
            else
                v = (L[k] * wl) >> 8;
            m_imageMemory[std::size_t(i) * std::size_t(width) + std::size_t(m_currentLine)] =
                static_cast<unsigned char>(v);
        }
    }
    // The column advances and wraps even if nothing could be drawn.
    ++m_currentLine;
    if (m_currentLine >= width)
        m_currentLine = 0;
    m_image = m_imageMemory.empty() ? nullptr : m_imageMemory.data();
}

bool VecDopProcessor::PlaySoundW(const double* pair)
{
    // A pair of zeros sends nothing at all, so the silenced aperture adds no samples to the sound
    // stream.
    if (pair[0] != 0.0 || pair[1] != 0.0) {
        double y[2];
        m_audioFilter.step(pair, y);
        // Saturate: a loud signal cut to 16 bits would wrap and click.
        int a = vecDopClamp16(y[0] - y[1]);
        int b = vecDopClamp16(y[1] + y[0]);
        AudioSmoothFilter(a, b);
        sendAudio(a, b);
    }
    if (m_processAudioOnly) {
        // The request holds for one sample only. The caller returns without endSample, so the ring
        // step is done here.
        m_processAudioOnly = false;
        if (m_aperture == 1 && ++m_ringPos >= kRingLength) {
            m_ringPos = 0;
            m_ringWrapped = true;
        }
        return false;
    }
    return true;
}

void VecDopProcessor::AudioSmoothFilter(int& a, int& b)
{
    m_audioSmoother.apply(a, b);
}

void VecDopProcessor::sendAudio(int a, int b)
{
    // The shift is a power of two, with negative values attenuating: -1 halves the signal. The
    // limit keeps the factor finite.
    const double gain = std::ldexp(1.0, std::clamp(m_pwPrms.m_audioShift, -64, 64));
    const auto shaped = [&](int v) {
        // The mask works on the integer sample before the gain, and the product is saturated
        // again.
        return std::int16_t(vecDopClamp16(AudioSmoother::mask(v, m_pwPrms.m_audioMaskBits) * gain));
    };
    const std::int16_t frame[2] = {shaped(a), shaped(b)};
    if (m_soundDriver)
        m_soundDriver->writeAudio(reinterpret_cast<const char*>(frame), int(sizeof frame));
}

// Forgets the signal history but keeps filters, tables and image. Clearing m_ringWrapped and the
// position also makes ApplyForgettingFactor take new values whole again.
void VecDopProcessor::ResetDoppler()
{
    m_ringPos = 0;
    m_lineCounter = 0;
    m_duplexCount = 0;
    m_gapFilled = false;
    m_ringWrapped = false;
    m_prevSpeed = m_prevAngle = m_prevSpeedPlus = m_prevSpeedMinus = 0.0;
    m_tracePos[0] = m_tracePos[1] = m_tracePos[2] = 0;
    for (Aperture* ap : {&m_apA, &m_apB}) {
        std::fill(ap->stateI.begin(), ap->stateI.end(), 0.0);
        std::fill(ap->stateQ.begin(), ap->stateQ.end(), 0.0);
        std::fill(ap->ringI.begin(), ap->ringI.end(), 0.0);
        std::fill(ap->ringQ.begin(), ap->ringQ.end(), 0.0);
    }
    m_firstSample = true;
}

void VecDopProcessor::ShiftSpectrumData(int n)
{
    const int w = m_width;
    if (n == 0 || std::abs(n) >= w || m_traces.size() < 4 * std::size_t(w))
        return;
    // Raw and averaged traces move together, because AveragePeaks later reads raw values from
    // columns already passed. With width 100 and n = 10, columns 10 to 99 move to 0 to 89, and the
    // last ten keep their old values.
    for (std::vector<unsigned char>* buffer : {&m_traces, &m_rawTraces})
        for (int r = 0; r < 4; ++r) {
            unsigned char* row = buffer->data() + std::size_t(r) * std::size_t(w);
            if (n > 0)
                std::memmove(row, row + n, std::size_t(w - n));
            else
                std::memmove(row - n, row, std::size_t(w + n));
        }
}

unsigned char* VecDopProcessor::GetTraceData(int k)
{
    if (m_traces.empty())
        return nullptr;
    // An index outside 1 to 3 falls back to the upper trace.
    const int row = k >= 1 && k <= 3 ? k : 0;
    return m_traces.data() + std::size_t(row) * std::size_t(m_width);
}

void VecDopProcessor::resetTrace()
{
    // Puts the averaged traces on the baseline, for example 128 + 20 = 148 for 256 bins; the raw
    // traces are not touched.
    std::fill(m_traces.begin(), m_traces.end(),
              static_cast<unsigned char>(std::clamp(m_pwPrms.m_fftSize / 2 + m_spectrum.m_baseline, 0, 255)));
    if (m_traceCineBuffer)
        m_traceCineBuffer->clear();
}

// Writes the raw edges and mean of one line at the current column and averages at once, so it has
// to run before the column advances.
void VecDopProcessor::DetectPeaks(const unsigned char* line, int c, int medianWidth, int edgeStep, int minLevel)
{
    const int w = m_width;
    if (m_pwPrms.m_fftSize < 1 || m_currentLine < 0 || m_currentLine >= w || m_rawTraces.size() < 4 * std::size_t(w))
        return;
    const kvz::spectral::TraceEdges e =
        kvz::spectral::DetectEdges(line, m_pwPrms.m_fftSize, c, medianWidth, edgeStep, minLevel, m_peakWork);
    const int values[4] = {e.upper, e.lower, e.farther, e.mean};
    for (std::size_t k = 0; k < 4; ++k)
        m_rawTraces[k * std::size_t(w) + std::size_t(m_currentLine)] = static_cast<unsigned char>(values[k]);
    AveragePeaks();
}

void VecDopProcessor::AveragePeaks()
{
    const std::size_t w = std::size_t(std::max(m_width, 0));
    if (m_traces.size() < 4 * w || m_rawTraces.size() < 4 * w)
        return;
    for (std::size_t k = 0; k < 4; ++k)
        kvz::spectral::TrailingAverage5(m_rawTraces.data() + k * w, m_traces.data() + k * w, int(w), m_currentLine, w);
}

unsigned char VecDopProcessor::Median(const unsigned char* five)
{
    unsigned char v[5];
    std::copy(five, five + 5, v);
    // Only a copy is partly sorted, so the input keeps its order: 9, 1, 5, 3, 7 gives 5.
    std::nth_element(v, v + 2, v + 5);
    return v[2];
}

int VecDopProcessor::MedianInt(const int* five)
{
    int v[5];
    std::copy(five, five + 5, v);
    std::nth_element(v, v + 2, v + 5);
    return v[2];
}
