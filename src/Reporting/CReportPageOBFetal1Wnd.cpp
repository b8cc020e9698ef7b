#include "Reporting/CReportPageOBFetal1Wnd.h"

#include "Reporting/CCustomStatic.h"
#include "Reporting/FetalColumns.h"
#include "foundation/kvzXMLNode.h"
#include "platform/WideFormat.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/ComboBoxMessages.h"
#include "widgets/print/CQPrint.h"

#include <cwchar>

namespace {

const wchar_t* const kScore = L"[BIO_PROFILE]";

const FetalTags& fetal1Tags()
{
    static const FetalTags tags{{L"[FETAL_ABD_TITLE]"},   {L"[FETAL_ABD_TEXT]"},
                                {L"[FETAL_ABD]"},         {L"[BIO_PROFILE_TITLE]"},
                                {L"[BIO_PROFILE_TITLE2]"}, {L"[BIO_PROFILE_TEXT]"},
                                {kScore, L"[BIO_PROFILE_VALUE]"}};
    return tags;
}

// The leading decimal number of a score text; 0 when it has none.
int scoreOf(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

} // namespace

CReportPageOBFetal1Wnd::CReportPageOBFetal1Wnd(const COLORREF colours[4]) : CReportPageWnd(colours)
{
    m_pageType = kPageType;
    m_customPrint = 1;
}

CReportPageOBFetal1Wnd::~CReportPageOBFetal1Wnd() = default;

LRESULT CReportPageOBFetal1Wnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == static_cast<int>(CBN_SELCHANGE)) {
        const CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
        const _controlData* control = window ? GetControlByHWND(window->GetSafeHwnd()) : nullptr;
        if (control && control->tag.str() == kScore)
            UpdateProfileTotal();
    }
    return CReportPageWnd::WindowProc(message, wParam, lParam);
}

void CReportPageOBFetal1Wnd::UpdateProfileTotal()
{
    int sum = 0;
    int answered = 0;
    CCustomStatic* total = nullptr;
    for (int i = 0; i < GetControlCount(); ++i) {
        const _controlData& control = *GetControl(i);
        if (control.tag.str() == L"[BIO_PROFILE_VALUE]")
            total = dynamic_cast<CCustomStatic*>(control.wnd);
        if (control.type != eReportCombo || control.tag.str() != kScore)
            continue;
        const auto* combo = dynamic_cast<const CComboBox*>(control.wnd);
        const int at = combo ? combo->GetCurSel() : -1;
        const std::wstring text = at >= 0 ? combo->GetLBText(at) : std::wstring();
        if (text.empty())
            continue;
        ++answered;
        sum += scoreOf(text);
    }
    if (total)
        total->SetText(answered ? platform::wformat(L"%d / %d", sum, 2 * answered).c_str() : L"");
}

void CReportPageOBFetal1Wnd::GeneratePrintOutput(CQPrint& print)
{
    int regularSet = 0;
    int strongSet = 0;
    RegisterFetalFonts(print, regularSet, strongSet);
    FetalColumns columns = FetalColumns::Collect(*this, fetal1Tags(), &print, regularSet, strongSet);
    columns.DropEmpty(1);
    columns.DropEmpty(3);
    if (columns.columns[2].size() == 1 && columns.columns[3].empty())
        columns.columns[2].clear();
    bool printed = false;
    const auto title = [&print](const FetalEntry& entry) {
        if (entry.present)
            print.Print(entry.font, entry.text, PRINT_KEEPPOS, entry.x);
    };
    if (!columns.columns[1].empty()) {
        print.LineFeed(regularSet, 1);
        print.Line(0);
        title(columns.leftTitle);
        printed = true;
    }
    if (!columns.columns[3].empty()) {
        if (!printed) {
            print.LineFeed(regularSet, 1);
            print.Line(0);
        }
        title(columns.rightTitle);
        title(columns.rightTitle2);
        printed = true;
    }
    if (!printed)
        return;
    print.LineFeed(regularSet, 1);
    columns.PrintRows(print, regularSet);
}

void CReportPageOBFetal1Wnd::GenerateXMLOutput(kvzXMLNode& node)
{
    FetalColumns columns = FetalColumns::Collect(*this, fetal1Tags());
    columns.DropEmpty(1);
    columns.DropEmpty(3);
    columns.WriteXML(node);
}
