#pragma once

#include "Display/SplitWindow.h"

#include <cstddef>
#include <vector>

// A display of the kind Base shown twice side by side in one window: the
// left half Base's own image, the right half the B image alone. Each half is
// half the window wide; settings, maps and masks are Base's, made for one
// half. The kind merges the B-only half into m_bOnlyBuffer.
template <typename Base>
class CDisplaySplitHalves : public Base {
public:
    bool Init() override
    {
        if (!Base::Init())
            return false;
        const CRect& half = this->m_clientRect;
        if (this->GetSafeHwnd()) {
            m_bOnlyBitmap.DeleteObject();
            m_bOnlyBitmap.CreateBitmap(half.right, half.bottom, 1, 32, nullptr);
            m_bOnlyBuffer.Alloc(bufferBytes(this->m_pixelCount), 0);
            m_splitBuffer.Alloc(bufferBytes(2 * this->m_pixelCount), 0);
        }
        m_bOnlyFlipBitmap.DeleteObject();
        m_bOnlyFlipBitmap.CreateBitmap(half.right, half.bottom, 1, 32, nullptr);
        return true;
    }
    // Both halves, each through the image flip.
    void Draw(CDC* dc) override
    {
        if (!dc)
            return;
        const std::size_t bytes = static_cast<std::size_t>(this->m_pixelCount) * 4;
        if (this->m_imageBuffer.Ptr())
            this->m_imageBitmap.SetBitmapBits(bytes, this->m_imageBuffer.Ptr());
        if (m_bOnlyBuffer.Ptr())
            m_bOnlyBitmap.SetBitmapBits(bytes, m_bOnlyBuffer.Ptr());
        this->DrawFlipped(dc, this->m_imageBitmap, this->m_flipBitmap, 0);
        this->DrawFlipped(dc, m_bOnlyBitmap, m_bOnlyFlipBitmap, this->m_clientRect.right);
    }
    // Twice the half width: the mask covers both halves.
    void CopyOverlayMask(CDisplay* display, CBitmap* overlayMask) override
    {
        this->CopyMask(display, overlayMask, 2 * this->m_clientRect.Width(), this->m_clientRect.Height());
    }
    // Both halves in one image, row by row; with the left-right flip the
    // B-only half comes first.
    unsigned char* GetBitmapDataPtr() override
    {
        return SplitWindow::JoinRows(m_splitBuffer.Ptr(), this->m_imageBuffer.Ptr(), m_bOnlyBuffer.Ptr(),
                                     this->m_clientRect.Width(), this->m_clientRect.Height(),
                                     (this->m_flip & 1) != 0);
    }
    // The first unflagged region is cut in two at its middle, one per half.
    int GetRegions(std::vector<SRegion>& regions) override
    {
        Base::GetRegions(regions);
        return SplitWindow::CutFirstUnflagged(regions);
    }
    CDisplayData GetData(uData kind, int& frameId) override
    {
        CDisplayData record = Base::GetData(kind, frameId);
        if (kind == udtBPost32)
            record.width /= 2;
        return record;
    }

protected:
    void ReadClientRect(CRect& rect) override
    {
        this->GetClientRect(&rect);
        rect.right /= 2;
    }

    MemoryBlock m_bOnlyBuffer;
    CBitmap m_bOnlyBitmap;
    MemoryBlock m_splitBuffer;
    CBitmap m_bOnlyFlipBitmap;

private:
    static unsigned bufferBytes(int pixels) { return static_cast<unsigned>(pixels) * 4 + 16; }
};
