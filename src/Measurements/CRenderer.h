#pragma once

#include "platform/gui/GdiTypes.h"

#include <memory>

class CDC;
namespace Gdiplus {
class Graphics;
class Pen;
} // namespace Gdiplus

// The base of the shape renderers of the tools. The mask pass draws with
// the black mask pen; the colour pass with the pen of the tool's state.
class CRenderer {
public:
    CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;
    virtual ~CRenderer();

    // Remakes the state pens and clears the current pen; the mask pen is
    // made once.
    void CreatePens(COLORREF normal, COLORREF active, COLORREF highlighted);
    // 1 active, 2 highlighted, anything else normal.
    void SelectPen(int state);
    // A world transform set while painting lasts for this call only.
    void Draw(CDC* dc, bool mask);

    const Gdiplus::Pen* GetMaskPen() const { return m_maskPen.get(); }
    const Gdiplus::Pen* GetCurrentPen() const { return m_currentPen; }
    const Gdiplus::Pen* GetNormalPen() const { return m_normalPen.get(); }
    const Gdiplus::Pen* GetActivePen() const { return m_activePen.get(); }
    const Gdiplus::Pen* GetHighlightedPen() const { return m_highlightedPen.get(); }

protected:
    virtual void Paint(Gdiplus::Graphics& graphics, bool mask) = 0;
    // The pen of this pass; null draws nothing.
    const Gdiplus::Pen* PassPen(bool mask) const { return mask ? m_maskPen.get() : m_currentPen; }

private:
    std::unique_ptr<Gdiplus::Pen> m_maskPen;
    const Gdiplus::Pen* m_currentPen = nullptr;
    std::unique_ptr<Gdiplus::Pen> m_normalPen;
    std::unique_ptr<Gdiplus::Pen> m_activePen;
    std::unique_ptr<Gdiplus::Pen> m_highlightedPen;
};
