#pragma once

#include "Display/CDisplayBOA.h"

// Four panes, two by two: each row the B image on the left and the combined
// laser image over it on the right. Both rows are rendered from every
// frame, but only the row that "OA Quad Mode Active Top" selects is
// refreshed on the screen; the other keeps its picture for comparison.
class CDisplayBOAQuadSplit : public CDisplayBOA {
public:
    CDisplayBOAQuadSplit();

    void Draw(CDC* dc) override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    // The four panes two by two, as the window shows them.
    unsigned char* GetBitmapDataPtr() override;

protected:
    static constexpr int kPanes = 4;

    // The B pane of the row on screen.
    const MemoryBlock* BPane() const override { return &m_paneBuffers[m_quadModeActiveTop != 0 ? 2 : 0]; }
    void ReadOwnVariables() override;
    void updateOAImage(OAData& frame, bool toStore) override;
    void setImageData(int flags, unsigned char* pixels, int length, int width, int height, int bitsPerPixel);
    void BlendPanes() override;
    void ClearForCineStore() override { ClearImageBuffers(); }
    void ClearImageBuffers();
    void Init(CDisplayBOAQuadSplit* source);

    MemoryBlock m_paneBuffers[kPanes];
    CBitmap m_paneBitmaps[kPanes];
    MemoryBlock m_compositeBuffer;
    int m_quadModeActiveTop = 0;
};
