#include "Reporting/CReportThumbnailWnd.h"

#include "Reporting/CImageViewWnd.h"
#include "Reporting/ReportingModule.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CImageCollection.h"

namespace {

constexpr const wchar_t* kPreviewWindowClass = L"KvzReportPreview";

} // namespace

CReportThumbnailWnd::CReportThumbnailWnd() = default;

CReportThumbnailWnd::~CReportThumbnailWnd()
{
    ClosePreview();
}

void CReportThumbnailWnd::ClosePreview()
{
    if (!m_pPreview)
        return;
    std::unique_ptr<CImageViewWnd> preview = std::move(m_pPreview);
    if (preview->GetSafeHwnd())
        preview->DestroyWindow();
}

void CReportThumbnailWnd::OnLButtonDown(UINT flags, CPoint point)
{
    int part = 0;
    const int index = GetImageIndex(point, part);
    if (m_collection && m_collection->GetCount() > 0 && index != -1) {
        if (part == 1)
            m_collection->ToggleImageCheck(index);
        else
            m_collection->m_selected = index;
        RedrawWindow();
    }
    CThumbnailWnd::OnLButtonDown(flags, point);
}

void CReportThumbnailWnd::OnLButtonDblClk(CPoint point)
{
    int part = 0;
    if (!m_collection || GetImageIndex(point, part) == -1)
        return;
    ClosePreview();
    RegisterReportingWindowClass(kPreviewWindowClass);
    CPoint corner(0, 0);
    if (CWnd* parent = GetParent()) {
        CRect place;
        parent->GetWindowRect(&place);
        corner = place.TopLeft();
    }
    auto preview = std::make_unique<CImageViewWnd>(false, m_collection);
    if (!preview->CreateEx(WS_EX_TOPMOST, kPreviewWindowClass, L"", WS_POPUP | WS_VISIBLE,
                           CRect(corner.x, corner.y, corner.x + kPreviewWidth, corner.y + kPreviewHeight), nullptr,
                           0))
        return;
    preview->CreateMciControl(preview.get(), CRect(), true);
    preview->SetExitOnClick(true);
    preview->SetLayout(1);
    m_pPreview = std::move(preview);
}

LRESULT CReportThumbnailWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling follows.
    if (message == WM_LBUTTONDBLCLK)
        OnLButtonDblClk(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return CThumbnailWnd::WindowProc(message, wParam, lParam);
}
