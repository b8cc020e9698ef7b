#pragma once

#include "imgchain/DopplerProcessor.h"
#include "imgchain/LogCompression.h"
#include "imgchain/prmsRFIQ.h"
#include "sysutil/MemoryBlock.h"

#include <cstdint>
#include <vector>

namespace kvz::rfiq {
// Demodulation tables of numRfSamples + overlap x boundaries entries, Q15
// (scale 32767). The phase runs on through the overlap segments the
// hardware inserts after each focal-zone boundary, so that both zones see
// one continuous carrier. The frequency sweeps linearly from startFreq to
// endFreq over the first sweepLength samples and stays at endFreq after.
void CalCosSinTables(MemoryBlock& cosTable, MemoryBlock& sinTable, int numRfSamples,
                     const std::vector<int>& boundaries, int overlap, int sweepLength, double startFreq,
                     double endFreq, double samplingRate);
} // namespace kvz::rfiq

class HelperThread;

// Turns frames of 16-bit RF lines into 8-bit log-compressed, gain-corrected
// envelope lines: quadrature demodulation with a depth-swept carrier, a
// windowed-sinc low pass with decimation, the envelope, a depth gain, the
// cross-fade of focal zones the hardware acquired with overlap, and the log
// table. A second table set (the "x" set) serves steered compound frames.
// Every buffer is sized in Calculate; a frame allocates nothing.
class IQProcessor : public DopplerProcessor {
public:
    // Lines the frame buffers hold, counted after lateral RF interpolation.
    static constexpr int maxLines = 768;

    IQProcessor();
    virtual ~IQProcessor();
    IQProcessor(const IQProcessor&) = delete;
    IQProcessor& operator=(const IQProcessor&) = delete;

    // With a helper thread (null for none), the plain road shares its lines
    // out in chunks between two threads; the results are the same.
    void SetHelperThread(HelperThread* helper) { m_helper = helper; }

    void SetRfIqParams(const prmsRFIQ& params);
    void GetRfIqParams(prmsRFIQ& params) const;
    void ForceAllCalcs();
    void Calculate();
    unsigned RFLineSineSamples() const;

    // Writes lines x numSamples bytes into output, each line F / d bytes
    // into its row (F half the low-pass length, d the decimation), so the
    // output reaches F / d bytes past the lines. With RF interpolation the
    // output holds the interpolated lines. False, with the output untouched,
    // for a null pointer, d <= 0, tables not yet calculated (or lost to a
    // failed allocation) or more lines than the buffers hold.
    bool Process16Bits(const std::int16_t* rf, std::uint8_t* output, int numLines, int accumulate, bool xSet);
    bool ProcessWithRFInterp(const std::int16_t* rf, std::uint8_t* output, int numLines, int accumulate);

    // Lines written by Process16Bits with RF interpolation for numLines acquired lines.
    int InterpolatedLines(int numLines) const;
    // The filter-delay shift of the main set in output bytes (F / d).
    int OutputDelay() const;
    // The most the x set shifts its lines by its own filter delay, in output bytes.
    int XOutputDelay() const;
    // Bytes the main set writes into the output for numLines acquired lines.
    std::size_t OutputBytes(int numLines) const;
    int OutputSamples() const { return m_params.m_numSamples; }

    static std::vector<double> generateCoeffs(double cutoff, int taps);

    // The tables, for the processors' tests and traces.
    const std::vector<float>& GainTable() const { return m_gainTable; }
    const std::vector<float>& XGainTable() const { return m_xGainTable; }
    const std::int16_t* SinTable() const { return reinterpret_cast<const std::int16_t*>(m_sinTable.Ptr()); }
    const std::int16_t* CosTable() const { return reinterpret_cast<const std::int16_t*>(m_cosTable.Ptr()); }
    // In place on a gained line of numSamples + boundaries x blend length
    // values laid out zone after zone; leaves numSamples values.
    void BlendFocus(int* line) const;

private:
    bool CalcRfIq();
    void CalcGainTable();
    bool buffersReady(bool xSet) const;
    int decimation() const;
    int envelopeCount() const;
    int envelopeStride() const;
    // Fills outputs for the kernel of this decimation and tap count.
    void detectEnvelopes(const std::int16_t* inI, const std::int16_t* inQ, const std::int16_t* inP, float* out,
                         int lines, int inStride, bool plain) const;
    // Gain, focus blending and log table of one envelope line.
    // scratch: which of the two lines of gains to work in (the thread's: 0 or 1).
    void finishLine(const float* envelope, int count, const std::vector<float>& gains, std::uint8_t* out,
                    const std::uint8_t* table, bool blend, int scratch = 0);
    void processMain(const std::int16_t* rf, std::uint8_t* output, int lines, int accumulate);
    void processMainByLine(const std::int16_t* rf, std::uint8_t* output, int lines, int accumulate);
    void processPulseInversion(const std::int16_t* rf, std::uint8_t* output, int lines);
    void processXSet(const std::int16_t* rf, std::uint8_t* output, int lines, int accumulate);
    void blendPairs(const std::int16_t* rf, int pairs);
    // Mixes lines of the main set into 16-bit I and Q.
    void mixFrame(const std::int16_t* rf, int lines);
    void finishFrame(std::uint8_t* output, int lines, int delay);

    prmsRFIQ m_params;
    HelperThread* m_helper = nullptr;
    bool m_recalc = false;
    bool m_calculated = false;
    LogCompression m_logComp;
    LogCompression m_xLogComp;
    std::vector<float> m_gainTable;
    std::vector<float> m_xGainTable;
    MemoryBlock m_sinTable, m_cosTable, m_xSinTable, m_xCosTable;
    std::vector<float> m_taps, m_xTaps;
    int m_tapCount = 0;
    int m_xTapCount = 0;
    MemoryBlock m_tapsQ15, m_tapsInterleaved, m_xTapsInterleaved;
    // Working buffers.
    MemoryBlock m_mixI, m_mixQ;           // 16-bit, maxLines lines of C
    MemoryBlock m_mixIf, m_mixQf;         // float, one line of C
    MemoryBlock m_envelope;               // float, maxLines lines of D + 128
    MemoryBlock m_gained;                 // int, one line of D + 128
    MemoryBlock m_byteFrame;              // bytes before smoothing, maxLines lines of D + 128
    MemoryBlock m_rfCopy, m_rfSecond;     // 16-bit, maxLines lines of C
    MemoryBlock m_rfInterp;               // 16-bit, maxLines lines of C
};
