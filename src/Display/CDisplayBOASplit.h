#pragma once

#include "Display/CDisplayBOA.h"

// Two panes side by side: the B image on the left, the combined laser image
// over it on the right, or black while "OA Display Image" is 0.
class CDisplayBOASplit : public CDisplayBOA {
public:
    CDisplayBOASplit();

    void Draw(CDC* dc) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    // Both panes in one image, row by row; with the left-right flip the
    // laser pane comes first.
    unsigned char* GetBitmapDataPtr() override;
    // The first unflagged region is cut in two at its middle, one per pane.
    int GetRegions(std::vector<SRegion>& regions) override;

protected:
    void ReadOwnVariables() override;
    void updateOAImage(OAData& frame, bool toStore) override;
    void setImageData(int flags, unsigned char* pixels, int length, int width, int height, int bitsPerPixel);
    // The B image into the left pane.
    void BlendPanes() override;
    void ClearForCineStore() override { ClearImageBuffers(); }
    void ClearImageBuffers();
    void Init(CDisplayBOASplit* source);

    // R0 stays black; R1 holds the laser image over B.
    MemoryBlock m_paneBuffers[2];
    CBitmap m_paneBitmaps[1];
    MemoryBlock m_compositeBuffer;
    bool m_showOAImage = false;
};
