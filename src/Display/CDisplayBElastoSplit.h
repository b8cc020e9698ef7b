#pragma once

#include "Display/CDisplayElasto.h"

// The elastography display shown twice side by side in one window: the left
// half with the strain colours over the B image, the right half the B image
// alone.
class CDisplayBElastoSplit : public CDisplayElasto {
public:
    CDisplayBElastoSplit() = default;
    ~CDisplayBElastoSplit() override = default;

    void Draw(CDC* dc) override;
    void Process() override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    // Twice the half width: the mask covers both halves.
    void CopyOverlayMask(CDisplay* display, CBitmap* overlayMask) override;
    bool ProcessCineStore(int, int frame, int, int) override;
    // Both halves in one image, row by row; with the left-right flip the
    // B-only half comes first.
    unsigned char* GetBitmapDataPtr() override;
    // The first unflagged region is cut in two at its middle, one per half.
    int GetRegions(std::vector<SRegion>& regions) override;
    CDisplayData GetData(uData kind, int& frameId) override;

protected:
    void ReadClientRect(CRect& rect) override;

    MemoryBlock m_bOnlyBuffer;
    CBitmap m_bOnlyBitmap;
    MemoryBlock m_splitBuffer;
    CBitmap m_bOnlyFlipBitmap;

private:
    void ProcessSplit(const CineBlock::Frame& frame);
};
