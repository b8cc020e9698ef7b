#pragma once

#include "platform/CRect.h"
#include "platform/gui/CRgn.h"
#include "widgets/INonActivatableWnd.h"

class CBitmap;

namespace Gdiplus {
class GraphicsPath;
} // namespace Gdiplus

// The drop mark of a drag: an insertion bar whose ends flare out to the
// full width at the top and bottom, light in the middle and black at its
// sides, so that the drag window's colour key lets the black through.
class DragHighlight : public INonActivatableWnd<CWnd> {
public:
    // The mark's outline for a client rectangle.
    static void BuildMark(const CRect& client, Gdiplus::GraphicsPath& path);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    // The drag window's colour key: only the mark's pixels that are not
    // black remain of the window.
    void keyOutBlack(const CBitmap& picture, int width, int height);

    CRgn m_shown;
    bool m_keyed = false;
};
