#pragma once

#include "Display/CDisplayB.h"

// The B display shown twice side by side in one window: the left half the
// B image with the colour image over it, the right half the B image alone.
// Each half is half the window wide; settings, maps and masks are the B
// display's, made for one half.
class CDisplayBColorSplit : public CDisplayB {
public:
    CDisplayBColorSplit() = default;
    ~CDisplayBColorSplit() override = default;

    void Draw(CDC* dc) override;
    void Process() override;
    // Its halves are merged straight into the images Draw reads.
    bool MergesOffScreen() const override { return false; }
    bool Init() override;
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
    // B into the B-only half, then colour over B into the left half.
    void MergeHalves(const unsigned char* colourData, bool colour);
};
