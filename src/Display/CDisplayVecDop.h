#pragma once

#include "Display/CDisplaySpectralSweep.h"
#include "imgchain/VecDopProcessor.h"

#include <vector>

// The vector Doppler display: a spectral sweep of the processor that joins
// two receive angles into a speed and a flow angle. Built like the spectral
// Doppler display, with a line index times the samples per line as the data
// frame, and a second measurement region over its upper half for angles.
class CDisplayVecDop : public CDisplaySpectralSweep<VecDopProcessor> {
public:
    CDisplayVecDop();
    ~CDisplayVecDop() override;

    int GetFrameCount() override;
    bool ProcessFrame(int line, bool persistence, bool remember, bool noDraw) override;
    bool ProcessAudio(int firstLine, int lines) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool EndNoData(bool suppress) override;
    bool ProcessCineStore(int first, int offset, int width, int shift) override;
    int GetCurrentLine() override { return m_sweepLine; }
    int GetRegions(std::vector<SRegion>& regions) override;
    int getAngle() override { return m_processor.getActualAngle(); }
    int getAmplitude() override { return m_processor.getActualAmplitude(); }

    void SetVecProcessorMode(int live);
    int getShootAngle() const { return m_processor.getShootAngle(); }

protected:
    void AdjustCineMinMax(int& first, int& last) override;
    void SetProcessorMode(int live) override { SetVecProcessorMode(live); }
    void ReadKindSettings(SpectralRecords& records, bool force) override;
    void CopyProcessor(VecDopProcessor& source) override;
    int TraceWidth() const override { return m_processor.getTraceSize() / 4; }
    void BeforeSweepDrawn(CDC&, int p) override { m_sweepLine = p; }

    // Reuses the columns of the previous frozen pass for a step of 3 or 4
    // lines; start and count: the lines to produce.
    bool ProcessFrozenUnchangedSpectrum(int n, int& start, int& count);
    // Columns [from, from + count) of the processor's image, wrapping at
    // its width, through the colour table; columns before skipBefore are
    // left alone.
    void CopyLines(int from, int count, int skipBefore);

    int m_sweepLine = 0;
    bool m_fullCineRedraw = false;
    int m_lead = 0;
};
