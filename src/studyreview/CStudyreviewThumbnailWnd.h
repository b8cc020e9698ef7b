#pragma once

#include "commonui/ShowCursorHelper.h"
#include "widgets/CThumbnailWnd.h"

class CImageViewWnd;

// The review window's thumbnail strip: a press on an item's picture selects
// it and shows it in the image view, a press on its check mark checks it for
// export (queueing its files); a double click also toggles the check. The
// pointer stays shown while the strip exists. GUI thread only.
class CStudyreviewThumbnailWnd : public CThumbnailWnd {
public:
    CStudyreviewThumbnailWnd() = default;
    ~CStudyreviewThumbnailWnd() override = default;

    // Not owned.
    void SetImageView(CImageViewWnd* view) { m_pImageView = view; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point);

private:
    void redrawNow();

    CImageViewWnd* m_pImageView = nullptr;
    ShowCursorHelper m_cursorHelper{false};
};
