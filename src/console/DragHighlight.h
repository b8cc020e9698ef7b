#pragma once

#include "platform/CRect.h"
#include "widgets/INonActivatableWnd.h"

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
};
