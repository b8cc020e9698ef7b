#include "widgets/CSCBMiniDockFrameWnd.h"

#include "widgets/CSizingControlBar.h"

#include <QWidget>

#include <algorithm>

BOOL CSCBMiniDockFrameWnd::Create(CWnd* parent, DWORD barStyle)
{
    return CMiniDockFrameWnd::Create(parent, barStyle);
}

CSizingControlBar* CSCBMiniDockFrameWnd::GetSizingControlBar() const
{
    return dynamic_cast<CSizingControlBar*>(floatingBar());
}

void CSCBMiniDockFrameWnd::RecalcLayout(BOOL notify)
{
    if (CSizingControlBar* bar = GetSizingControlBar(); bar && windowWidget()) {
        const CSize minimum = bar->GetMinFloatSize();
        windowWidget()->setMinimumSize(std::max(minimum.cx - 4, 1), std::max(minimum.cy - 4, 1));
    }
    CMiniDockFrameWnd::RecalcLayout(notify);
}

void CSCBMiniDockFrameWnd::OnSize(UINT type, int cx, int cy)
{
    // The operator sized the frame: the bar takes the new size.
    if (CSizingControlBar* bar = GetSizingControlBar(); bar && IsWindowVisible() && !m_inRecalcLayout) {
        bar->CalcDynamicLayout(cx + 4, LM_HORZ);
        bar->CalcDynamicLayout(cy + 4, LM_HORZ | LM_LENGTHY);
    }
    CMiniDockFrameWnd::OnSize(type, cx, cy);
}
