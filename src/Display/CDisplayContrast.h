#pragma once

#include "Display/CDisplayBColorSplit.h"
#include "imgchain/ContrastProcessor.h"

#include <cstdint>
#include <vector>

// Contrast-agent imaging: the window split as the colour split display's,
// the left half the contrast chain's image of the frame (its own dynamic
// range, gain, depth blending and maximum-intensity projection) through
// its own colour table, the right half the plain B image.
class CDisplayContrast : public CDisplayBColorSplit {
public:
    CDisplayContrast() = default;
    ~CDisplayContrast() override = default;

    // The two halves, then the base's timing text and overlays.
    void Draw(CDC* dc) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool ProcessCineStore(int, int frame, int, int) override;
    void OnCineRecordDone() override;
    CDisplayData GetData(uData kind, int& frameId) override;

protected:
    void UpdateDisplay(bool force) override;
    void CreateMaps() override;

    ContrastProcessor m_contrastProcessor;
    int m_contrastChroma = 0;
    std::int32_t m_contrastColorTable[256] = {};

private:
    // Both chains on one frame, each merged into its half.
    void ProcessHalves(const unsigned char* data);
};
