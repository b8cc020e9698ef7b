#pragma once

#include "Display/CDisplaySpectralSweep.h"
#include "imgchain/pqd_pwproc.h"

#include <vector>

// The pulsed- and continuous-wave spectral Doppler display: every spectral
// line of the processor becomes one image column, time running from left to
// right behind an erase bar or scrolled. A cine position here is a display
// line; with interleaved acquisition (data frames followed by skipped frame
// slots) lines and data frames are converted both ways. Frozen review keeps
// the columns already drawn when it steps by less than a screen.
class CDisplaySpectrum : public CDisplaySpectralSweep<PWProcessor> {
public:
    CDisplaySpectrum();
    ~CDisplaySpectrum() override;

    int GetFrameCount() override;
    bool ProcessFrame(int line, bool persistence, bool remember, bool noDraw) override;
    bool ProcessAudio(int firstLine, int lines) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool ProcessCineStore(int first, int offset, int width, int shift) override;
    int GetCurrentLine() override { return m_processor.GetCurrentLine(); }

    // A position on the time axis (data-frame units, skipped slots
    // included) as a cine data frame.
    int CalculateDataFrame(int index, bool rangeEnd);
    int LineToDataFrame(int line, bool rangeEnd) { return CalculateDataFrame(line * GetSamplesPerFFT(), rangeEnd); }
    bool HasMissingFrames() const;
    void SetPWProcessorMode(int live);
    void DrawDebugCursorInfo(CDC* dc, const CRect& rect, int cursor);

protected:
    void AdjustCineMinMax(int& first, int& last) override;
    void SetProcessorMode(int live) override { SetPWProcessorMode(live); }
    void ReadKindSettings(SpectralRecords& records, bool force) override;
    void CopyProcessor(PWProcessor& source) override;
    int TraceWidth() const override { return m_processor.getTraceSize(); }
    void BeforeSweepDrawn(CDC& image, int p) override;
    void ConvertColumns(int first, int end) override { m_processor.ScanConvertFFT(first, end); }
    void ShiftSpectrum(int n) override;

    // Lines the processor needs before a line can be shown; 0 when S is 0.
    int Lead() const;
    // Reuses the columns of the previous frozen pass when the step allows;
    // start and count: the lines to process relative to the cine line.
    bool ProcessFrozenUnchangedSpectrum(int n, int d, CineBlock& block, int& start, int& count);
    // Trace set 2 over the spectrum in the trace colour; false in the
    // measurement user mode or without a trace.
    bool DrawTrace(CDC& dc);
    void PublishTrace();
    int BaseFrameId();
};
