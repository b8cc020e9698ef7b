#include "studyreview/CStudyreviewThumbnailWnd.h"

#include "Reporting/CImageViewWnd.h"
#include "platform/gui/InputMessages.h"
#include "studyreview/CStudyreviewWnd.h"
#include "widgets/CImageCollection.h"

void CStudyreviewThumbnailWnd::redrawNow()
{
    RedrawWindow();
}

void CStudyreviewThumbnailWnd::OnLButtonDown(UINT flags, CPoint point)
{
    int part = 0;
    const int index = GetImageIndex(point, part);
    if (index != -1 && m_collection && m_collection->GetCount() > 0) {
        if (part == 1) {
            m_collection->ToggleImageCheck(index);
        } else {
            m_collection->m_selected = index;
            if (m_pImageView)
                m_pImageView->UpdateSelection();
        }
        redrawNow();
        if (auto* review = dynamic_cast<CStudyreviewWnd*>(GetParent()))
            review->UpdateQueueSize();
    }
    CThumbnailWnd::OnLButtonDown(flags, point);
}

void CStudyreviewThumbnailWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    int part = 0;
    const int index = GetImageIndex(point, part);
    if (index != -1 && m_collection) {
        m_collection->ToggleImageCheck(index);
        redrawNow();
    }
}

LRESULT CStudyreviewThumbnailWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling follows in either case.
    if (message == WM_LBUTTONDBLCLK)
        OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return CThumbnailWnd::WindowProc(message, wParam, lParam);
}
