/*
 * Runs a set of property pages behind a tab control, as a modal dialog with buttons, a wizard, or
 * a child window without buttons. The window's template is computed from the pages' templates;
 * OnInitDialog then creates the page windows and their tabs, and SetActivePage places and shows
 * one of them. Page and tab share one index, so m_pages and the tab items must be changed
 * together. Applying goes through the pages in order, and closing depends on their consent.
 */
#include "platform/gui/CPropertySheet.h"

#include "platform/gui/TabPages.h"

#include <algorithm>

namespace {

// Sheet layout in dialog units: margins, the tab row, the buttons.
constexpr int kSheetMargin = 4;
// Dialog units scale with the dialog's font, so these are not pixels.
constexpr int kTabRowHeight = 16;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

} // namespace

// The starting page is not checked here, as pages may still be added; OnInitDialog brings it into
// range.
CPropertySheet::CPropertySheet(const wchar_t* caption, CWnd* parent, UINT selectPage)
    : CDialog(0, parent), m_caption(caption ? caption : L""), m_active(static_cast<int>(selectPage))
{
}

CPropertySheet::~CPropertySheet()
{
    // The window goes while m_tabs and m_pages still exist; the base destructor would run after
    // they are gone.
    DestroyWindow();
}

// Before the sheet has a window the page is only remembered, and OnInitDialog makes its window and
// tab. The sheet stores the pointer and does not delete the page, so the page must stay alive
// while it is listed.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    m_pages.push_back(page);
    if (!GetSafeHwnd())
        return;
    page->CreatePage(this);
    // Converted to CWnd* before the integer cast, so whoever reads the item data must cast it back
    // to CWnd*, not to CPropertyPage*.
    m_tabs.InsertItem(m_tabs.GetItemCount(), page->caption(), reinterpret_cast<LPARAM>(static_cast<CWnd*>(page)));
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    // Taken before erase, which invalidates the iterator; the same index names the tab to delete.
    const int index = static_cast<int>(it - m_pages.begin());
    m_pages.erase(it);
    if (m_tabs.GetSafeHwnd())
        m_tabs.DeleteItem(index);
    page->DestroyWindow();
    // Keeps the index inside the list: with three pages and the last active, removing one moves it
    // from 2 to 1. An empty list gives 0.
    if (m_active >= GetPageCount())
        m_active = std::max(GetPageCount() - 1, 0);
}

// Makes the sheet as a child of parent, wholly filled by the tab control. There are no buttons, so
// the host applies the pages through PressButton.
BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    (void)exStyle;
    const CSize page = pageSize();
    DialogTemplate sheet;
    sheet.cx = page.cx + 2 * kSheetMargin;
    sheet.cy = page.cy + kTabRowHeight + kSheetMargin;
    sheet.style = (style & ~WS_POPUP) | WS_CHILD;
    sheet.items.push_back({L"SysTabControl32", L"", AFX_IDC_TAB_CONTROL, 0, 0, sheet.cx, sheet.cy, WS_VISIBLE});
    return CreateIndirect(sheet, parent);
}

BOOL CPropertySheet::PressButton(int button)
{
    if (button != PSBTN_OK && button != PSBTN_APPLYNOW)
        return false;
    // OK and Apply do the same here: neither closes the window.
    return applyPages();
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

// Takes the largest width and the largest height separately, so pages of 200x80 and 150x120 give
// 200x120. Pages whose template is not found don't count.
CSize CPropertySheet::pageSize() const
{
    CSize size(0, 0);
    for (CPropertyPage* page : m_pages)
        if (const DialogTemplate* found =
                platform::gui::findDialogTemplate(platform::resources::currentModule(), page->templateId())) {
            size.cx = std::max<std::int32_t>(size.cx, found->cx);
            size.cy = std::max<std::int32_t>(size.cy, found->cy);
        }
    return size;
}

DialogTemplate CPropertySheet::sheetTemplate() const
{
    DialogTemplate sheet;
    const CSize page = pageSize();
    const int pageWidth = page.cx;
    const int pageHeight = page.cy;
    if (!m_pages.empty())
        if (const DialogTemplate* first =
                platform::gui::findDialogTemplate(platform::resources::currentModule(), m_pages.front()->templateId())) {
            // The sheet takes the first page's font so that its dialog units measure the same as
            // that page's.
            sheet.fontName = first->fontName;
            sheet.pointSize = first->pointSize;
        }
    // For a 200x100 page the tab control is 208x120 and the sheet 216x146, which leaves a margin
    // around the control and the button row.
    const int tabWidth = pageWidth + 2 * kSheetMargin;
    const int tabHeight = pageHeight + kTabRowHeight + kSheetMargin;
    sheet.cx = tabWidth + 2 * kSheetMargin;
    sheet.cy = tabHeight + kButtonHeight + 3 * kSheetMargin;
    sheet.style = SheetStyle();
    sheet.caption = m_caption;
    sheet.items.push_back({L"SysTabControl32", L"", AFX_IDC_TAB_CONTROL, kSheetMargin, kSheetMargin, tabWidth,
                           tabHeight, WS_VISIBLE});
    const std::vector<std::pair<UINT, const wchar_t*>> buttons =
        IsWizard() ? std::vector<std::pair<UINT, const wchar_t*>>{{ID_WIZNEXT, L"Next >"},
                                                                   {ID_WIZFINISH, L"Finish"},
                                                                   {IDCANCEL, L"Cancel"}}
                   : std::vector<std::pair<UINT, const wchar_t*>>{
                         {IDOK, L"OK"}, {IDCANCEL, L"Cancel"}, {ID_APPLY_NOW, L"Apply"}};
    // Aligns the row to the right margin; the last term drops the gap after the final button. At a
    // width of 216, three buttons start at 54, 108 and 162, and the last ends at 212.
    int x = sheet.cx - kSheetMargin - static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) + kButtonGap;
    const int y = sheet.cy - kSheetMargin - kButtonHeight;
    for (const auto& [id, text] : buttons) {
        sheet.items.push_back({L"Button", text, id, x, y, kButtonWidth, kButtonHeight, WS_VISIBLE | WS_TABSTOP});
        x += kButtonWidth + kButtonGap;
    }
    return sheet;
}

int CPropertySheet::DoModal()
{
    // Must come first, since sheetTemplate measures the pages listed at that moment.
    BuildPropPageArray();
    return RunModalIndirect(sheetTemplate());
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    CDataExchange exchange(this, false);
    // Ties m_tabs to the control made from the template; the tabs inserted below need it.
    DDX_Control(&exchange, static_cast<int>(AFX_IDC_TAB_CONTROL), m_tabs);
    for (CPropertyPage* page : m_pages) {
        page->CreatePage(this);
        m_tabs.InsertItem(m_tabs.GetItemCount(), page->caption(), reinterpret_cast<LPARAM>(static_cast<CWnd*>(page)));
    }
    // A wizard keeps the tab control for page switching but hides the row, leaving Next to move
    // on.
    if (IsWizard())
        m_tabs.ShowWindow(SW_HIDE);
    // A starting index past the end selects the last page. Without pages the index is 0 and
    // SetActivePage just answers false.
    SetActivePage(std::clamp(m_active, 0, std::max(GetPageCount() - 1, 0)));
    return true;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    CPropertyPage* page = GetPage(index);
    // Refuses an index outside the list and a page without a window, leaving m_active unchanged.
    if (!page || !page->GetSafeHwnd())
        return false;
    m_active = index;
    m_tabs.SetCurSel(index);
    const TabPages pages(m_tabs);
    // Measured at each switch, so the page fits the tab control's present size before it is shown.
    const CRect area = pages.displayArea();
    page->MoveWindow(area.left, area.top, area.Width(), area.Height(), true);
    pages.showSelected();
    return true;
}

// Stops at the first page that refuses; the pages before it have already been applied and are not
// rolled back. Pages without a window are skipped.
BOOL CPropertySheet::applyPages()
{
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd() && !page->OnApply())
            return false;
    return true;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(static_cast<LPARAM>(wParam))) {
    case IDOK:
        // A refusing page keeps the sheet open, yet the command still counts as handled.
        if (applyPages())
            EndDialog(IDOK);
        return true;
    case ID_APPLY_NOW:
        applyPages();
        return true;
    case ID_WIZNEXT:
        // On the last page the index is out of range, so nothing changes.
        SetActivePage(m_active + 1);
        return true;
    case ID_WIZFINISH:
        if (applyPages())
            EndDialog(static_cast<int>(ID_WIZFINISH));
        return true;
    default:
        // Cancel has no case here and is left to CDialog.
        return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // By the time this arrives the tab control has its new selection, so the page is brought into
    // line with it. The base class still sees the notification afterwards.
    if (header && header->idFrom == AFX_IDC_TAB_CONTROL && header->code == TCN_SELCHANGE)
        SetActivePage(m_tabs.GetCurSel());
    return CDialog::OnNotify(wParam, lParam, result);
}
