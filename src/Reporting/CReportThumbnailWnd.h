#pragma once

#include "widgets/CThumbnailWnd.h"

#include <memory>

class CImageViewWnd;

// The report screen's thumbnail strip: a press on an item's check mark
// takes the image into the report or out of it, a press elsewhere on an
// item selects it, and a double click opens a large topmost preview of the
// selected image, which a click into it closes. GUI thread only.
class CReportThumbnailWnd : public CThumbnailWnd {
public:
    static constexpr int kPreviewWidth = 800;
    static constexpr int kPreviewHeight = 600;

    CReportThumbnailWnd();
    ~CReportThumbnailWnd() override;

    // Deletes the preview; nothing when none is open.
    void ClosePreview();
    CImageViewWnd* GetPreview() const { return m_pPreview.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    void OnLButtonDblClk(CPoint point);

    std::unique_ptr<CImageViewWnd> m_pPreview;
};
