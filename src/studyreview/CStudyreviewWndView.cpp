/*
 * Handles the window's layout choice, full-screen view, focus and shutdown, with WindowProc
 * sending buttons, combo changes, list notifications and private messages to their handlers. The
 * full-screen view works on the same m_images as the window itself. When it closes, it signals
 * OnFullscreenClosed, which posts a message back, and the view is destroyed when that message
 * arrives. m_fullScreenOpen and the view's address in the message keep a late request from
 * destroying a newer view.
 */
#include "studyreview/CStudyreviewWnd.h"

#include "Patient/PatientReview.h"
#include "Reporting/CImageViewWnd.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/CursorClip.h"
#include "studyreview/CStudyreviewThumbnailWnd.h"
#include "sysutil/sysutil.h"

void CStudyreviewWnd::OnSelChangeCboLayout()
{
    const int selected = m_layoutCombo.GetCurSel();
    if (selected < 0 || !m_pImageView)
        return;
    // The layout number is the entry's item data, not its position in the combo box.
    m_pImageView->SetLayout(static_cast<int>(m_layoutCombo.GetItemData(selected)));
    if (m_pThumbnails && m_pThumbnails->GetSafeHwnd())
        m_pThumbnails->Invalidate();
    // The layout is read back from the view, so the combo box and the stored setting follow what
    // the view reports.
    SetComboLayout(m_pImageView->GetLayout());
}

void CStudyreviewWnd::SetComboLayout(int layout)
{
    // A layout without an entry changes neither the selection nor the stored setting. SetCurSel
    // sends no CBN_SELCHANGE, so this does not call OnSelChangeCboLayout again.
    for (int i = 0; i < m_layoutCombo.GetCount(); ++i) {
        if (static_cast<int>(m_layoutCombo.GetItemData(i)) != layout)
            continue;
        sysutil::WriteProfileInt(L"Settings", L"PR_Layout", layout);
        m_layoutCombo.SetCurSel(i);
        return;
    }
}

LRESULT CStudyreviewWnd::OnUpdateLayout(WPARAM wParam, LPARAM)
{
    SetComboLayout(static_cast<int>(wParam));
    // Applies whichever entry is now selected; if the requested layout has none, that is the
    // previous one.
    OnSelChangeCboLayout();
    return 0;
}

void CStudyreviewWnd::CloseVideo()
{
    if (!m_pImageView || m_pImageView->GetLayout() != 1)
        return;
    m_pImageView->SetLayout(2);
    SetComboLayout(2);
}

void CStudyreviewWnd::OnBtnImgFullScreen()
{
    const CSize screen = platform::gui::primaryScreenSize();
    registerWindowClass();
    // An earlier full-screen view is destroyed before its successor is made.
    m_pFullScreenView.reset();
    m_pFullScreenView = std::make_unique<CImageViewWnd>(true, &m_images);
    m_pFullScreenView->CreateEx(WS_EX_TOPMOST, L"KvzStudyreview", L"ImageView", WS_POPUP | WS_VISIBLE,
                                CRect(0, 0, screen.cx, screen.cy), nullptr, 0);
    m_pFullScreenView->Connect2CloseSignal([this](bool closed) { OnFullscreenClosed(closed); });
    const CSize size = utilsOrvena::GetMainScreenSize();
    CPoint origin = utilsOrvena::CalculateSystemOrigin(size);
    if (CWnd* main = AfxGetMainWnd())
        main->ClientToScreen(&origin);
    // The rectangle is in screen coordinates. With origin (0, 0) and a size of 1280 x 1024 it runs
    // from x 50 to 1130 and from y 994 to 1024, a strip 30 pixels high at the bottom.
    m_pFullScreenView->CreateMciControl(
        m_pFullScreenView.get(),
        CRect(origin.x + 50, origin.y + size.cy - 30, origin.x + size.cx - 150, origin.y + size.cy), false);
    m_pFullScreenView->SetLayout(1);
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(kFocusMessage, 0, 0);
    // While this is set, WindowProc ignores a delete message still queued from an earlier view.
    m_fullScreenOpen = true;
}

void CStudyreviewWnd::OnFullscreenClosed(bool)
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(kFocusMessage, 0, 0);
    // Has to be false by the time the posted message arrives, or WindowProc would leave the view
    // in place.
    m_fullScreenOpen = false;
    // The view is still inside its own close handling: it goes once that returned.
    PostMessage(kDeleteFullScreenMessage, 0, reinterpret_cast<LPARAM>(m_pFullScreenView.get()));
}

void CStudyreviewWnd::deleteFullScreenView()
{
    // Moving the pointer out first leaves the member null while the view is being destroyed, so
    // code that runs meanwhile does not find a half-destroyed view.
    std::unique_ptr<CImageViewWnd> view = std::move(m_pFullScreenView);
    view.reset();
    if (!m_pImageView || !m_pThumbnails)
        return;
    m_pImageView->UpdateSelection();
    if (m_pThumbnails->GetSafeHwnd() && m_pThumbnails->ScrollToSelection() == 0)
        m_pThumbnails->Invalidate();
}

void CStudyreviewWnd::OnSetFocus(CWnd*)
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return;
    const CSize size = utilsOrvena::GetMainScreenSize();
    const CPoint origin = utilsOrvena::CalculateSystemOrigin(size);
    // Each parameter packs two 16-bit values: the origin's x and y in the first, the width and
    // height in the second.
    main->SendMessage(kFocusMessage, MAKEWPARAM(origin.x, origin.y), MAKELPARAM(size.cx, size.cy));
}

void CStudyreviewWnd::OnBtnExit()
{
    ReviewCurrentPatient();
}

bool CStudyreviewWnd::IsGUIRunning() const
{
    return GetSafeHwnd() && IsWindowVisible();
}

void CStudyreviewWnd::OnDestroy()
{
    m_images.RemoveImages();
    m_patientPaths.RemoveAll();
    m_fileQueue.ClearQueue();
    // As in deleteFullScreenView, the members become null before their windows go, so the null
    // tests in RefreshControls hold during the teardown.
    if (std::unique_ptr<CStudyreviewThumbnailWnd> strip = std::move(m_pThumbnails)) {
        strip->DestroyWindow();
        strip.reset();
    }
    std::unique_ptr<CImageViewWnd> view = std::move(m_pImageView);
    view.reset();
    std::unique_ptr<CImageViewWnd> fullScreen = std::move(m_pFullScreenView);
    fullScreen.reset();
    if (CWnd* main = AfxGetMainWnd()) {
        // Sent once the views are released; SendMessage returns only after the main window has
        // handled it. The flag is reset afterwards so that the queue message is not repeated.
        main->SendMessage(kDestroyedMessage, 0, 0);
        if (m_notifyOnClose) {
            main->SendMessage(kQueueClearedMessage, 0, 0);
            m_notifyOnClose = 0;
        }
    }
    CWnd::OnDestroy();
}

LRESULT CStudyreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For WM_COMMAND the low word holds the control's ID and the high word its notification code.
    if (message == WM_COMMAND && HIWORD(static_cast<LPARAM>(wParam)) == BN_CLICKED) {
        switch (LOWORD(static_cast<LPARAM>(wParam))) {
        case kTransferButtonId:
            OnBtnBurn();
            return 0;
        case kClearButtonId:
            OnBtnClearQueue();
            return 0;
        case kDeleteButtonId:
            OnBtnDeleteQueue();
            return 0;
        case kFullScreenButtonId:
            OnBtnImgFullScreen();
            return 0;
        case kCloseButtonId:
            OnBtnExit();
            return 0;
        default:
            break;
        }
    }
    if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == kLayoutComboId &&
        HIWORD(static_cast<LPARAM>(wParam)) == CBN_SELCHANGE) {
        OnSelChangeCboLayout();
        return 0;
    }
    if (message == WM_NOTIFY && lParam) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.code == LVN_ITEMCHANGED && header.idFrom == kPatientListId) {
            // NMLISTVIEW begins with its NMHDR, so the cast is valid once the code and the list's
            // ID have matched.
            OnPatientChanged(reinterpret_cast<const NMLISTVIEW&>(header));
            return 0;
        }
        if (header.code == LVN_ITEMCHANGED && header.idFrom == kStudyListId) {
            OnExamChanged(reinterpret_cast<const NMLISTVIEW&>(header));
            return 0;
        }
    }
    if (message == CImageViewWnd::kLayoutRequestMessage)
        return OnUpdateLayout(wParam, lParam);
    if (message == kDeleteFullScreenMessage) {
        // Only the view that asked, and only while no other one opened since.
        if (!m_fullScreenOpen && m_pFullScreenView && reinterpret_cast<LPARAM>(m_pFullScreenView.get()) == lParam)
            deleteFullScreenView();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
