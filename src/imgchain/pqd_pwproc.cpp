/*
 * Turns pulsed or continuous wave Doppler packets into spectrum lines, velocity traces and stereo
 * sound. A packet is reduced to one I/Q pair, high-passed, amplified and written into a ring; when
 * a line period has passed, the newest part of the ring goes through a windowed FFT and becomes
 * one column of the line block, which ScanConvertFFT later resamples into the image. Duplex
 * packets are first held back until a gap can be bridged. Parameter records only take effect once
 * CalcAll has run, and CalcDoppler sizes most working buffers, so both must precede Process. The
 * ring position and the holder's current line are shared by these paths, so each sample advances
 * the ring once, after its line is done.
 */
#include "imgchain/pqd_pwproc.h"

#include "imgchain/CSPMatrixFilter.h"
#include "imgchain/DopplerAudio.h"
#include "imgchain/GapBridge.h"
#include "imgchain/InverseDistanceRows.h"
#include "imgchain/SpectralConventions.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/MultiGateHandler.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {
// Samples per sub-gate in multi-gate mode; integer division decides the count, so a gate of 100
// samples gives 6 sub-gates.
constexpr int kSubGateLength = 16;

int pwClamp16(double v)
{
    return int(std::clamp(std::trunc(v), -32768.0, 32767.0));
}
} // namespace

void PWProcessor::FilterRecord::setOrder(int n)
{
    // A filter of order n needs n + 1 coefficients and states. Order 0 or less leaves every vector
    // empty, which step() treats as a pass-through.
    order = std::max(n, 0);
    const std::size_t size = order > 0 ? std::size_t(order) + 1 : 0;
    b.assign(size, 0.0);
    a.assign(size, 0.0);
    stateI.assign(size, 0.0);
    stateQ.assign(size, 0.0);
    // The coefficients are all zero at this point and would silence the signal; until a design
    // succeeds, step() has to bypass them.
    designed = false;
    first = true;
}

void PWProcessor::FilterRecord::clear()
{
    // Forgets the signal but keeps the coefficients and the designed flag, so filtering can
    // restart without a new design.
    std::fill(stateI.begin(), stateI.end(), 0.0);
    std::fill(stateQ.begin(), stateQ.end(), 0.0);
    first = true;
}

void PWProcessor::FilterRecord::step(const double* x, double* y)
{
    // An undesigned filter passes the pair unchanged, so callers need not check whether the design
    // succeeded.
    if (!designed || order < 1) {
        y[0] = x[0];
        y[1] = x[1];
        return;
    }
    DopplerProcessor::IIR_PerformPW(x, y, a.data(), b.data(), order + 1, stateI.data(), stateQ.data(), first);
}

// Only the single-gate ring has a fixed size. Buffers that depend on the FFT or gate size stay
// empty until CalcDoppler.
PWProcessor::PWProcessor()
    : m_ringI(kRingLength, 0.0), m_ringQ(kRingLength, 0.0), m_fft(std::make_unique<FourierTransform>()),
      m_bridge(std::make_unique<GapBridge>())
{
}

PWProcessor::~PWProcessor() = default;

PWMode PWProcessor::PWModeFromLive(int live)
{
    // Live mode 2 is simultaneous and 3 is multi-gate; every other value falls back to spectrum
    // only.
    return live == 2 ? PW_SIMULTANEOUS : live == 3 ? PW_MULTI_GATE : PW_SPECTRUM_ONLY;
}

void PWProcessor::SetScParams(const prmsScanConvertSpectrum& p)
{
    TakeRecord(m_sc, p, m_needScanConversion);
}

void PWProcessor::SetMapCompressionParams(const prmsMapPw& p)
{
    TakeRecord(m_map, p, m_needMapCompression);
}

void PWProcessor::SetDopplerParams(const prmsPwDoppler& p)
{
    TakeRecord(m_pwPrms, p, m_needDopplerCalc);
}

void PWProcessor::SetSpectrumParams(const prmsPwSpectrum& p)
{
    // Uses the same flag as the Doppler record, so CalcAll answers a new record of either kind
    // with one CalcDoppler.
    TakeRecord(m_spectrum, p, m_needDopplerCalc);
}

void PWProcessor::SetPWMode(PWMode mode)
{
    // CalcDoppler wipes the filter states and working lines, so repeating the current mode must
    // not reach it.
    if (mode == m_pwMode)
        return;
    // Stored before the recalculation, because the wall filter order and the duplex decision are
    // read from m_pwMode.
    m_pwMode = mode;
    CalcDoppler();
}

bool PWProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    // One spectrum line per image column. The line block itself is added in CalcDoppler, since its
    // height is the FFT size.
    m_holder.SetLineCount(width);
    m_holder.AddBlock(kImageBlock, unsigned(height));
    // Runs through the ids from the first averaged trace to the last raw one; each such block
    // holds one byte per line.
    for (int id = kTraceBlock; id < kRawTraceBlock + 4; ++id)
        m_holder.AddBlock(id, 1);
    return true;
}

void PWProcessor::CalcAll()
{
    if (m_needScanConversion)
        CalcScanConversion();
    if (m_needMapCompression)
        CalcMapCompression();
    if (m_needDopplerCalc)
        CalcDoppler();
    m_needDopplerCalc = false;
    ImageProcessor::CalcAll();
}

void PWProcessor::CalcScanConversion()
{
    // Rows spaced one sample in H: row i reads bin i * S / H.
    kvz::depthrows::Build(m_height, m_sc.m_numSamples, double(m_height), m_rowBin, m_rowWeights);
}

void PWProcessor::CalcMapCompression()
{
    m_grayMap.InitLog(m_map.m_gamma, m_map.m_saturationLevel, m_map.m_noiseLevel);
}

// Continuous wave has priority over the mode. Simultaneous mode uses its own order only if frames
// are really skipped; with m_framesSkipped at 0 it gets the fixed order 8 like the other modes.
int PWProcessor::GetWallFilterOrder(PWMode mode, bool cw) const
{
    if (cw)
        return m_pwPrms.m_cwWallFilterOrder;
    if (mode == PW_SIMULTANEOUS && m_pwPrms.m_framesSkipped > 0)
        return m_pwPrms.m_wallFilterOrderDuplex;
    return 8;
}

// Decides whether the duplex filter design applies and, together with m_framesSkipped, whether
// samples are held for gap filling. In spectrum-only mode this depends on the probe, and without a
// probe it is false.
bool PWProcessor::duplexRoad() const
{
    return m_pwMode == PW_SIMULTANEOUS ||
           (m_pwMode == PW_SPECTRUM_ONLY && m_probe && m_probe->supportsTempAngleSensor());
}

int PWProcessor::baseline() const
{
    // Keeps N / 2 + baseline a valid bin: with 256 bins the result lies in -128 to 127, so the sum
    // lies in 0 to 255. The inner max keeps the bounds in order when the FFT size is 0.
    const int half = std::max(m_pwPrms.m_fftSize, 0) / 2;
    return std::clamp(m_spectrum.m_baseline, -half, std::max(half - 1, -half));
}

// Builds an n-tap low-pass as a windowed sinc, scaled so that the taps sum to 1 and a constant
// input keeps its level. A cut-off of 0 gives a plain average instead, such as four taps of 0.25.
void PWProcessor::GenerateCoeffs(double fc, int n, std::vector<double>& h) const
{
    h.assign(std::size_t(std::max(n, 0)), 0.0);
    if (n <= 0)
        return;
    if (fc == 0.0) {
        std::fill(h.begin(), h.end(), 1.0 / n);
        return;
    }
    // One point more than there are taps: for n = 8 the sinc is centred on tap 4, which is also
    // the middle of a 9-point window. The last point is not used.
    std::vector<double> window(std::size_t(n) + 1);
    CalcWindow(window.data(), n + 1, 0);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        h[std::size_t(i)] = MATH_sinc((i - n / 2) * fc) * window[std::size_t(i)];
        sum += h[std::size_t(i)];
    }
    // Taps that cancel to a sum of zero are left unscaled rather than divided by it.
    if (sum != 0.0)
        for (double& v : h)
            v /= sum;
}

// Rebuilds everything derived from the Doppler and spectrum records. The order matters: the wall
// filter has to be designed before the duplex projection copies its coefficients, and that step
// may shorten the blend length used by the gap filter at the end. The sample ring and its counters
// are left alone; ResetDoppler clears those.
void PWProcessor::CalcDoppler()
{
    const prmsPwDoppler& p = m_pwPrms;
    const bool prfValid = p.m_prp > 0;
    // The period is in microseconds: 200 gives a PRF of 5000 Hz.
    const double prf = prfValid ? 1e6 / p.m_prp : 0.0;
    const int fftSize = std::max(p.m_fftSize, 0);
    const int gate = std::max(p.m_gateSamples, 0);

    m_demodI.assign(std::size_t(gate), 0.0);
    m_demodQ.assign(std::size_t(gate), 0.0);
    m_line.assign(std::size_t(fftSize), 0);
    m_scratch.assign(std::size_t(fftSize), 0);
    m_peakWork.assign(std::size_t(fftSize), 0);
    m_window.assign(std::size_t(fftSize), 0.0);
    // No real length matches -1, so the next FFT call must recompute the window that was just
    // zeroed.
    m_windowLength = -1;
    m_mgGateLength = kSubGateLength;
    m_mgGateCount = gate / m_mgGateLength;
    m_mgLines.assign(std::size_t(m_mgGateCount) * std::size_t(fftSize), 0);
    // The sub-gate rings lie one after another in a single array, kRingLength apart, and all share
    // m_ringPos.
    m_mgRingI.assign(std::size_t(m_mgGateCount) * kRingLength, 0.0);
    m_mgRingQ.assign(std::size_t(m_mgGateCount) * kRingLength, 0.0);
    m_mgI.assign(std::size_t(m_mgGateCount), 0.0);
    m_mgQ.assign(std::size_t(m_mgGateCount), 0.0);
    m_holder.AddBlock(kLineBlock, unsigned(fftSize));
    // If this fails, FFT() returns before touching its output.
    m_fftReady = m_fft->initFFT(fftSize, 1);

    std::vector<double> h;
    GenerateCoeffs(p.m_lpfCutoff / 100.0, gate, h);

    // In continuous wave the gain is a percentage of the digital range in dB: 50 percent of 40 dB
    // is 20 dB, a factor of 10.
    m_linearGain = m_cw ? std::pow(10.0, (p.m_dopplerGain / 100.0 * p.m_digitalGainRange) / 20.0)
                        : kvz::spectral::LinearGain(p);
    h.resize(std::size_t(gate), 0.0);
    kvz::spectral::DemodulationTables(p, h, m_demodI, m_demodQ);

    const int order = GetWallFilterOrder(m_pwMode, m_cw);
    // The arrays are reallocated only for a new order. Either way the old design is invalid from
    // here until a new one succeeds.
    if (order != m_wallFilter.order)
        m_wallFilter.setOrder(order);
    m_wallFilter.designed = false;
    // Each sub-gate needs its own order + 1 states per channel, because its signal is independent
    // of its neighbours'.
    const std::size_t mgStates = std::size_t(std::max(order, 0) + 1) * std::size_t(m_mgGateCount);
    m_mgStateI.assign(mgStates, 0.0);
    m_mgStateQ.assign(mgStates, 0.0);
    m_wallFilter.clear();

    // Without a repetition period the PRF is unknown: no wall filter is
    // designed (samples pass) and the sound keeps its rate.
    if (prfValid) {
        // Spectral TDI fixes the cut-off at 2 percent of half the PRF, 50 Hz at a PRF of 5000.
        // Otherwise the requested cut-off is used, limited to half the PRF, so 3000 would become
        // 2500.
        int cutoff = p.m_spectralTdi ? int(std::floor(prf / 2.0 * 0.02)) : p.m_wallFilterCutoff;
        if (!p.m_spectralTdi && cutoff > std::floor(prf / 2.0))
            cutoff = int(std::floor(prf / 2.0));
        // The cut-off in use is written back into the record, so a later recalculation without a
        // new record starts from it.
        m_pwPrms.m_wallFilterCutoff = cutoff;
        if (order >= 1)
            m_wallFilter.designed = IIR_GenerateCoefs(order, m_wallFilter.b.data(), m_wallFilter.a.data(), prf,
                                                      cutoff, 0.0, 0.0, IIR_HIGHPASS, IIR_BUTTERWORTH);

        if (duplexRoad()) {
            // Orders 1 to 4 are designed again with the cut-off raised by 100 Hz, though not
            // beyond half the PRF: 50 becomes 150 at a PRF of 5000.
            if (order < 5 && order >= 1) {
                const double duplexCutoff = std::min(cutoff + 100.0, prf / 2.0);
                // The second design goes into local copies, so a failure leaves the first one
                // usable.
                std::vector<double> b(m_wallFilter.b.size()), a(m_wallFilter.a.size());
                if (IIR_GenerateCoefs(order, b.data(), a.data(), prf, duplexCutoff, 0.0, 0.0, IIR_HIGHPASS,
                                      IIR_BUTTERWORTH)) {
                    m_wallFilter.b = b;
                    m_wallFilter.a = a;
                    m_wallFilter.designed = true;
                }
                kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
                    L"duplexWfFreq %lf prf %lf\n", duplexCutoff, prf / 2.0);
            }
            // Must follow both designs, since the projection has to use the same coefficients as
            // the running filter.
            SetupProjectionInitFilterDuplex(order, m_wallFilter.b.data(), m_wallFilter.a.data());
        }
    }

    if (m_cw) {
        m_cwFilter.setOrder(p.m_cwWallFilterOrder);
        // Designed for a sample rate of 100 kHz, not the PRF, because ProcessCW filters every
        // packet before thinning them out. The cut-off is a percentage of the PRF: 40 at a PRF of
        // 10000 gives 4000 Hz.
        if (prfValid && m_cwFilter.order >= 1)
            m_cwFilter.designed = IIR_GenerateCoefs(m_cwFilter.order, m_cwFilter.b.data(), m_cwFilter.a.data(),
                                                    100000.0, 0.0, p.m_cwLpfCutoff / 100.0 * prf, 0.5,
                                                    IIR_LOWPASS, IIR_CHEBYSHEV);
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(L"CW LPF cuf off is %lf\n",
                                                                                        p.m_cwLpfCutoff / 10.0);
        m_cwFilter.clear();
    }

    if (m_soundDriver) {
        if (prfValid)
            m_soundDriver->SetPRF(int(std::floor(prf)));
        const auto volume = static_cast<unsigned char>(p.m_audioVolume & 0xFF);
        m_soundDriver->setVolume(volume, volume);
    }

    m_audioFilter.design(p.m_prp);

    m_audioSmoother.resize(p.m_audioSmoothFilterSize);

    // Reads the blend length from the record after the duplex setup, which may have shortened it;
    // the gap filter and the bridge tails have to agree on it.
    m_gapFilter.Calculate(m_pwPrms.triplexGapBlendLengh, p.m_framesSkipped, p.m_gapTransientLength);
    m_bridge->resetTails(m_pwPrms.triplexGapBlendLengh);
    m_gapFilled = false;
}

void PWProcessor::SetupProjectionInitFilterDuplex(int order, const double* b, const double* a)
{
    prmsPwDoppler& p = m_pwPrms;
    // At least one frame of the run stays outside the initialisation: 10 requested samples with 8
    // frames before the skip give 7.
    m_numProjectInitSample =
        p.m_wallFilterInitSamples < p.m_framesBeforeSkip ? p.m_wallFilterInitSamples : p.m_framesBeforeSkip - 1;
    m_matrixFilter.reset();
    // Without initialisation samples there is no projection filter, and fillGap leaves clutter
    // removal to the running wall filter.
    if (m_numProjectInitSample <= 0)
        return;
    // The blends at both ends of a run must not overlap: 9 frames allow at most 4 samples each.
    p.triplexGapBlendLengh = std::min(p.triplexGapBlendLengh, (p.m_framesBeforeSkip - 1) / 2);
    m_matrixFilter = std::make_unique<CSPMatrixFilter>(m_numProjectInitSample);
    // The state-space form takes the denominator without its leading 1.
    if (!m_wallFilter.designed || !m_matrixFilter->SetCoefficients(order + 1, b, order, a + 1))
        m_matrixFilter.reset();
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
        L"m_numProjectInitSample %d m_pwPrms.triplexGapBlendLengh %d", m_numProjectInitSample,
        p.triplexGapBlendLengh);
}

// Returns how many lines the packet completed. That is 0 or 1 on the direct paths, but can be more
// in duplex, where a whole held run is released at once.
int PWProcessor::Process(const unsigned char* packet, bool playAudio, int firstLine, bool gapFollows)
{
    if (!packet)
        return 0;
    if (m_cw)
        return ProcessCW(packet, playAudio, firstLine) ? 1 : 0;
    if (!duplexRoad()) {
        const int lines = ProcessPWMono(packet, playAudio, firstLine) ? 1 : 0;
        // Comes second on purpose: the call above has advanced the ring, and the sub-gates write
        // to and transform from the new position. Their lines are not part of the returned count.
        ProcessPWMono_MG(packet, firstLine);
        return lines;
    }
    // With no skipped frames there is no gap to fill, so nothing needs to be held back.
    if (m_pwPrms.m_framesSkipped == 0)
        return ProcessPWMono(packet, playAudio, firstLine) ? 1 : 0;
    return ProcessPWDuplexTriplex(packet, gapFollows, playAudio, firstLine);
}

bool PWProcessor::ProcessPWMono(const unsigned char* packet, bool playAudio, int firstLine)
{
    double x[2] = {0.0, 0.0};
    // Weights the samples along the gate with the demodulation tables and reduces them to a single
    // I/Q pair.
    IQ_Generate(reinterpret_cast<const short*>(packet), m_demodI.data(), m_demodQ.data(), &x[0], &x[1],
                int(m_demodI.size()));
    return ProcessIQ(x, playAudio, firstLine, true);
}

bool PWProcessor::ProcessCW(const unsigned char* packet, bool playAudio, int firstLine)
{
    const auto* words = reinterpret_cast<const short*>(packet);
    const double x[2] = {double(words[m_pwPrms.m_cwIIndex]), double(words[m_pwPrms.m_cwQIndex])};
    double y[2];
    // The low-pass sees every packet, including those dropped below; filtering only the kept ones
    // would let higher frequencies fold into the spectrum.
    m_cwFilter.step(x, y);
    if (++m_cwDecimCounter < cwDecimation())
        return false;
    m_cwDecimCounter = 0;
    return ProcessIQ(y, playAudio, firstLine, true);
}

// Number of packets per kept sample, by integer division: a period of 200 us gives 20.
int PWProcessor::cwDecimation() const
{
    // Below a period of 10 us the integer factor would be 0 and nothing would pass.
    return std::max(m_pwPrms.m_prp / 10, 1);
}

// Puts silence in place of lost packets so that the strip keeps its time scale. Returns the number
// of lines that fell due.
int PWProcessor::SkipPackets(int packets, int firstLine)
{
    if (packets <= 0)
        return 0;
    // Samples held for the next duplex gap are processed there: the lost
    // ones join them as silence, in their place.
    if (!m_cw && duplexRoad() && m_pwPrms.m_framesSkipped > 0) {
        // Obeys the same capacity limit as ProcessPWDuplexTriplex; lost packets beyond it are not
        // held.
        for (int k = 0; k < packets && m_duplexCount <= kRingLength - 2; ++k)
            m_bridge->hold(m_duplexCount++, 0.0, 0.0);
        return 0;
    }
    const int d = CalculateNumFFT();
    int lines = 0;
    for (int k = 0; k < packets; ++k) {
        // Lost packets go through the same decimation counter as real ones, so the sampling phase
        // survives the loss.
        if (m_cw) {
            if (++m_cwDecimCounter < cwDecimation())
                continue;
            m_cwDecimCounter = 0;
        }
        // Later lines' windows reach back into the gap and find nothing there.
        m_ringI[std::size_t(m_ringPos)] = 0.0;
        // The zeros bypass filters and gain, so the filter states stay as they were before the
        // loss.
        m_ringQ[std::size_t(m_ringPos)] = 0.0;
        // Silence counts as ring content, so the lines after the gap are not blanked as they are
        // at the start.
        m_filled = std::min(m_filled + 1, kRingLength);
        // With d = 10, a counter at 4 and 25 lost packets, lines fall due at packets 6 and 16 and
        // the counter ends at 9.
        if (++m_lineCounter >= d) {
            m_lineCounter = 0;
            blankLine(firstLine);
            ++lines;
        }
        advanceRing();
    }
    return lines;
}

void PWProcessor::blankLine(int firstLine)
{
    const int c = m_holder.GetCurrentLine();
    unsigned char* lines = m_holder.GetBlock(kLineBlock);
    if (c >= firstLine && c >= 0 && c < m_width && lines && !m_line.empty()) {
        std::memset(lines + std::size_t(c) * m_line.size(), 0, m_line.size());
        // Line and traces are written at the holder's current line, so both must be done before it
        // moves on.
        SetTrace(0, 0, 0, 0);
        AveragePeaks();
    }
    // Moves on even if the column was outside the writable range, so that time on the strip does
    // not stall.
    m_holder.IncCurrentLine();
}

int PWProcessor::CalculateNumFFT() const
{
    return kvz::spectral::LinePeriod(m_spectrum.m_lrp, m_pwPrms.m_prp);
}

int PWProcessor::fftLength(int d) const
{
    return kvz::spectral::WindowLength(m_pwPrms.m_fftSize, d);
}

// Takes one I/Q pair through filter, gain, ring, sound and, when due, a spectrum line. Returns
// true when a line was completed or the sample was for sound only.
bool PWProcessor::ProcessIQ(const double* in, bool playAudio, int firstLine, bool applyFilter)
{
    const int d = CalculateNumFFT();
    double x[2] = {in[0], in[1]};
    // The wall filter is skipped only on the duplex path and only if the caller says so; a signal
    // already cleaned by the projection would otherwise be filtered twice.
    const bool prefiltered = duplexRoad() && m_pwPrms.m_framesSkipped > 0 && !m_cw && !applyFilter;
    if (!prefiltered)
        m_wallFilter.step(in, x);
    x[0] *= m_linearGain;
    x[1] *= m_linearGain;
    m_ringI[std::size_t(m_ringPos)] = x[0];
    m_ringQ[std::size_t(m_ringPos)] = x[1];
    m_filled = std::min(m_filled + 1, kRingLength);

    if (playAudio) {
        audioChain(x);
        // The flag lasts for one sample: it reaches the sound and the ring but does not count
        // toward the line period.
        if (m_processAudioOnly) {
            advanceRing();
            m_processAudioOnly = false;
            return true;
        }
    }

    bool completed = false;
    // A line period below one sample (no period set) makes every sample a line.
    if (++m_lineCounter >= d) {
        m_lineCounter = 0;
        completed = true;
        // A line whose window reaches back before the first sample would
        // see the flow start within it, its edge lighting every bin: such a
        // line is left blank, as the strip is before it starts.
        const int n = fftLength(d);
        // The blank line still counts as completed and takes up a column.
        if (m_filled < n) {
            blankLine(firstLine);
            advanceRing();
            return true;
        }
        FFT(n, m_ringI.data(), m_ringQ.data(), m_line.data());
        AdjustFFT(m_line.data());
        const int c = m_holder.GetCurrentLine();
        unsigned char* lines = m_holder.GetBlock(kLineBlock);
        if (c >= firstLine && c >= 0 && c < m_width && lines && !m_line.empty()) {
            std::memcpy(lines + std::size_t(c) * m_line.size(), m_line.data(), m_line.size());
            // Works on the rotated and mapped line, so the centre passed in is the displayed
            // zero-velocity bin, not bin 0.
            DetectPeaks(m_line.data(), m_pwPrms.m_fftSize / 2 + baseline(), 9, 5, 20);
        }
        m_holder.IncCurrentLine();
    }
    advanceRing();
    return completed;
}

void PWProcessor::FFT(int n, const double* ringI, const double* ringQ, unsigned char* out)
{
    const int N = m_pwPrms.m_fftSize;
    if (N < 1 || !m_fftReady || !out)
        return;
    // A window length outside 1 to N falls back to the full FFT size. Shorter windows are padded
    // with zeros, because the input has just been cleared.
    if (n < 1 || n > N)
        n = N;
    std::memset(out, 0, std::size_t(N));
    m_fft->clearFFTInputOutput(N);
    // The window is recomputed only when its length changes.
    if (n != m_windowLength) {
        std::fill(m_window.begin(), m_window.end(), 0.0);
        CalcWindow(m_window.data(), n, 0);
        m_windowLength = n;
    }
    // Starts at the newest sample and walks back in time, wrapping at the start of the ring, so
    // the sample must be stored but the ring not yet advanced.
    int at = m_ringPos;
    for (int k = 0; k < n; ++k) {
        m_fft->setFFTInputR(k, ringQ[at] * m_window[std::size_t(k)]);
        m_fft->setFFTInputI(k, ringI[at] * m_window[std::size_t(k)]);
        at = at == 0 ? kRingLength - 1 : at - 1;
    }
    m_fft->perform(N);
    // Reject and dynamic range are in tenths of a dB. With 200 and 510 the scale is 255 / 51 = 5,
    // and a magnitude of 999 gives (60 - 20) * 5 = 200. Adding 1 keeps the logarithm of silence at
    // 0.
    const double reject = m_map.m_reject / 10.0;
    const double scale = 255.0 / (m_map.m_dynamicRange / 10.0);
    for (int j = 0; j < N; ++j) {
        const double re = m_fft->getFFTOutputR(j), im = m_fft->getFFTOutputI(j);
        const double v = (20.0 * std::log10(std::sqrt(re * re + im * im) + 1.0) - reject) * scale;
        // Written as a negated comparison so that a NaN also becomes 0 instead of reaching the
        // cast.
        out[j] = !(v > 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<unsigned char>(v);
    }
    GaussianFilter1D(out, N, m_pwPrms.m_pwSmoothing / 10.0);
}

// Mirrors the line if asked, then rotates it so that bin 0 lands on the displayed baseline. The
// mirror comes first, so inverting the flow does not move the baseline.
void PWProcessor::rotateAndInvert(unsigned char* line)
{
    const int N = m_pwPrms.m_fftSize;
    if (m_spectrum.m_invert)
        for (int i = 0; i < N / 2; ++i)
            std::swap(line[i], line[N - 1 - i]);
    const int s = N / 2 + baseline();
    // With 256 bins and a baseline of 20 the shift is 148: bin 0 moves to 148 and bin 200 wraps to
    // 92. The scratch line keeps bins from being overwritten before they are read.
    if (s != 0) {
        for (int i = 0; i < N; ++i)
            m_scratch[std::size_t(i + s >= N ? i + s - N : i + s)] = line[i];
        std::memcpy(line, m_scratch.data(), std::size_t(N));
    }
}

void PWProcessor::AdjustFFT(unsigned char* line)
{
    if (m_pwPrms.m_fftSize < 1)
        return;
    rotateAndInvert(line);
    m_grayMap.Apply(line, m_pwPrms.m_fftSize);
}

void PWProcessor::AdjustFFT_MG()
{
    const int N = m_pwPrms.m_fftSize;
    // The same shift as in rotateAndInvert, so it is where bin 0 ends up.
    const int s = N / 2 + baseline();
    for (int g = 0; g < m_mgGateCount; ++g) {
        unsigned char* row = m_mgLines.data() + std::size_t(g) * std::size_t(N);
        rotateAndInvert(row);
        // Marks the zero-velocity bin.
        if (s != 0 && s < N)
            row[s] = 255;
        // The marker is already in the row, so it passes through the gray map as the highest input
        // level.
        m_grayMap.Apply(row, N);
    }
}

void PWProcessor::DetectPeaks(const unsigned char* line, int c, int medianWidth, int edgeStep, int minLevel)
{
    const int N = m_pwPrms.m_fftSize;
    if (N < 1)
        return;
    const kvz::spectral::TraceEdges e =
        kvz::spectral::DetectEdges(line, N, c, medianWidth, edgeStep, minLevel, m_peakWork);
    SetTrace(e.upper, e.lower, e.farther, e.mean);
    AveragePeaks();
}

// Stores one line's raw values at the current line. A trace block holds a single byte per line, so
// values must lie in 0 to 255.
void PWProcessor::SetTrace(int upper, int lower, int farther, int mean)
{
    const int c = m_holder.GetCurrentLine();
    if (c < 0 || c >= m_holder.GetLineCount())
        return;
    const int values[4] = {upper, lower, farther, mean};
    for (int k = 0; k < 4; ++k)
        if (unsigned char* block = m_holder.GetBlock(kRawTraceBlock + k))
            block[c] = static_cast<unsigned char>(values[k]);
}

// Raw and averaged traces have separate blocks, so averaging works from measured values and not
// from its own earlier results.
void PWProcessor::AveragePeaks()
{
    for (int k = 0; k < 4; ++k)
        m_holder.Average(kRawTraceBlock + k, kTraceBlock + k);
}

void PWProcessor::audioChain(const double* x)
{
    double in[2] = {x[0], x[1]};
    if (m_cw) {
        in[0] *= m_pwPrms.m_cwAudioDigitalGain / 100.0;
        in[1] *= m_pwPrms.m_cwAudioDigitalGain / 100.0;
    }
    double y[2];
    m_audioFilter.step(in, y);
    // The shift is a power of two: 3 multiplies by 8 and -2 divides by 4. The clamp bounds the
    // exponent.
    const double m = std::ldexp(1.0, std::clamp(m_pwPrms.m_audioShift, -64, 64));
    // The two sound channels are the difference and the sum of the filtered pair: (300, 100) with
    // shift 0 gives 200 and 400. Loud sums saturate at the 16-bit limits.
    int a = pwClamp16((y[0] - y[1]) * m);
    int b = pwClamp16((y[1] + y[0]) * m);
    AudioSmoothFilter(a, b);
    sendAudio(a, b);
}

void PWProcessor::AudioSmoothFilter(int& a, int& b)
{
    m_audioSmoother.apply(a, b);
}

void PWProcessor::sendAudio(int a, int b)
{
    const int bits = m_pwPrms.m_audioMaskBits;
    // Both channels go out as one interleaved frame of two 16-bit samples, masked after smoothing
    // so that smoothing cannot bring the masked bits back.
    const std::int16_t frame[2] = {AudioSmoother::mask(a, bits), AudioSmoother::mask(b, bits)};
    if (m_soundDriver)
        m_soundDriver->writeAudio(reinterpret_cast<const char*>(frame), int(sizeof frame));
}

void PWProcessor::ProcessPWMono_MG(const unsigned char* packet, int firstLine)
{
    // Needs at least two sub-gates, so a gate shorter than 32 samples produces no multi-gate
    // image.
    if (m_pwMode != PW_MULTI_GATE || m_mgGateCount <= 1)
        return;
    IQ_Generate_MG(reinterpret_cast<const short*>(packet), m_demodI.data(), m_demodQ.data(), m_mgI.data(),
                   m_mgQ.data(), short(std::min(m_pwPrms.m_gateSamples, 32767)), m_mgGateCount, m_mgGateLength);
    ProcessIQ_MG(m_mgI.data(), m_mgQ.data(), firstLine);
}

void PWProcessor::ProcessIQ_MG(const double* I, const double* Q, int /*firstLine*/)
{
    const int order = m_wallFilter.order;
    const bool filter = m_wallFilter.designed && order >= 1;
    bool first = m_wallFilter.first;
    for (int g = 0; g < m_mgGateCount; ++g) {
        const double x[2] = {I[g], Q[g]};
        double y[2] = {x[0], x[1]};
        if (filter) {
            // The first-sample flag is shared: every gate starts from its own sample.
            bool gateFirst = first;
            // Start of this sub-gate's states: with order 8, sub-gate 2 begins at 18.
            const std::size_t at = std::size_t(order + 1) * std::size_t(g);
            IIR_PerformPW(x, y, m_wallFilter.a.data(), m_wallFilter.b.data(), order + 1, &m_mgStateI[at],
                          &m_mgStateQ[at], gateFirst);
        }
        // Writes at the shared ring position without advancing it, which is left to the
        // single-gate path.
        const std::size_t slot = std::size_t(g) * kRingLength + std::size_t(m_ringPos);
        m_mgRingI[slot] = y[0] * m_linearGain;
        m_mgRingQ[slot] = y[1] * m_linearGain;
    }
    if (filter)
        m_wallFilter.first = false;

    const int d = CalculateNumFFT();
    if (++m_mgLineCounter < d)
        return;
    m_mgLineCounter = 0;
    const int n = fftLength(d);
    const std::size_t N = std::size_t(std::max(m_pwPrms.m_fftSize, 0));
    for (int g = 0; g < m_mgGateCount; ++g)
        FFT(n, &m_mgRingI[std::size_t(g) * kRingLength], &m_mgRingQ[std::size_t(g) * kRingLength],
            m_mgLines.data() + std::size_t(g) * N);
    // Runs before AdjustFFT_MG draws the zero-velocity marker, because a median over neighbouring
    // bins would wear away a line one bin wide.
    MedianFilter2D(m_mgLines.data(), m_mgGateCount, int(N), 3);
    AdjustFFT_MG();
    MultiGateHandler::UpdateImage(m_mgLines.data(), int(N), m_mgGateCount);
}

int PWProcessor::ProcessPWDuplexTriplex(const unsigned char* packet, bool gapFollows, bool playAudio,
                                        int firstLine)
{
    double x[2] = {0.0, 0.0};
    IQ_Generate(reinterpret_cast<const short*>(packet), m_demodI.data(), m_demodQ.data(), &x[0], &x[1],
                int(m_demodI.size()));
    // A gap ends the run: the samples held so far are filtered, extended across the gap and
    // released together.
    if (gapFollows && m_duplexCount > 0)
        return fillGap(playAudio, firstLine);
    if (m_duplexCount <= kRingLength - 2) {
        m_bridge->hold(m_duplexCount, x[0], x[1]);
        ++m_duplexCount;
        return 0;
    }
    int lines = 0;
    // The buffer filled up without a gap, so there is nothing to bridge. The held samples go
    // through the running wall filter like ordinary ones, and holding starts again from empty.
    for (int i = 0; i < m_duplexCount; ++i) {
        const double held[2] = {m_bridge->heldI()[std::size_t(i)], m_bridge->heldQ()[std::size_t(i)]};
        lines += ProcessIQ(held, playAudio, firstLine, true) ? 1 : 0;
    }
    m_duplexCount = 0;
    return lines;
}

// Releases a held run together with the signal made up for its gap. The steps depend on one
// another: clutter is projected out first, the missing part is generated from the result, both are
// blended, and only then do the new tails replace the ones the blend needed.
int PWProcessor::fillGap(bool playAudio, int firstLine)
{
    const int n = m_duplexCount;
    if (m_matrixFilter)
        ProjectInitAndFilterData(n, m_numProjectInitSample);
    GenerateMissingData(n);
    BlendWithGap(n);
    m_bridge->takeNewTails();
    // The signal handed on is not a continuation of what the wall filter saw last, so it has to
    // start afresh.
    m_wallFilter.first = true;
    // Without the projection filter nothing has removed the clutter yet:
    // the running wall filter does.
    const bool applyFilter = !m_matrixFilter;
    int lines = 0;
    for (std::size_t i = 0; i < m_bridge->blendedI().size(); ++i) {
        const double o[2] = {m_bridge->blendedI()[i], m_bridge->blendedQ()[i]};
        lines += ProcessIQ(o, playAudio, firstLine, applyFilter) ? 1 : 0;
    }
    m_duplexCount = 0;
    m_gapFilled = true;
    return lines;
}

void PWProcessor::ProjectInitAndFilterData(int n, int p)
{
    if (m_matrixFilter)
        m_bridge->projectInit(*m_matrixFilter, n, p, GetWallFilterOrder(m_pwMode, m_cw));
}

void PWProcessor::GenerateMissingData(int n)
{
    m_bridge->generateMissing(m_gapFilter, n, m_pwPrms.triplexGapBlendLengh, m_pwPrms.m_framesSkipped,
                              m_pwPrms.m_gapTransientLength);
}

void PWProcessor::BlendWithGap(int n)
{
    m_bridge->blend(n);
}

int PWProcessor::ProcessBlendSignal(bool playAudio, int firstLine)
{
    const std::vector<double>& tailI = m_bridge->prevTailI();
    const std::vector<double>& tailQ = m_bridge->prevTailQ();
    std::vector<double>& heldI = m_bridge->heldI();
    std::vector<double>& heldQ = m_bridge->heldQ();
    // Limited by the requested length, the stored tail and the held samples. If any is 0 the loop
    // does not run, so the division by B cannot meet a zero.
    const int B = std::min({std::max(m_pwPrms.triplexGapBlendLengh, 0), int(tailI.size()), m_duplexCount});
    int lines = 0;
    for (int i = 0; i < B; ++i) {
        // The old tail fades out while the held signal fades in. For B = 4 the tail weights are
        // 0.9, 0.75, 0.5 and 0.25, the first limited from 1; at 0.5 a tail of 100 and a held 20
        // give 60.
        const double c = std::clamp(double(B - i) / B, 0.1, 0.9);
        const std::size_t k = std::size_t(i);
        heldI[k] = tailI[k] * c + heldI[k] * (1.0 - c);
        heldQ[k] = tailQ[k] * c + heldQ[k] * (1.0 - c);
        const double x[2] = {heldI[k], heldQ[k]};
        lines += ProcessIQ(x, playAudio, firstLine, false) ? 1 : 0;
    }
    return lines;
}

// Redraws the columns from startLine up to but not including endLine, both limited to 0 and the
// width, so only new lines need converting.
void PWProcessor::ScanConvertFFT(int startLine, int endLine)
{
    const int width = m_width;
    const auto clampLine = [width](int v) { return std::min(v, width) <= 0 ? 0 : std::min(v, width); };
    const int start = clampLine(startLine);
    const int end = clampLine(endLine);
    unsigned char* image = m_holder.GetBlock(kImageBlock);
    const unsigned char* lines = m_holder.GetBlock(kLineBlock);
    if (!image)
        return;
    m_image = image;
    if (!lines)
        return;
    const int S = m_sc.m_numSamples;
    const std::size_t N = std::size_t(std::max(m_pwPrms.m_fftSize, 0));
    // The table is rebuilt by CalcAll; rows beyond it, or bins beyond the
    // line, stay black.
    const int rows = std::min(m_height, int(m_rowBin.size()));
    for (int i = 0; i < rows; ++i) {
        const int k = m_rowBin[std::size_t(i)];
        const int wl = m_rowWeights[std::size_t(i)][0];
        const int wu = m_rowWeights[std::size_t(i)][1];
        unsigned char* row = image + std::size_t(i) * std::size_t(width);
        for (int j = start; j < end; ++j) {
            // Lines are stored one after another but drawn as columns, so the line changes with j
            // while the bin stays fixed for the row.
            const unsigned char* L = lines + std::size_t(j) * N;
            int v = 0;
            // Bin 0 is drawn black. Other rows mix two bins with weights in 1/256: 100 * 192 + 200
            // * 64 shifted by 8 gives 125. The last bin has no upper neighbour and counts with its
            // lower weight alone.
            if (k == 0 || std::size_t(k) >= N)
                v = 0;
            else if (k < S - 1 && std::size_t(k) + 1 < N)
                v = (L[k] * wl + L[k + 1] * wu) >> 8;
            else
                v = (L[k] * wl) >> 8;
            row[j] = static_cast<unsigned char>(v);
        }
    }
}

// Forgets the signal but keeps parameters, filter designs and the lines already drawn.
void PWProcessor::ResetDoppler()
{
    m_ringPos = 0;
    // With nothing counted as filled, lines stay blank until a whole window of new samples has
    // arrived.
    m_filled = 0;
    m_lineCounter = m_mgLineCounter = 0;
    m_cwDecimCounter = 0;
    m_duplexCount = 0;
    m_mgGateLength = kSubGateLength;
    std::fill(m_ringI.begin(), m_ringI.end(), 0.0);
    std::fill(m_ringQ.begin(), m_ringQ.end(), 0.0);
    std::fill(m_mgRingI.begin(), m_mgRingI.end(), 0.0);
    std::fill(m_mgRingQ.begin(), m_mgRingQ.end(), 0.0);
    m_wallFilter.clear();
    m_cwFilter.clear();
    std::fill(m_mgStateI.begin(), m_mgStateI.end(), 0.0);
    std::fill(m_mgStateQ.begin(), m_mgStateQ.end(), 0.0);
    m_gapFilled = false;
}

void PWProcessor::ShiftSpectrumData(int n)
{
    // A shift by the full width or more is ignored, not treated as a clear.
    if (n != 0 && std::abs(n) < m_width)
        m_holder.ShiftData(n);
}

unsigned char* PWProcessor::GetTraceData(int k) const
{
    // Hands out the averaged trace, not the raw one; an index out of range gives null.
    return k >= TRACE_UPPER && k < TRACE_COUNT ? m_holder.GetBlock(kTraceBlock + k) : nullptr;
}

std::array<unsigned char*, 4> PWProcessor::getTraceData() const
{
    return {GetTraceData(TRACE_UPPER), GetTraceData(TRACE_LOWER), GetTraceData(TRACE_FARTHER), GetTraceData(TRACE_MEAN)};
}

void PWProcessor::resetTrace()
{
    // Puts raw and averaged traces on the zero-velocity bin, so later averages start from the
    // baseline: 148 for 256 bins and a baseline of 20.
    const int value = m_pwPrms.m_fftSize / 2 + baseline();
    for (int id = kTraceBlock; id < kRawTraceBlock + 4; ++id)
        m_holder.ResetBlock(id, value);
}

void PWProcessor::copyTraceData(const PWProcessor& other)
{
    // Copies only the averaged rows; this object's raw traces stay as they are.
    for (int k = 0; k < 4; ++k)
        m_holder.CopyBlock(other.m_holder, kTraceBlock + k);
}

unsigned char PWProcessor::Median(const unsigned char* v)
{
    // Sorts a copy, so the caller's five values keep their order; 5, 1, 4, 2, 3 gives 3.
    unsigned char x[5] = {v[0], v[1], v[2], v[3], v[4]};
    // A five-element sorting network; the median ends in the middle.
    static constexpr int pairs[9][2] = {{0, 1}, {3, 4}, {2, 4}, {2, 3}, {0, 3}, {0, 2}, {1, 4}, {1, 3}, {1, 2}};
    for (const auto& p : pairs)
        if (x[p[0]] > x[p[1]])
            std::swap(x[p[0]], x[p[1]]);
    return x[2];
}
