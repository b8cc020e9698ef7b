#include "widgets/CCustomPropertySheet.h"

#include "commonui/LocalizedText.h"
#include "commonui/ShowCursorHelper.h"
#include "commonui/utilsOrvena.h"
#include "platform/ResourceStrings.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/SysColor.h"
#include "widgets/CCustomDialog.h"
#include "widgets/CCustomPropertyPage.h"
#include "widgets/TouchScreenNotice.h"

#include <stdexcept>

HWND CCustomPropertySheet::m_touch = nullptr;

CCustomPropertySheet::CCustomPropertySheet() : CCustomPropertySheet(L"", nullptr, 0) {}

CCustomPropertySheet::CCustomPropertySheet(const wchar_t* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_bkColor(GetSysColor(COLOR_BTNFACE))
{
}

CCustomPropertySheet::CCustomPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CCustomPropertySheet(
          platform::resources::loadString(platform::resources::currentModule(), captionId).c_str(), parent,
          selectPage)
{
}

CCustomPropertySheet::~CCustomPropertySheet()
{
    DestroyWindow();
}

void CCustomPropertySheet::AddPage(CPropertyPage* page)
{
    if (auto* custom = dynamic_cast<CCustomPropertyPage*>(page); custom && m_useBkColor == 1)
        custom->SetBkColor(m_bkColor);
    CPropertySheet::AddPage(page);
}

void CCustomPropertySheet::SetCascadeBkColor(COLORREF colour)
{
    m_bkColor = colour;
    m_useBkColor = 1;
}

void CCustomPropertySheet::TranslateControls()
{
    TranslateChildControls(GetSafeHwnd(), 0);
    CTabCtrl* tabs = GetTabControl();
    constexpr std::size_t kTitleLength = 255;
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
        std::wstring title = tabs->GetItemText(i);
        if (title.size() > kTitleLength)
            title.resize(kTitleLength);
        tabs->SetItemText(i, TranslateStr(CString(title)).str());
    }
}

int CCustomPropertySheet::DoModal()
{
    ShowCursorHelper cursor(true);
    const std::optional<RECT> clip = platform::gui::cursorClip();
    const int result = CPropertySheet::DoModal();
    platform::gui::clipCursor(clip ? &*clip : nullptr);
    return result;
}

void CCustomPropertySheet::BuildPropPageArray()
{
    CPropertySheet::BuildPropPageArray();
    if (!m_resizePages)
        return;
    if (GetPageCount() == 0)
        throw std::invalid_argument("a sheet that resizes its pages needs a page");
    const DialogTemplate* first =
        platform::gui::findDialogTemplate(platform::resources::currentModule(), GetPage(0)->templateId());
    if (!first)
        throw std::invalid_argument("the first page has no template");
    m_font.DeleteObject();
    m_font.CreatePointFont(first->pointSize * 10, first->fontName.c_str());
}

BOOL CCustomPropertySheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    const CRect area = utilsOrvena::CalculateDialogRect();
    CRect window;
    GetWindowRect(&window);
    MoveWindow(area.left + (area.Width() - window.Width()) / 2, area.top + (area.Height() - window.Height()) / 2,
               window.Width(), window.Height(), false);

    CDataExchange exchange(this, false);
    DDX_Control(&exchange, IDCANCEL, m_cancelButton);
    DDX_Control(&exchange, IDOK, m_okButton);
    DDX_Control(&exchange, static_cast<int>(ID_APPLY_NOW), m_applyButton);

    if (m_resizePages) {
        const int active = GetActiveIndex();
        for (int i = 0; i < GetPageCount(); ++i)
            SetActivePage(i);
        for (CWnd* window : GetDescendants())
            window->SetFont(&m_font);
        SetActivePage(active);
        computePageRect();
        if (CPropertyPage* page = GetActivePage())
            page->MoveWindow(m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height(), true);
    }
    if (m_notifyTouch)
        notifyTouchWindow(m_touch, CCustomDialog::kTouchDialogMessage,
                          m_showOnTouch ? reinterpret_cast<WPARAM>(this) : 0, &m_touchPrevious);
    TranslateControls();
    return result;
}

void CCustomPropertySheet::endAboveNext(CRect& rect)
{
    if (CWnd* next = GetDlgItem(static_cast<int>(ID_WIZNEXT))) {
        CRect button;
        next->GetWindowRect(&button);
        ScreenToClient(&button);
        rect.bottom = button.top - 2;
    }
}

void CCustomPropertySheet::computePageRect()
{
    CTabCtrl* tabs = GetTabControl();
    if (IsWizard()) {
        tabs->ShowWindow(SW_HIDE);
        GetClientRect(&m_pageRect);
        endAboveNext(m_pageRect);
        return;
    }
    tabs->GetWindowRect(&m_pageRect);
    ScreenToClient(&m_pageRect);
    tabs->AdjustRect(false, &m_pageRect);
}

BOOL CCustomPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = static_cast<UINT>(LOWORD(static_cast<LPARAM>(wParam)));
    if (id == ID_APPLY_NOW || id == ID_WIZNEXT || id == ID_WIZFINISH)
        PostMessage(kResizePageMessage);
    return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CCustomPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == TCN_SELCHANGE)
        PostMessage(kResizePageMessage);
    return CPropertySheet::OnNotify(wParam, lParam, result);
}

void CCustomPropertySheet::OnResizePage()
{
    if (!m_resizePages)
        return;
    if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd())
        page->MoveWindow(m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height(), true);
}

void CCustomPropertySheet::OnSize(UINT type, int cx, int cy)
{
    CPropertySheet::OnSize(type, cx, cy);
    m_resizer.Move();
    GetClientRect(&m_pageRect);
    CTabCtrl* tabs = GetTabControl();
    if (!m_resizePages || !tabs->GetSafeHwnd())
        return;
    if (IsWizard()) {
        tabs->ShowWindow(SW_HIDE);
        endAboveNext(m_pageRect);
    }
    tabs->AdjustRect(false, &m_pageRect);
}

void CCustomPropertySheet::OnDestroy()
{
    if (m_notifyTouch)
        notifyTouchWindow(m_touch, CCustomDialog::kTouchDestroyedMessage, 0, nullptr);
    CPropertySheet::OnDestroy();
}

BOOL CCustomPropertySheet::OnEraseBkgnd(CDC* dc)
{
    if (!m_useBkColor)
        return CPropertySheet::OnEraseBkgnd(dc);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, m_bkColor);
    return true;
}

LRESULT CCustomPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kResizePageMessage) {
        OnResizePage();
        return 0;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}
