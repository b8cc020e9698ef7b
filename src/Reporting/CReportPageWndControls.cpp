#include "Reporting/CReportPageWnd.h"

#include "Reporting/CCustomCombo.h"
#include "Reporting/CReportBitmap.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/CVxgGraph.h"
#include "Reporting/ReportColours.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/MessageBox.h"
#include "widgets/print/CQPrint.h"

#include <algorithm>

namespace reportpagecontrols {

struct PrintText {
    int bit;
    const wchar_t* text;
};

constexpr PrintText kVisibility[] = {
    {kPrintVisible, L"visible"},
    {kPrintLinked, L"linked to other control"},
    {kPrintVisibleWithData, L"visible if contains data"},
};
constexpr PrintText kFonts[] = {
    {kPrintRegular, L"regular"},
    {kPrintBold, L"bold"},
    {kPrintHeading1, L"heading1"},
    {kPrintHeading2, L"heading2"},
};

std::wstring lowered(const CString& text)
{
    CString copy = text;
    copy.MakeLower();
    return copy.str();
}

template <std::size_t N>
int bitOfText(const PrintText (&table)[N], const std::wstring& text)
{
    for (const PrintText& entry : table)
        if (text == entry.text)
            return entry.bit;
    return 0;
}

} // namespace reportpagecontrols

void CReportPageWnd::ParsePrintSetting(int flags, CString& visibility, CString& font)
{
    using namespace reportpagecontrols;
    // 1 wins over 4, and 4 over 2.
    visibility = L"not visible";
    for (const PrintText& entry : kVisibility)
        if (flags & entry.bit) {
            visibility = entry.text;
            break;
        }
    for (const PrintText& entry : kFonts)
        if (flags & entry.bit) {
            font = entry.text;
            break;
        }
}

int CReportPageWnd::ParsePrintSetting(const CString& visibility, const CString& font)
{
    using namespace reportpagecontrols;
    const std::wstring shown = lowered(visibility);
    const int flags = bitOfText(kVisibility, shown);
    if (shown == L"not visible")
        return flags;
    return flags | bitOfText(kFonts, lowered(font));
}

CListCtrl* CReportPageWnd::AddListbox(int id, const CRect& rect, const CString& tag, const CString& tag2,
                                      int editMode, int readOnly, int generated, int printSetting)
{
    if (!GetSafeHwnd() || !CheckID(id))
        return nullptr;
    auto list = std::make_unique<CListCtrl>();
    const DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
    if (!list->Create(style, rect, this, static_cast<UINT>(id)))
        return nullptr;
    // Not WS_EX_TRANSPARENT: in this window layer it lets the pointer fall
    // through, and the operator could not tick the list.
    list->ModifyStyleEx(0, WS_EX_NOPARENTNOTIFY | WS_EX_DLGMODALFRAME);
    list->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    list->SetBkColor(m_colours[kPageControlColour]);
    list->SetTextBkColor(m_colours[kPageControlColour]);
    list->SetTextColor(kReportTextColour);
    if (readOnly)
        list->EnableWindow(false);
    auto record = NewRecord(eReportList, id, rect, tag, tag2, editMode, generated, printSetting);
    record->readOnly = readOnly;
    return Append(std::move(record), std::move(list));
}

CVxgGraph* CReportPageWnd::AddChart(int id, const CRect& rect, int generated, int printSetting)
{
    if (!GetSafeHwnd() || !CheckID(id))
        return nullptr;
    auto chart = std::make_unique<CVxgGraph>();
    auto record = NewRecord(eReportChart, id, rect, CString(), CString(), 0, generated, printSetting);
    if (!chart->Create(nullptr, L"Chart", WS_CHILD | WS_VISIBLE, rect, this, static_cast<UINT>(id), nullptr, false,
                       nullptr)) {
        AppendRecord(std::move(record), nullptr);
        return nullptr;
    }
    chart->SetWindowText(L"graph title");
    chart->SetXCaption(L"X axis");
    chart->SetYCaption(L"Y axis");
    chart->SetGridColor(m_colours[kPageChartColour]);
    chart->SetProperty7(true);
    chart->SetPlotAreaColor(m_colours[kPageSecondChartColour]);
    chart->SetProperty23(1);
    chart->SetFrameColor(m_colours[kPageBackgroundColour]);
    chart->SetAxesColor(0xFAFAFA);
    chart->SetLabelColor(0xFFFFFF);
    return Append(std::move(record), std::move(chart));
}

CWnd* CReportPageWnd::AddBitmap(int id, const CRect& rect, const CString& path, int generated, int printSetting)
{
    if (!GetSafeHwnd() || !CheckID(id) || !CheckReservedID(id))
        return nullptr;
    auto picture = std::make_unique<CReportBitmap>();
    if (!picture->Create(path, rect, this, static_cast<UINT>(id)))
        return nullptr;
    return Append(NewRecord(eReportBitmap, id, rect, path, CString(), 0, generated, printSetting), std::move(picture));
}

void CReportPageWnd::SortControls()
{
    const auto before = [](const _controlData& a, const _controlData& b) {
        return a.rect.top < b.rect.top || (a.rect.top == b.rect.top && a.rect.left < b.rect.left);
    };
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 1; i < m_controls.size(); ++i) {
            if (!before(*m_controls[i], *m_controls[i - 1]))
                continue;
            std::swap(m_controls[i], m_controls[i - 1]);
            std::swap(m_windows[i], m_windows[i - 1]);
            swapped = true;
        }
    }
}

void CReportPageWnd::SetReadOnly(_controlData* control, int readOnly)
{
    if (!control || control->readOnly == readOnly)
        return;
    if (control->type == eReportEdit) {
        control->readOnly = readOnly;
        if (auto* edit = dynamic_cast<CEdit*>(control->wnd))
            edit->SetReadOnly(readOnly != 0);
    } else if (control->type == eReportCheckbox || control->type == eReportRadio) {
        control->readOnly = readOnly;
        if (control->wnd)
            control->wnd->EnableWindow(readOnly == 0);
    }
}

void CReportPageWnd::SetListOnlyCombo(_controlData* control, int listOnly)
{
    if (!control || control->type != eReportCombo || !control->wnd)
        return;
    const auto at = std::find_if(m_controls.begin(), m_controls.end(),
                                 [control](const auto& record) { return record.get() == control; });
    if (at == m_controls.end())
        return;
    const auto index = at - m_controls.begin();
    std::unique_ptr<_controlData> old = std::move(*at);
    std::unique_ptr<CWnd> oldWindow = std::move(m_windows[static_cast<std::size_t>(index)]);
    ForgetRecord(old.get());
    m_controls.erase(at);
    m_windows.erase(m_windows.begin() + index);

    old->dropList = listOnly;
    if (!listOnly)
        old->readOnly = 0;
    // The old box is given back when the new one is not made, so the page
    // never loses the control.
    if (!AddControl(old.get()) || CheckID(old->id)) {
        RememberRecord(old.get());
        m_controls.insert(m_controls.begin() + index, std::move(old));
        m_windows.insert(m_windows.begin() + index, std::move(oldWindow));
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("report.comboboxfailed").str(), L"");
        return;
    }
    oldWindow->DestroyWindow();
}

void CReportPageWnd::AddPatientInfoRects(std::vector<CRect>& rects) const
{
    for (const auto& record : m_controls)
        if (record->tag.str() == L"[Name]" || record->tag.str() == L"[MasterID]")
            rects.push_back(record->rect);
}

void CReportPageWnd::SetReportHR(int heartRate)
{
    m_reportHR = heartRate;
    if (m_report)
        m_report->SetReportHR(heartRate);
}

CFont* CReportPageWnd::PrintFont(CQPrint& print, const _controlData& control, int regularSet, int strongSet)
{
    constexpr int kLargeFontSize = 140;
    const int flags = control.printSetting;
    if (flags & kPrintRegular)
        return print.SetActiveFont(regularSet, FACE_NORMAL);
    if (flags & kPrintBold)
        return print.SetActiveFont(regularSet, FACE_BOLD);
    if (flags & kPrintHeading1)
        return print.SetActiveFont(regularSet, FACE_SECOND_BOLD);
    if (flags & kPrintHeading2 || control.fontSize >= kLargeFontSize)
        return print.SetActiveFont(strongSet, FACE_BOLD);
    return print.SetActiveFont(regularSet, FACE_NORMAL);
}

void CReportPageWnd::GeneratePrintOutput(CQPrint&) {}

void CReportPageWnd::GenerateXMLOutput(kvzXMLNode&) {}

CWnd* CReportPageWnd::AddReservedControl(int, const CRect&)
{
    return nullptr;
}
