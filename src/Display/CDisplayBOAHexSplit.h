#pragma once

#include "Display/CDisplayBOA.h"

#include <string>

// Six panes of the window, three columns by two rows: the B image; the
// combined laser image over it and the short-wavelength grey image; the
// oxygenation image over B, the haemoglobin image over B and the
// long-wavelength grey image. The cine store renders into a set of store
// panes of its own, which the exported composite shows beside the B pane.
class CDisplayBOAHexSplit : public CDisplayBOA {
public:
    CDisplayBOAHexSplit();

    void Draw(CDC* dc) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    unsigned char* GetBitmapDataPtr() override;

protected:
    static constexpr int kPanes = 6;

    const MemoryBlock* BPane() const override { return &m_paneBuffers[0]; }
    void OnUnfrozen() override { ClearImageBuffers(); }
    // The B image into pane 0.
    void BlendPanes() override;
    void ClearForCineStore() override { ClearCineBuffers(); }
    void updateOAImage(OAData& frame, bool toStore) override;
    void setImageData(int flags, unsigned char* pixels, int length, int width, int height, int bitsPerPixel,
                      bool toStore);
    bool prepareReplayFrame(int cineIndex) { return prepareFrame(cineIndex); }
    void ClearImageBuffers();
    void ClearCineBuffers();
    // A raw dump of width × height bytes into path + ".dat".
    void SaveOutputData(int width, int height, const unsigned char* data, const std::wstring& path);
    // Pane n's live buffer, or its store buffer (n ≥ 1) for the cine store.
    MemoryBlock& Pane(int n, bool toStore);

    MemoryBlock m_paneBuffers[kPanes];
    MemoryBlock m_storeBuffers[kPanes - 1];
    CBitmap m_paneBitmaps[kPanes];
    MemoryBlock m_compositeBuffer;
};
