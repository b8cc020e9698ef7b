#include "Reporting/CReportWnd.h"

#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "platform/WideFormat.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListCtrl.h"

CCustomEdit* CReportWnd::AddHeaderEdit(int id, const CRect& rect, const CString& text, const CString& tag, int align,
                                       int readOnly, int multiline, int printSetting)
{
    if (!GetSafeHwnd())
        return nullptr;
    // Header edits are printed, never shown.
    auto edit = CReportPageWnd::MakeEdit(this, id, rect, text, align, readOnly, multiline, false, false);
    if (!edit)
        return nullptr;
    auto record = std::make_unique<_controlData>();
    record->type = eReportEdit;
    record->id = id;
    record->rect = rect;
    record->tag = tag;
    record->readOnly = readOnly;
    record->multiline = multiline;
    record->printSetting = printSetting;
    record->wnd = edit.get();
    CCustomEdit* made = edit.get();
    m_header.push_back(std::move(record));
    m_headerWindows.push_back(std::move(edit));
    return made;
}

CCustomStatic* CReportWnd::AddHeaderStatic(int id, const CRect& rect, const CString& text, const CString& tag,
                                           int fontSize, int align, int printSetting)
{
    if (!GetSafeHwnd())
        return nullptr;
    auto label =
        CReportPageWnd::MakeStatic(this, m_colours[kPageBackgroundColour], id, rect, text, fontSize, align);
    if (!label)
        return nullptr;
    auto record = std::make_unique<_controlData>();
    record->type = eReportStatic;
    record->id = id;
    record->rect = rect;
    record->tag = tag;
    record->fontSize = fontSize;
    record->align = align;
    record->printSetting = printSetting;
    record->wnd = label.get();
    CCustomStatic* made = label.get();
    m_header.push_back(std::move(record));
    m_headerWindows.push_back(std::move(label));
    return made;
}

_controlData* CReportWnd::AddHeaderLine(const CPoint& from, const CPoint& to, int printSetting)
{
    auto record = std::make_unique<_controlData>();
    record->type = eReportLine;
    record->id = kHeaderLineId;
    record->rect = CRect(from.x, from.y, to.x, to.y);
    record->printSetting = printSetting;
    m_header.push_back(std::move(record));
    m_headerWindows.push_back(nullptr);
    return m_header.back().get();
}

_controlData* CReportWnd::GetHeaderControl(int index) const
{
    return index >= 0 && index < GetHeaderCount() ? m_header[static_cast<std::size_t>(index)].get() : nullptr;
}

void CReportWnd::RemoveHeader()
{
    CReportPageWnd::DestroyWindows(m_headerWindows);
    m_header.clear();
}

_controlData* CReportWnd::GetControl(int id) const
{
    for (const auto& page : m_pages)
        if (_controlData* control = page->GetControlByID(id))
            return control;
    return nullptr;
}

_controlData* CReportWnd::GetControl(HWND window) const
{
    for (const auto& page : m_pages)
        if (_controlData* control = page->GetControlByHWND(window))
            return control;
    return nullptr;
}

_controlData* CReportWnd::GetControl(const wchar_t* tag) const
{
    for (const auto& page : m_pages)
        if (_controlData* control = page->GetControlByTag(tag))
            return control;
    return nullptr;
}

CString CReportWnd::GetControlText(const _controlData& control)
{
    if (!control.wnd)
        return CString();
    switch (control.type) {
    case eReportEdit:
    case eReportCheckbox:
    case eReportRadio:
        return CString(control.wnd->GetWindowText());
    case eReportStatic:
        return CReportPageWnd::GetControlText(control);
    case eReportCombo: {
        const auto* combo = dynamic_cast<const CComboBox*>(control.wnd);
        const int selected = combo ? combo->GetCurSel() : -1;
        return selected >= 0 ? CString(combo->GetLBText(selected)) : CString();
    }
    default:
        return CString();
    }
}

BOOL CReportWnd::ReplaceTag(const CString& tag, const CString& value, int asTooltip)
{
    bool found = false;
    for (const auto& record : m_header)
        found = CReportPageWnd::ReplaceTagIn(*record, tag, value, asTooltip) || found;
    for (const auto& page : m_pages)
        found = page->ReplaceTag(tag, value, asTooltip) || found;
    return found;
}

CString CReportWnd::GetTagData(const CString& name) const
{
    for (const auto& page : m_pages) {
        const CString data = page->GetTagData(name);
        if (!data.IsEmpty())
            return data;
    }
    return CString();
}

CString CReportWnd::GetPrintedTagData(const CString& name) const
{
    const CString data = GetTagData(name);
    return data.IsEmpty() ? CReportPageWnd::TagDataIn(m_header, name) : data;
}

void CReportWnd::SetPageNumbers()
{
    const int count = GetPageCount(true);
    for (int i = 0; i < count; ++i) {
        const CString number(platform::wformat(L"Page %d/%d", i + 1, count));
        m_pages[static_cast<std::size_t>(i)]->ReplaceTag(L"[PAGE]", number, 0);
    }
}

std::vector<CRect> CReportWnd::GetPatientInfoRects() const
{
    std::vector<CRect> rects;
    if (CReportPageWnd* page = GetPage(m_curPage))
        page->AddPatientInfoRects(rects);
    return rects;
}

void CReportWnd::LockControls(bool forReview)
{
    for (const auto& page : m_pages)
        for (int i = 0; i < page->GetControlCount(); ++i) {
            _controlData& control = *page->GetControl(i);
            if (!control.wnd)
                continue;
            const bool edit = control.type == eReportEdit;
            const bool switchable = control.type == eReportCheckbox || control.type == eReportRadio ||
                                    control.type == eReportCombo || control.type == eReportList ||
                                    control.type == eReportButton;
            if (!edit && !switchable)
                continue;
            const bool reviewField = control.tag.str() == L"review" || control.tag2.str() == L"review_feedback";
            const bool locked = !(forReview && reviewField);
            if (edit) {
                if (auto* box = dynamic_cast<CEdit*>(control.wnd))
                    box->SetReadOnly(locked);
            } else {
                control.wnd->EnableWindow(!locked);
            }
            control.readOnly = locked ? 1 : 0;
            if (locked)
                control.tag2 = L"disabled";
        }
}

void CReportWnd::LockReport()
{
    LockControls(false);
}

void CReportWnd::LockReportForReview()
{
    LockControls(true);
}
