#pragma once

#include "Display/CDisplay.h"
#include "imgchain/BProcessor.h"
#include "imgchain/ColorMap.h"
#include "elasto/CElastProcessor.h"

#include <cstdint>
#include <vector>

// Strain elastography over the B image: each RF frame goes to the B chain
// and to the elastography processor, which blends its strain colours over
// the B image inside the elastography box. The strain image and the box
// mask are registered with the strain measurement tools.
class CDisplayElasto : public CDisplay {
public:
    CDisplayElasto();
    ~CDisplayElasto() override;

    int GetPersistence() override;
    void Draw(CDC* dc) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool ProcessCineStore(int, int frame, int, int) override;
    void GetMicronsPP(int& x, int& y) override;
    void GetRawDims(uData kind, int& width, int& height, int& bits) override;
    void OnCineRecordDone() override;
    CDisplayData GetData(uData kind, int& frameId) override;

protected:
    void UpdateDisplay(bool force) override;

    void Init(CDisplayElasto* source);
    void CreateRoiMask();
    // Both processors on one frame; the blended image into the pixel buffer
    // when the B chain has an image. True when it had.
    bool ProcessData(const unsigned char* data);
    // The record of kind over the display rectangle.
    CDisplayData ScanConvertedRecord(uData kind, int bits, const unsigned char* image);

    BProcessor m_bProcessor;
    CElastProcessor m_elastProcessor;
    CBitmap m_flipBitmap;
    MemoryBlock m_roiMask;
    CRect m_roi;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    std::int32_t m_colorTable[256] = {};
    ColorMap m_colorMap;
    int m_elastoMapId = 0;

private:
    // The HD zoom shift held in m_roi, taken off before the box is compared.
    int m_lastZoomShift = 0;

    struct Change {
        bool maps = false;
        bool box = false;
    };
    // The B records; the horizontal shift of HD zoom.
    int FillBRecords(prmsScanConvert& sc, prmsFilterB& filter, prmsMapB& map, prmsRFIQ& rfiq, Change& change);
    void FillElastoRecords(const prmsScanConvert& b, int zoomShift, Change& change);
};
