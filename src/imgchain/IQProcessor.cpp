/*
 * Turns frames of RF lines into 8-bit grey lines. Calculate has to succeed first: it builds the
 * filter taps, the oscillator and gain tables and the working frames from the parameters.
 * Process16Bits then picks a path by parameter set, accumulate and interpolation. On each path a
 * line is mixed with sine and cosine tables, filtered and decimated into envelopes, multiplied by
 * its gains and mapped to grey through a log-compression table. Main-set lines carry extra samples
 * at the focus boundaries, which BlendFocus merges and removes before the grey step. The working
 * frames are members, so only one frame can be in progress at a time.
 */
#include "imgchain/IQProcessor.h"

#include "imgchain/HelperThread.h"

#include "platform/CheckedByHand.h"

#include "sysutil/sysutil.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr double kRfClock = 40e6;
// Chunks of a frame large enough to share with the helper thread.
constexpr int kChunks = 8;
// Highest index of the log-compression tables.
constexpr int kLogTableTop = 32766;

// Each gained sample's grey from the log-compression table. Under the
// thread checker the loop tells it the row it reads and writes at once.
KVZ_CHECKED_BY_HAND void greysOf(const int* gained, int count, const std::uint8_t* table, std::uint8_t* out)
{
#if defined(__SANITIZE_THREAD__)
    if (count > 0) {
        __tsan_read_range(gained, sizeof(int) * static_cast<unsigned long>(count));
        __tsan_read_range(table, kLogTableTop + 1);
        __tsan_write_range(out, static_cast<unsigned long>(count));
    }
#endif
    // The clamp keeps the index inside the table: -5 reads entry 0 and 40000 reads entry 32766.
    for (int m = 0; m < count; ++m) {
        const int g = gained[m];
        out[m] = table[g < 0 ? 0 : g > kLogTableTop ? kLogTableTop : g];
    }
}

template <typename T>
T* as(const MemoryBlock& block)
{
    return reinterpret_cast<T*>(block.Ptr());
}

// Allocates count values of T, zero-filled; false when that many bytes do
// not fit a block or the heap refuses.
template <typename T>
bool allocate(MemoryBlock& block, std::size_t count)
{
    // Dividing the product again reveals a multiplication that wrapped. The cap is 2147483647
    // bytes, so 2^30 values of 16 bits are refused. A count of 0 is refused too.
    const std::size_t bytes = count * sizeof(T);
    if (count == 0 || bytes / sizeof(T) != count || bytes > std::numeric_limits<unsigned>::max() / 2) {
        block.Free();
        return false;
    }
    return block.Alloc(unsigned(bytes), 0) != nullptr;
}

// As allocate, for a frame of maxLines lines: a frame already as large
// keeps its memory, its first count values zero-filled. A layout laid out
// anew (another depth) thus clears the frames rather than moving tens of
// megabytes to fresh pages each time.
template <typename T>
bool allocateFrame(MemoryBlock& block, std::size_t count)
{
    const std::size_t bytes = count * sizeof(T);
    // The wrap check has to come before the size comparison, or a wrapped byte count could pass
    // for a small frame that already fits.
    if (count == 0 || bytes / sizeof(T) != count || block.GetSize() < bytes || !block.Ptr())
        return allocate<T>(block, count);
    std::memset(block.Ptr(), 0, bytes);
    return true;
}

// Q15 taps (scale 32768, truncated) in groups of four, each group stored
// twice, as the decimate-by-4 kernels read them; an incomplete last group
// stays 0.
bool interleave(MemoryBlock& table, const std::vector<float>& taps)
{
    // The 8 spare values keep the count above 0, so an empty tap set (an x window factor of 0)
    // still gets the block that buffersReady insists on. Taps 0 to 3 fill entries 0 to 3 and again
    // 4 to 7; taps 4 to 7 start at entry 8.
    if (!allocate<std::int16_t>(table, 2 * taps.size() + 8))
        return false;
    auto* out = as<std::int16_t>(table);
    for (std::size_t g = 0; g + 4 <= taps.size(); g += 4)
        for (std::size_t t = 0; t < 4; ++t)
            out[2 * g + t] = out[2 * g + 4 + t] = std::int16_t(taps[g + t] * 32768.0f);
    return true;
}

std::vector<float> floatTaps(double cutoff, int count)
{
    const std::vector<double> taps = IQProcessor::generateCoeffs(cutoff, count);
    return {taps.begin(), taps.end()};
}

float decibelGain(double level, double range, double minimum)
{
    // The level is a percentage of a range in decibels. Subtracting 1 makes level 0 a gain of 0:
    // with a range of 40, level 50 gives (10 - 1) * minimum and level 100 gives 99 * minimum.
    return float((std::pow(10.0, level / 100.0 * range / 20.0) - 1.0) * minimum);
}

} // namespace

namespace kvz::rfiq {

void CalCosSinTables(MemoryBlock& cosTable, MemoryBlock& sinTable, int numRfSamples,
                     const std::vector<int>& boundaries, int overlap, int sweepLength, double startFreq,
                     double endFreq, double samplingRate)
{
    // The table covers an RF line including its overlap samples: 2048 samples and 2 boundaries
    // with an overlap of 32 make 2112 entries.
    const int size = numRfSamples + std::max(overlap, 0) * int(boundaries.size());
    // Room for the 16-bit kernels' last group of eight.
    if (numRfSamples < 1 || samplingRate <= 0.0 || !allocate<std::int16_t>(cosTable, std::size_t(size) + 16) ||
        !allocate<std::int16_t>(sinTable, std::size_t(size) + 16)) {
        cosTable.Free();
        sinTable.Free();
        return;
    }
    auto* cosOut = as<std::int16_t>(cosTable);
    auto* sinOut = as<std::int16_t>(sinTable);
    double phase = 0.0;
    int k = 0;
    auto write = [&](double step) {
        // The phase is accumulated instead of computed from the index, so the wave stays
        // continuous while the frequency sweeps and through the overlaps. At 5 MHz and a 40 MHz
        // sampling rate a step is pi / 4. Entry 0 already holds one step.
        phase += step;
        sinOut[k] = std::int16_t(std::sin(phase) * 32767.0);
        cosOut[k] = std::int16_t(std::cos(phase) * 32767.0);
        ++k;
    };
    std::size_t j = 0;
    for (int i = 0; i < numRfSamples && k < size; ++i) {
        // The frequency moves linearly over the first sweepLength samples and then stays at
        // endFreq. A length of 0 or below never reaches the division.
        const double f = i < sweepLength ? startFreq + (endFreq - startFreq) * i / sweepLength : endFreq;
        const double step = 2.0 * std::numbers::pi * f / samplingRate;
        write(step);
        // Only the next boundary is compared, so the list has to ascend strictly; one that i has
        // already passed would block those after it. The boundary sample itself is written first,
        // then the overlap goes on with the same step.
        if (j < boundaries.size() && i == boundaries[j]) {
            for (int o = 0; o < overlap && k < size; ++o)
                write(step);
            ++j;
        }
    }
}

} // namespace kvz::rfiq

IQProcessor::IQProcessor() = default;
IQProcessor::~IQProcessor() = default;

void IQProcessor::SetRfIqParams(const prmsRFIQ& params)
{
    // The comparison has to precede the assignment, or a change would go unnoticed and the old
    // tables would stay. The two log-compression parts get their parameters whether or not
    // anything differs.
    if (!(params == m_params))
        m_recalc = true;
    m_params = params;
    m_logComp.SetLogCompParams(params.m_logComp);
    m_xLogComp.SetLogCompParams(params.m_xLogComp);
}

void IQProcessor::GetRfIqParams(prmsRFIQ& params) const
{
    params = m_params;
    // These two parts are read back from the objects that work with them, replacing what the copy
    // of m_params brought along.
    m_logComp.GetLogCompParams(params.m_logComp);
    m_xLogComp.GetLogCompParams(params.m_xLogComp);
}

void IQProcessor::ForceAllCalcs()
{
    m_logComp.ForceAllCalcs();
    m_xLogComp.ForceAllCalcs();
    m_recalc = true;
}

void IQProcessor::Calculate()
{
    m_logComp.Calculate();
    m_xLogComp.Calculate();
    // The flag is cleared even when CalcRfIq fails, so a failed set-up is not retried on each
    // call. m_calculated is then false and frames are refused until changed parameters or
    // ForceAllCalcs, followed by another Calculate, succeed.
    if (m_recalc)
        m_calculated = CalcRfIq();
    m_recalc = false;
}

unsigned IQProcessor::RFLineSineSamples() const
{
    // Summed in 64 bits because the factors come straight from the parameters. A length that is
    // not positive or does not fit an int becomes 0, which CalcRfIq treats as a failure.
    const long long overlap = static_cast<long long>(decimation()) * m_params.m_focusBlendLength;
    const long long length = m_params.m_numRfSamples + overlap * static_cast<long long>(m_params.m_focusBoundaries.size());
    return length > 0 && length < std::numeric_limits<int>::max() ? unsigned(length) : 0;
}

int IQProcessor::decimation() const
{
    // Whole-number division: 2048 RF samples for 512 outputs give 4. The result is 0 without
    // outputs or with fewer RF samples than outputs, and both CalcRfIq and Process16Bits refuse
    // that.
    return m_params.m_numSamples > 0 ? m_params.m_numRfSamples / m_params.m_numSamples : 0;
}

int IQProcessor::envelopeCount() const
{
    const int d = decimation();
    if (d <= 0)
        return 0;
    // With 2048 RF samples at a decimation of 4, 2 boundaries, a blend length of 8 and 3 taps per
    // sample, this is 512 + 16 - 3 + 1 = 526.
    return m_params.m_numRfSamples / d + int(m_params.m_focusBoundaries.size()) * m_params.m_focusBlendLength -
           m_params.m_iqTapsPerSample + 1;
}

int IQProcessor::envelopeStride() const
{
    // Rounds up to a multiple of 8: 526 becomes 528, and 528 stays 528.
    return (envelopeCount() - 1 + 8) & ~7;
}

int IQProcessor::OutputDelay() const
{
    const int d = decimation();
    // Half the filter length, counted in output samples: 32 taps give 15 RF samples, which are 3
    // outputs at a decimation of 4 and 1 at 8. CalcRfIq sets m_tapCount, so the value follows new
    // parameters only after Calculate.
    return d > 0 ? ((m_tapCount - 1) / 2) / d : 0;
}

int IQProcessor::XOutputDelay() const
{
    const int d = decimation();
    return d > 0 ? std::max((m_xTapCount - 1) / 2, 0) / d : 0;
}

int IQProcessor::InterpolatedLines(int numLines) const
{
    return (m_params.m_rfInterpolation == 1 ? 2 : 4) * numLines;
}

std::size_t IQProcessor::OutputBytes(int numLines) const
{
    const std::size_t N = std::size_t(std::max(m_params.m_numSamples, 0));
    if (m_params.m_rfInterpolation >= 1)
        return std::size_t(InterpolatedLines(numLines)) * N;
    // Without interpolation each line is written OutputDelay bytes late, so the last one ends that
    // far beyond numLines * N. The interpolating path keeps this spill in its byte frame and needs
    // no extra room.
    return std::size_t(numLines) * N + std::size_t(OutputDelay());
}

std::vector<double> IQProcessor::generateCoeffs(double cutoff, int taps)
{
    if (taps < 1)
        return {};
    std::vector<double> h(std::size_t(taps), 0.0);
    double sum = 0.0;
    for (int i = 0; i < taps; ++i) {
        // Division by -2 truncates toward zero, so k runs from -2 to 2 for 5 taps and from -2 to 1
        // for 4. The window for 4 taps is 0, 0.5, 1, 0.5, with its peak at k = 0.
        const int k = i + taps / -2;
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / taps);
        h[std::size_t(i)] = MATH_sinc(k * cutoff) * window;
        sum += h[std::size_t(i)];
    }
    // Dividing by the sum gives the filter a gain of 1 at zero frequency. A single tap has window
    // 0 and hence a sum of 0; it stays 0 instead of becoming NaN.
    if (sum != 0.0)
        for (double& t : h)
            t /= sum;
    return h;
}

bool IQProcessor::CalcRfIq()
{
    const int d = decimation();
    const std::size_t L = RFLineSineSamples();
    const int N = m_params.m_numSamples;
    const int blend = int(m_params.m_focusBoundaries.size()) * m_params.m_focusBlendLength;
    if (d <= 0 || L == 0 || N + blend < 1 || envelopeCount() < 1 || m_params.m_iqFilterTapSize < 1)
        return false;
    const std::size_t C = L + 16;
    const std::size_t D = std::size_t(N + blend) + 128;

    m_tapCount = m_params.m_iqFilterTapSize;
    m_xTapCount = std::max(m_params.m_xWindowFactor * d, 0);
    const double cutoff = m_params.m_cutoffFrequency / 100.0;
    m_taps = floatTaps(cutoff, m_tapCount);
    m_xTaps = floatTaps(cutoff, m_xTapCount);

    bool ok = allocate<std::int16_t>(m_tapsQ15, m_taps.size() + 8) && interleave(m_tapsInterleaved, m_taps) &&
              interleave(m_xTapsInterleaved, m_xTaps);
    // The block may be missing after a failed allocation, so it is filled only when all three tap
    // tables exist.
    if (ok)
        for (std::size_t i = 0; i < m_taps.size(); ++i)
            as<std::int16_t>(m_tapsQ15)[i] = std::int16_t(m_taps[i] * 32768.0f);
    // The allocation stands to the left of && so that it runs even after an earlier failure; the
    // other way round, later frames would be left as the previous set-up had them.
    for (MemoryBlock* frame : {&m_mixI, &m_mixQ, &m_rfCopy, &m_rfSecond, &m_rfInterp})
        ok = allocateFrame<std::int16_t>(*frame, C * maxLines) && ok;
    ok = allocate<float>(m_mixIf, C) && allocate<float>(m_mixQf, C) && ok;
    ok = allocateFrame<float>(m_envelope, D * maxLines) &&
         allocateFrame<std::uint8_t>(m_byteFrame, D * maxLines) && ok;
    // Two lines: one for each thread sharing a frame.
    ok = allocate<int>(m_gained, 2 * D) && ok;

    CalcGainTable();

    std::vector<int> boundaries = m_params.m_focusBoundaries;
    // Boundaries are given in output samples, but the oscillator tables are indexed by RF sample:
    // boundary 100 at a decimation of 4 becomes 400.
    for (int& b : boundaries)
        b *= d;
    // Each decimation step halves the rate, so 1 gives 20 MHz. The clamp keeps the shift defined.
    const double fs = kRfClock / double(1 << std::clamp(m_params.m_rfDecimation, 0, 30));
    const int M = m_params.m_numRfSamples;
    kvz::rfiq::CalCosSinTables(m_cosTable, m_sinTable, M, boundaries, d * m_params.m_focusBlendLength,
                               m_params.m_bottomFreqDepth, m_params.m_topFrequency, m_params.m_bottomFrequency, fs);
    kvz::rfiq::CalCosSinTables(m_xCosTable, m_xSinTable, M, {}, 0, m_params.m_bottomFreqDepth, m_params.m_xTopFreq,
                               m_params.m_xBottomFreq, fs);
    return ok && m_cosTable.Ptr() && m_sinTable.Ptr() && m_xCosTable.Ptr() && m_xSinTable.Ptr();
}

void IQProcessor::CalcGainTable()
{
    const int S = m_params.m_numSamples - m_params.m_iqTapsPerSample + 1;
    const int T = m_params.m_focusBlendLength;
    const std::vector<std::int32_t>& boundaries = m_params.m_focusBoundaries;
    // Cleared before the early return, because buffersReady recognises an unusable set-up by its
    // empty gain table.
    m_gainTable.clear();
    m_xGainTable.clear();
    if (S < 1)
        return;
    const int G = S + int(boundaries.size()) * std::max(T, 0);
    std::vector<double> curve;
    m_params.m_userTgc.Interpolate(curve, -m_params.m_userTgcSensitivity, m_params.m_userTgcSensitivity, G);
    curve.resize(std::size_t(G), 0.0);

    const int gain = std::clamp(m_params.m_generalGain, -3000, 3000);
    // Maps the general gain from -3000 .. 3000 to 0 .. 100 before the offset is added: 0 gives 50
    // and 600 gives 60.
    const float base = std::clamp(float((gain + 3000) * 100) / 6000.0f + float(m_params.m_digitalGainOffset), 0.0f,
                                  100.0f);
    const double A = std::pow(10.0, m_params.m_tgcDigitalGainMin / 20.0);
    const double R = m_params.m_tgcDigitalGainRange;
    const float r0 = float(m_params.m_gainRampStart) / 100.0f;
    const int rampDepth = m_params.m_gainRampDepth;

    m_gainTable.reserve(std::size_t(G));
    std::size_t next = 0;
    for (int p = 0; p < S; ++p) {
        float g = float(curve[std::size_t(p)]) + base;
        if (std::size_t(p) < m_params.m_autoGainCurve.size())
            g += float(m_params.m_autoGainCurve[std::size_t(p)]);
        g = std::clamp(g, 0.0f, 100.0f);
        float value = decibelGain(g, R, A);
        // Since p is at least 0, rampDepth is above 0 whenever the division runs. With a start of
        // 20 percent and a depth of 100, p = 50 scales by 0.8 * 0.5 + 0.2 = 0.6.
        if (p < rampDepth)
            value *= (1.0f - r0) * float(p) / float(rampDepth) + r0;
        if (next < boundaries.size() && p == boundaries[next]) {
            // The hardware's overlap samples continue the ending zone: repeat
            // its last gains (a boundary at the top has none; use the first).
            const int size = int(m_gainTable.size());
            // size is fixed before the loop, so the copies come from gains that precede this
            // overlap. With T = 4 and a first boundary at 100, entries 100 to 103 repeat 96 to 99,
            // and the gain for p = 100 lands in entry 104.
            for (int t = 0; t < T; ++t)
                m_gainTable.push_back(size > 0 ? m_gainTable[std::size_t(std::max(size - T + t, 0))] : value);
            ++next;
        }
        m_gainTable.push_back(value);
    }
    // The x set has a single gain for all depths, without user curve, ramp or overlap entries; its
    // lines therefore skip BlendFocus.
    const float xGain = decibelGain(std::clamp(m_params.m_xDigitalGain, 0, 100), R, A);
    m_xGainTable.assign(std::size_t(S), xGain);
}

void IQProcessor::BlendFocus(int* line) const
{
    const int T = m_params.m_focusBlendLength;
    const std::vector<std::int32_t>& boundaries = m_params.m_focusBoundaries;
    const int B = int(boundaries.size());
    const int N = m_params.m_numSamples;
    if (T < 1 || B == 0 || !line)
        return;
    const int length = N + B * T;
    for (int i = 0; i < B; ++i) {
        const int b = boundaries[std::size_t(i)];
        if (b < 0 || T + b >= T * B + N)
            continue;
        // b is a position in the finished line, while the data still to be merged lies further
        // right by the o overlap samples of earlier boundaries. So s[o + j] belongs to the ending
        // zone and s[n + j] to the starting one.
        int* s = line + b;
        const int o = T * i;
        const int n = o + T;
        if (b + n + T > length)
            continue;
        // The weights add up to T - 1 and shift toward the new zone. For T = 4 the results are (2
        // old + new) / 3, (old + 2 new) / 3 and then twice the new zone alone. With T of 1 or 2
        // the loop does not run, so T - 1 = 0 never divides.
        for (int j = 0; j <= T - 3; ++j)
            s[j] = sysutil::RoundDivide((T - j - 2) * s[o + j] + (j + 1) * s[n + j], T - 1);
        if (T >= 2)
            s[T - 2] = s[n + T - 2];
        s[T - 1] = s[n + T - 1];
        // Closes the gap only up to the next boundary, since that boundary's two copies must stay
        // in place until their turn. With N = 100, T = 4 and boundaries 30 and 60, the first pass
        // moves 38..63 to 34..59 and the second 72..107 to 64..99. Source and target overlap,
        // hence memmove.
        const int end = i + 1 < B ? std::min(boundaries[std::size_t(i) + 1], N) : N;
        const int count = std::min(end - b - T, length - (b + n + T));
        if (count > 0)
            std::memmove(s + T, s + n + T, std::size_t(count) * sizeof(int));
    }
}

bool IQProcessor::buffersReady(bool xSet) const
{
    const LogCompression& log = xSet ? m_xLogComp : m_logComp;
    const MemoryBlock& sinTable = xSet ? m_xSinTable : m_sinTable;
    const MemoryBlock& cosTable = xSet ? m_xCosTable : m_cosTable;
    const std::vector<float>& gains = xSet ? m_xGainTable : m_gainTable;
    if (!m_calculated || !log.GetTable() || !sinTable.Ptr() || !cosTable.Ptr() || gains.empty())
        return false;
    // Either parameter set needs the whole list, including blocks that the chosen path does not
    // touch.
    for (const MemoryBlock* block : {&m_mixI, &m_mixQ, &m_mixIf, &m_mixQf, &m_envelope, &m_gained, &m_byteFrame,
                                     &m_rfCopy, &m_rfSecond, &m_rfInterp, &m_tapsQ15, &m_tapsInterleaved,
                                     &m_xTapsInterleaved})
        if (!block->Ptr())
            return false;
    return true;
}

bool IQProcessor::Process16Bits(const std::int16_t* rf, std::uint8_t* output, int numLines, int accumulate, bool xSet)
{
    if (!rf || !output || decimation() <= 0 || numLines < 0)
        return false;
    if (!buffersReady(xSet))
        return false;
    // Comes before the maxLines test because interpolation multiplies the line count and that path
    // tests its own figure. The x set is not interpolated, whatever the parameter says.
    if (m_params.m_rfInterpolation >= 1 && !xSet)
        return ProcessWithRFInterp(rf, output, numLines, accumulate);
    if (numLines > maxLines)
        return false;
    if (xSet)
        processXSet(rf, output, numLines, accumulate);
    else if (accumulate >= 2)
        processPulseInversion(rf, output, numLines);
    else if (m_params.m_bxiqFastProcessing == 1 || m_params.m_iqFastProcessing == 1)
        processMain(rf, output, numLines, accumulate);
    else
        processMainByLine(rf, output, numLines, accumulate);
    return true;
}

void IQProcessor::detectEnvelopes(const std::int16_t* inI, const std::int16_t* inQ, const std::int16_t* inP,
                                  float* out, int lines, int inStride, bool plain) const
{
    using Kernel = void (*)(const short*, const short*, float*, const short*, int, int, int, int, int, int);
    using KernelPI = void (*)(const short*, const short*, const short*, float*, const short*, int, int, int, int,
                              int, int);
    const int d = decimation();
    const int outCount = envelopeCount();
    const int outStride = envelopeStride();
    Kernel kernel = nullptr;
    KernelPI kernelPI = nullptr;
    const short* taps = as<short>(m_tapsInterleaved);
    // Each special kernel fits one pair of decimation and tap count; other pairs, and plain, use
    // the general routines with float taps. The decimate-by-8 kernels get the Q15 taps in simple
    // order and the others the interleaved table, so a kernel and its taps have to be changed
    // together.
    if (!plain && d == 8 && m_tapCount == 32) {
        kernel = CVectormath::EnvelopDetectGenSSED8F4;
        kernelPI = CVectormath::EnvelopDetectGenSSED8F4PI;
        taps = as<short>(m_tapsQ15);
    } else if (!plain && d == 4 && m_tapCount == 12) {
        kernel = CVectormath::EnvelopDetectGenSSE4;
        kernelPI = CVectormath::EnvelopDetectGenSSE4PI;
    } else if (!plain && d == 4 && m_tapCount == 16) {
        kernel = CVectormath::EnvelopDetectGenSSED4F4;
        kernelPI = CVectormath::EnvelopDetectGenSSED4F4PI;
    } else if (!plain && d == 4 && m_tapCount == 32) {
        kernel = CVectormath::EnvelopDetectGenSSED4F8;
        kernelPI = CVectormath::EnvelopDetectGenSSED4F8PI;
    }
    if (inP && kernelPI)
        kernelPI(inI, inQ, inP, out, taps, lines, inStride, outStride, outCount, m_tapCount, d);
    else if (inP)
        CVectormath::EnvelopDetectGenVecPI(inI, inQ, inP, out, m_taps.data(), lines, inStride, outStride, outCount,
                                        m_tapCount, d);
    else if (kernel)
        kernel(inI, inQ, out, taps, lines, inStride, outStride, outCount, m_tapCount, d);
    else
        CVectormath::EnvelopDetectGenVec(inI, inQ, out, m_taps.data(), lines, inStride, outStride, outCount,
                                         m_tapCount, d);
}

void IQProcessor::finishLine(const float* envelope, int count, const std::vector<float>& gains, std::uint8_t* out,
                             const std::uint8_t* table, bool blend, int scratch)
{
    const int N = m_params.m_numSamples;
    const int length = N + int(m_params.m_focusBoundaries.size()) * std::max(m_params.m_focusBlendLength, 0);
    // Trimmed to whichever runs out first. The remainder up to length is zeroed because BlendFocus
    // works on the whole extended line: with 526 envelopes and a length of 528, the last two
    // gained values are 0.
    count = std::min({count, int(gains.size()), length});
    // The block holds two lines, and scratch 1 starts at its middle, so the helper and the caller
    // do not overwrite each other's gained values.
    int* gained = as<int>(m_gained) + std::size_t(scratch) * (m_gained.GetSize() / sizeof(int) / 2);
    CVectormath::ApplyGain(envelope, gains.data(), gained, count);
    std::fill(gained + count, gained + length, 0);
    if (blend)
        BlendFocus(gained);
    // After blending, the overlaps are gone and the first N values are the finished line.
    greysOf(gained, N, table, out);
}

void IQProcessor::mixFrame(const std::int16_t* rf, int lines)
{
    CVectormath::DemodulateNew(rf, as<short>(m_mixQ), as<short>(m_mixI), as<short>(m_sinTable),
                               as<short>(m_cosTable), lines, int(RFLineSineSamples()));
}

void IQProcessor::finishFrame(std::uint8_t* output, int lines, int delay)
{
    const float* envelope = as<float>(m_envelope);
    const std::ptrdiff_t stride = envelopeStride();
    const std::ptrdiff_t N = m_params.m_numSamples;
    for (int line = 0; line < lines; ++line)
        finishLine(envelope + line * stride, envelopeCount(), m_gainTable, output + line * N + delay,
                   m_logComp.GetTable(), true);
}

void IQProcessor::processMain(const std::int16_t* rf, std::uint8_t* output, int lines, int)
{
    const int L = int(RFLineSineSamples());
    const std::ptrdiff_t stride = envelopeStride();
    const std::ptrdiff_t N = m_params.m_numSamples;
    // Every step works line by line, so chunks of lines are independent (each
    // thread with its own line of gains).
    const int chunks = lines >= HelperThread::kLeastLines ? kChunks : 1;
    shareWork(m_helper, chunks, [&](int chunk, int worker) {
        const int first = int(std::int64_t(lines) * chunk / chunks);
        const int count = int(std::int64_t(lines) * (chunk + 1) / chunks) - first;
        const std::ptrdiff_t rfOffset = std::ptrdiff_t(first) * L;
        short* mixI = as<short>(m_mixI) + rfOffset;
        short* mixQ = as<short>(m_mixQ) + rfOffset;
        float* envelope = as<float>(m_envelope) + first * stride;
        CVectormath::DemodulateNew(rf + rfOffset, mixQ, mixI, as<short>(m_sinTable), as<short>(m_cosTable), count, L);
        detectEnvelopes(mixI, mixQ, nullptr, envelope, count, L, false);
        for (int line = 0; line < count; ++line)
            finishLine(envelope + line * stride, envelopeCount(), m_gainTable,
                       output + (first + line) * N + OutputDelay(), m_logComp.GetTable(), true, worker);
    });
}

void IQProcessor::processMainByLine(const std::int16_t* rf, std::uint8_t* output, int lines, int accumulate)
{
    const std::ptrdiff_t L = RFLineSineSamples();
    const int d = decimation();
    const int count = envelopeCount();
    // An accumulate of 0 means one RF line per output line like 1 does;
    // stepping by 0 would repeat the first line across the frame.
    const std::ptrdiff_t step = std::max(accumulate, 1) * L;
    float* fI = as<float>(m_mixIf);
    float* fQ = as<float>(m_mixQf);
    float* envelope = as<float>(m_envelope);
    // The one-line float buffers and the first envelope line are reused for each line, which ties
    // this path to a single thread.
    for (int line = 0; line < lines; ++line) {
        CVectormath::Demodulate(rf + line * step, as<short>(m_sinTable), as<short>(m_cosTable), fI, fQ, int(L));
        CVectormath::EnvelopeLine(fI, fQ, m_taps.data(), m_tapCount, d, envelope, count);
        finishLine(envelope, count, m_gainTable, output + std::ptrdiff_t(line) * m_params.m_numSamples + OutputDelay(),
                   m_logComp.GetTable(), true);
    }
}

void IQProcessor::blendPairs(const std::int16_t* rf, int pairs)
{
    const int d = decimation();
    const int end = m_params.m_blendDepthBase2 < 0 ? 1 : d * m_params.m_blendDepthBase2;
    // Keeps start below end. At a decimation of 4, depths 10 and 20 give 40 and 80, while 30 and
    // 20 give 79 and 80. A negative second depth gives an end of 1 and a negative start.
    const int start = std::min(std::max(d * m_params.m_blendDepthBase1, 0), d * m_params.m_blendDepthBase2 - 1);
    CVectormath::BlendTwoRF2D(rf, as<short>(m_rfCopy), as<short>(m_rfSecond), pairs, int(RFLineSineSamples()), start,
                              end, m_params.m_blendPercentBase);
}

void IQProcessor::processPulseInversion(const std::int16_t* rf, std::uint8_t* output, int lines)
{
    const int L = int(RFLineSineSamples());
    blendPairs(rf, lines);
    mixFrame(as<std::int16_t>(m_rfCopy), lines);
    // Only the first blend result was mixed; the second reaches the detector as it left
    // blendPairs. A fast-processing setting below 1 forces the general routine.
    detectEnvelopes(as<short>(m_mixI), as<short>(m_mixQ), as<short>(m_rfSecond), as<float>(m_envelope), lines, L,
                    m_params.m_iqFastProcessing < 1);
    finishFrame(output, lines, OutputDelay());
}

void IQProcessor::processXSet(const std::int16_t* rf, std::uint8_t* output, int lines, int accumulate)
{
    const std::ptrdiff_t L = RFLineSineSamples();
    const int d = decimation();
    const std::ptrdiff_t N = m_params.m_numSamples;
    const int S = int(m_xGainTable.size());
    const std::uint8_t* table = m_xLogComp.GetTable();
    float* envelope = as<float>(m_envelope);
    // A window factor of 3 at a decimation of 4 means 12 taps. This case detects the whole frame
    // in one call with the interleaved taps and writes its rows without the delay offset used
    // further down.
    if (d == 4 && m_params.m_xWindowFactor == 3 && accumulate == 7) {
        const int stride = (S - 1 + 8) & ~7;
        CVectormath::DemodulateNew(rf, as<short>(m_mixQ), as<short>(m_mixI), as<short>(m_xSinTable),
                                   as<short>(m_xCosTable), lines, int(L));
        CVectormath::EvelopDetectDec4(as<short>(m_mixI), as<short>(m_mixQ), envelope, as<short>(m_xTapsInterleaved),
                                      lines, int(L), stride, S);
        const std::size_t zeros = std::size_t(std::clamp(m_params.m_xZeroGainSamples / 4, 0, int(N)));
        for (int line = 0; line < lines; ++line) {
            std::uint8_t* row = output + line * N;
            finishLine(envelope + std::ptrdiff_t(line) * stride, S, m_xGainTable, row, table, false);
            // Has to follow finishLine, which writes the full row. The clamp confines the blanking
            // to that row.
            std::memset(row, 0, zeros);
        }
        return;
    }
    const int delay = ((m_xTapCount - 1) / 2) / d;
    float* fI = as<float>(m_mixIf);
    float* fQ = as<float>(m_mixQf);
    for (int line = 0; line < lines; ++line) {
        CVectormath::Demodulate(rf + line * L, as<short>(m_xSinTable), as<short>(m_xCosTable), fI, fQ, int(L));
        const int zeros = std::clamp(m_params.m_xZeroGainSamples, 0, S);
        std::fill(envelope, envelope + zeros, 0.0f);
        // The filter starts zeros * d samples into the mixed line, so each envelope keeps its
        // depth and the blanked part is not computed.
        CVectormath::EnvelopeLine(fI + std::ptrdiff_t(zeros) * d, fQ + std::ptrdiff_t(zeros) * d, m_xTaps.data(),
                                  m_xTapCount, d, envelope + zeros, S - zeros);
        finishLine(envelope, S, m_xGainTable, output + line * N + delay, table, false);
    }
}

bool IQProcessor::ProcessWithRFInterp(const std::int16_t* rf, std::uint8_t* output, int numLines, int accumulate)
{
    // The limit applies to the lines after interpolation, since the mixing and envelope frames
    // hold maxLines of them.
    const int lines = InterpolatedLines(numLines);
    if (!rf || !output || lines > maxLines || !buffersReady(false))
        return false;
    const int L = int(RFLineSineSamples());
    const std::int16_t* source = rf;
    // Pairs are blended first, so the interpolation starts from numLines combined lines. The
    // second blend result plays no part here; the detector gets a null in its place.
    if (accumulate >= 2) {
        blendPairs(rf, numLines);
        source = as<std::int16_t>(m_rfCopy);
    }
    if (m_params.m_rfInterpolation == 1)
        CVectormath::Interpolate2(as<short>(m_rfInterp), source, numLines, L);
    else
        CVectormath::Interpolate4(as<short>(m_rfInterp), source, numLines, L);
    mixFrame(as<std::int16_t>(m_rfInterp), lines);
    detectEnvelopes(as<short>(m_mixI), as<short>(m_mixQ), nullptr, as<float>(m_envelope), lines, L,
                    m_params.m_iqFastProcessing <= 0);
    std::uint8_t* bytes = as<std::uint8_t>(m_byteFrame);
    // The grey rows go to the byte frame because the smoother below reads them from there and
    // writes the caller's output.
    finishFrame(bytes, lines, OutputDelay());
    // The envelopes are spent; their buffer is the smoother's work area.
    if (m_params.m_iqFastProcessing == 1)
        CVectormath::FilterTheEnvelopSSE(output, bytes, as<float>(m_envelope), lines, m_params.m_numSamples, 0);
    else
        CVectormath::FilterTheEnvelop(output, bytes, as<float>(m_envelope), lines, m_params.m_numSamples, 0);
    return true;
}
