#include "Reporting/CReportPageOBGraphWnd.h"

#include "Measurements/COBTable.h"
#include "Reporting/CFormatDlg.h"
#include "Reporting/CMeasurementControl.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/CVxgGraph.h"
#include "Reporting/MmtCtrlInfo.h"
#include "commonui/LocalizedText.h"
#include "foundation/kvzXMLNode.h"
#include "Measurements/CMeasurementValue.h"
#include "platform/PathString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/ComboBoxMessages.h"
#include "Presets/CXMLSettings.h"
#include "sysutil/sysutil.h"
#include "widgets/print/CQPrint.h"

#include <algorithm>
#include <cmath>

namespace {

const wchar_t* const kGraphSettings = L"Settings\\Reporting";
const wchar_t* const kCurrentTag = L"[current]";
const wchar_t* const kTrendTag = L"[trend]";
const wchar_t* const kEFW = L"EFW";
constexpr int kMaxChartHeight = 233;
constexpr int kNarrowPage = 320;

struct PrintColours {
    COLORREF axes;
    COLORREF grid;
    COLORREF labels;
    COLORREF frame;
    COLORREF plot;
};

PrintColours coloursOf(const CVxgGraph& chart)
{
    return {chart.GetAxesColor(), chart.GetGridColor(), chart.GetLabelColor(), chart.GetFrameColor(),
            chart.GetPlotAreaColor()};
}

void applyColours(CVxgGraph& chart, const PrintColours& colours)
{
    chart.SetAxesColor(colours.axes);
    chart.SetGridColor(colours.grid);
    chart.SetLabelColor(colours.labels);
    chart.SetFrameColor(colours.frame);
    chart.SetPlotAreaColor(colours.plot);
}

} // namespace

CReportPageOBGraphWnd::CReportPageOBGraphWnd(const COLORREF colours[4], const COBTable* tables)
    : CReportPageWnd(colours),
      m_tables(tables),
      m_graphBuilder(tables)
{
    m_pageType = kPageType;
    m_customPrint = 1;
    m_strEFWMethod = CXMLSettings::GetAuthorTableValue(L"OB_EFW_ID", L"");
    if (m_strEFWMethod.IsEmpty())
        m_strEFWMethod = L"EARLYOB_EFW_HADLOCK_AC_BPD_FL";
}

CReportPageOBGraphWnd::~CReportPageOBGraphWnd() = default;

void CReportPageOBGraphWnd::GetReservedControls(std::vector<UINT>& ids, CStringArray& names) const
{
    CReportPageWnd::GetReservedControls(ids, names);
    ids.push_back(kListId);
    names.Add(GetStr("report.obgraphpage.control.mmtlist"));
    ids.push_back(kChartId);
    names.Add(GetStr("report.obgraphpage.control.chart"));
}

CWnd* CReportPageOBGraphWnd::AddReservedControl(int id, const CRect& rect)
{
    if (id == kListId)
        return AddListbox(kListId, rect, L"", L"", 0, 0, 0, 1);
    if (id == kChartId)
        return AddChart(kChartId, rect, 0, 1);
    return CReportPageWnd::AddReservedControl(id, rect);
}

LRESULT CReportPageOBGraphWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW)
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kListId && header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (change->uNewState & LVIS_SELECTED)
                UpdateGraph();
        }
    }
    if (message == WM_COMMAND && !OnCommand(wParam, lParam))
        return 0;
    return CReportPageWnd::WindowProc(message, wParam, lParam);
}

void CReportPageOBGraphWnd::OnShowWindow(BOOL show, UINT)
{
    if (!show)
        return;
    for (int i = 0; i < GetControlCount(); ++i) {
        _controlData* control = GetControl(i);
        switch (control->id) {
        case kListId: m_pMmtList = dynamic_cast<CListCtrl*>(control->wnd); break;
        case kChartId: m_pChart = dynamic_cast<CVxgGraph*>(control->wnd); break;
        case kFormatButtonId: m_pFormatButton = dynamic_cast<CButton*>(control->wnd); break;
        case kGATypeComboId: m_pGATypeCombo = dynamic_cast<CComboBox*>(control->wnd); break;
        default: break;
        }
        if (control->tag2.str() == kCurrentTag)
            m_pCurrentRadio = dynamic_cast<CButton*>(control->wnd);
        else if (control->tag2.str() == kTrendTag)
            m_pTrendRadio = dynamic_cast<CButton*>(control->wnd);
    }
    if (m_pGATypeCombo && m_pGATypeCombo->GetCount() == 0) {
        m_pGATypeCombo->SetItemData(m_pGATypeCombo->AddString(L"GA(LMP)"), kGAByLMP);
        m_pGATypeCombo->SetItemData(m_pGATypeCombo->AddString(L"GA(AUA)"), kGAByAUA);
        m_pGATypeCombo->SetCurSel(1);
        m_nGAType = kGAByAUA;
    }
    if (!m_bShown && m_pMmtList) {
        m_pMmtList->SetExtendedStyle(m_pMmtList->GetExtendedStyle() | LVS_EX_CHECKBOXES);
        const std::pair<const char*, int> columns[] = {
            {"reporting.obpage.print", 40}, {"reporting.obpage.measurement", 100}, {"reporting.obpage.author", 100}};
        for (int i = 0; i < 3; ++i) {
            const CString heading = GetStr(columns[i].first);
            LVCOLUMNW column;
            column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            column.fmt = LVCFMT_LEFT;
            column.cx = columns[i].second;
            column.pszText = heading.str().c_str();
            column.iSubItem = i;
            m_pMmtList->InsertColumn(i, &column);
        }
        if (GetReport() && GetReport()->GetMeasurementControl())
            GetReport()->GetMeasurementControl()->UpdateGraphPage();
    }
    if (m_pCurrentRadio && m_pTrendRadio) {
        const bool current = m_pCurrentRadio->GetCheck() != 0;
        const bool trend = m_pTrendRadio->GetCheck() != 0;
        if (!m_bShown) {
            m_pCurrentRadio->SetCheck(1);
            m_pTrendRadio->SetCheck(0);
            SetTrendMode(false);
        } else if (current && trend) {
            m_pTrendRadio->SetCheck(0);
        } else if (!current && !trend) {
            m_pCurrentRadio->SetCheck(1);
            SetTrendMode(false);
        } else {
            SetTrendMode(trend);
        }
    }
    m_bShown = 1;
}

bool CReportPageOBGraphWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int code = static_cast<int>(HIWORD(wParam));
    CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
    if (!window)
        return true;
    if (code == CBN_SELCHANGE && window == m_pGATypeCombo) {
        UpdateGraph();
        return true;
    }
    if (code != BN_CLICKED)
        return true;
    if (window == m_pFormatButton) {
        RunFormatDialog();
        return false;
    }
    if (const _controlData* control = GetControlByHWND(window->GetSafeHwnd())) {
        if (control->tag2.str() == kCurrentTag)
            SetTrendMode(false);
        else if (control->tag2.str() == kTrendTag)
            SetTrendMode(true);
    }
    return true;
}

void CReportPageOBGraphWnd::RunFormatDialog()
{
    if (GetReport())
        GetReport()->EnableCommands(0);
    CFormatDlg dialog(this);
    dialog.DoModal();
    if (GetReport())
        GetReport()->EnableCommands(1);
}

void CReportPageOBGraphWnd::SetGA(const CValue& byLMP, const CValue& byAUA)
{
    m_gaLMP = byLMP;
    m_gaAUA = byAUA;
}

void CReportPageOBGraphWnd::SetTrendMode(bool on)
{
    const int mode = on ? 1 : 0;
    const bool changed = mode != m_bTrend;
    m_bTrend = mode;
    if (on && m_exams.empty()) {
        // The exam folder lies in the patient's folder.
        std::filesystem::path exam(platform::toNativeSeparators(CReportPageWnd::GetExamPath().str()));
        if (!exam.has_filename())
            exam = exam.parent_path();
        GetExams(exam.parent_path().wstring(), m_exams);
    }
    if (changed)
        UpdateGraph();
}

void CReportPageOBGraphWnd::UpdateGraph()
{
    if (m_pGATypeCombo) {
        const int selected = m_pGATypeCombo->GetCurSel();
        m_nGAType = selected >= 0 ? static_cast<int>(m_pGATypeCombo->GetItemData(selected)) : 0;
    }
    if (!m_pMmtList)
        return;
    const int item = m_pMmtList->GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return;
    DrawRow(item, false);
}

void CReportPageOBGraphWnd::DrawRow(int item, bool forPrint)
{
    const CString name = m_pMmtList->GetItemText(item, 1);
    const CString author = m_pMmtList->GetItemText(item, 2);
    const LPARAM data = m_pMmtList->GetItemParam(item);
    if (name.str() == kEFW) {
        const auto* value = reinterpret_cast<const CValue*>(data);
        DrawCalcChart(name, author, value ? *value : CValue(0.0, CValue::UNIT_NONE), forPrint);
    } else {
        DrawMmtChart(name, author, reinterpret_cast<const MmtCtrlInfo*>(data), forPrint);
    }
}

int CReportPageOBGraphWnd::SelectNextGraph()
{
    return SelectRelative(1);
}

int CReportPageOBGraphWnd::SelectPreviousGraph()
{
    return SelectRelative(-1);
}

int CReportPageOBGraphWnd::SelectRelative(int step)
{
    if (!m_pMmtList)
        return -1;
    const int current = m_pMmtList->GetNextItem(-1, LVNI_SELECTED);
    if (current < 0)
        return -1;
    const int next = current + step;
    if (next < 0 || next >= m_pMmtList->GetItemCount())
        return current;
    m_pMmtList->SetItemState(current, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_pMmtList->SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateGraph();
    return next;
}

CValue CReportPageOBGraphWnd::SelectedGA(bool anyIsAUA) const
{
    if (m_nGAType == kGAByLMP)
        return m_gaLMP;
    if (m_nGAType == kGAByAUA || anyIsAUA)
        return m_gaAUA;
    return CValue(0.0, CValue::UNIT_WEEKS);
}

CString CReportPageOBGraphWnd::FormatNumber(const CValue& value)
{
    return value.getValue() == 0 ? CString() : CString(value.format(2, true));
}

void CReportPageOBGraphWnd::StartChart(const CString& name, const CString& author, bool forPrint)
{
    m_graphBuilder.Build(name.str().c_str(), author.str().c_str());
    if (!m_pChart)
        return;
    const CString range =
        m_tables ? m_tables->GetRangeText(name.str().c_str(), author.str().c_str(), nullptr, nullptr) : CString();
    CVxgGraph& chart = *m_pChart;
    chart.ClearChart();
    while (chart.GetLabelCount() > 0)
        chart.DeleteLabel(0);
    chart.SetLabelsEnabled(true);
    chart.AddLabel();
    chart.SetLabelText(range);
    chart.SetLabelX(m_graphBuilder.GetXMax() * 0.02);
    chart.SetLabelY(m_graphBuilder.GetYMax() * 0.90);
    chart.SetLabelTextColor(chart.GetLabelColor());
    chart.SetLabelBackColor(chart.GetPlotAreaColor());
    while (chart.GetSeriesCount() < 4)
        chart.AddSeries();
    const COLORREF curve = forPrint ? RGB(20, 20, 20) : RGB(255, 255, 255);
    for (short series = 0; series < 3; ++series) {
        chart.SelectSeries(series);
        chart.SetSeriesLineColor(curve);
        chart.SetSeriesPointColor(curve);
        if (series > 0)
            chart.SetSeriesLineStyle(2);
    }
    chart.SelectSeries(3);
    chart.SetSeriesPointColor(RGB(255, 50, 50));
    chart.SetSeriesLineStyle(5);
    chart.SetSeriesWidth(1);
    chart.SetSeriesPointSymbol(5);
    chart.SetSeriesSolidPoints(true);
    chart.SetXCaption(CString(m_graphBuilder.GetXTitle()));
    chart.SetYCaption(CString(m_graphBuilder.GetYTitle()));
    chart.SetWindowText(m_graphBuilder.GetTableName() + L" (" + author.str() + L")");
    chart.SetAxisRange(0, m_graphBuilder.GetXMax(), 0, m_graphBuilder.GetYMax());
    if (m_graphBuilder.GetMeanCurve().GetItemCount() <= 0)
        return;
    CPolynomialRegression* curves[] = {&m_graphBuilder.GetMeanCurve(), &m_graphBuilder.GetLowCurve(),
                                       &m_graphBuilder.GetHighCurve()};
    const int first = static_cast<int>(std::ceil(m_graphBuilder.GetFirstX()));
    const int last = static_cast<int>(std::floor(m_graphBuilder.GetLastX()));
    for (int week = first; week <= last; ++week) {
        for (short series = 0; series < 3; ++series) {
            if (curves[series]->GetItemCount() <= 0)
                continue;
            const double y = curves[series]->YLookup(week);
            if (y > 0)
                chart.AddPoint(week, y, series);
        }
    }
}

bool CReportPageOBGraphWnd::TrendUnit(const MmtCtrlInfo* row, CValue::UnitType& unit)
{
    if (!row)
        return false;
    if (!row->m_results.empty() && row->m_results.front()) {
        unit = row->m_results.front()->getValue().getUnit();
        return true;
    }
    if (row->m_isCalc == 1 || row->m_calculation) {
        unit = m_graphBuilder.GetYUnit();
        return true;
    }
    return false;
}

bool CReportPageOBGraphWnd::CalcTrendUnit(const CString& name, CValue::UnitType& unit) const
{
    const std::wstring& text = name.str();
    if (text == L"EFW") {
        unit = CValue::UNIT_G;
        return true;
    }
    if (text == L"FL/AC" || text == L"FL/BPD" || text == L"FL/HC" || text == L"HC/AC") {
        unit = m_graphBuilder.GetYUnit();
        return true;
    }
    return false;
}

void CReportPageOBGraphWnd::DrawMmtChart(const CString& name, const CString& author, const MmtCtrlInfo* row,
                                         bool forPrint)
{
    StartChart(name, author, forPrint);
    if (!m_pChart)
        return;
    if (m_bTrend) {
        CValue::UnitType unit = CValue::UNIT_UNKNOWN;
        if (TrendUnit(row, unit))
            PlotTrend(row->m_name, unit, nullptr);
        return;
    }
    if (!row || !row->m_isOb)
        return;
    const CValue ga = SelectedGA(false);
    if (m_nGAType == kGAByLMP)
        ReplaceTag(L"[GA_TYPE]", L"GA (LMP)", 0);
    else if (m_nGAType == kGAByAUA)
        ReplaceTag(L"[GA_TYPE]", L"GA (AUA)", 0);
    ReplaceTag(L"[GA]", FormatNumber(row->RowAge()), 0);
    ReplaceTag(L"[ga]", FormatNumber(ga), 0);
    ReplaceTag(L"[MMT_NAME]", row->m_name, 0);
    ReplaceTag(L"[MMT_VALUE]", FormatNumber(row->m_lastValue), 0);
    CValue value = row->m_lastValue;
    value.convert(m_graphBuilder.GetYUnit());
    m_pChart->AddPoint(ga.getValue(), value.getValue(), 3);
}

void CReportPageOBGraphWnd::DrawCalcChart(const CString& name, const CString& author, const CValue& value,
                                          bool forPrint)
{
    StartChart(name, author, forPrint);
    if (!m_pChart)
        return;
    if (m_bTrend) {
        CValue::UnitType unit = CValue::UNIT_UNKNOWN;
        if (CalcTrendUnit(name, unit))
            PlotTrend(name, unit, nullptr);
        return;
    }
    if (value.getValue() == 0)
        return;
    CValue ga = SelectedGA(true);
    ReplaceTag(L"[GA]", FormatNumber(ga), 0);
    ReplaceTag(L"[MMT_NAME]", kEFW, 0);
    ReplaceTag(L"[MMT_VALUE]", FormatNumber(value), 0);
    CValue shown = value;
    shown.convert(m_graphBuilder.GetYUnit());
    ga.convert(m_graphBuilder.GetXUnit());
    m_pChart->AddPoint(ga.getValue(), shown.getValue(), 3);
}

void CReportPageOBGraphWnd::GeneratePrintOutput(CQPrint& print)
{
    if (!m_pChart || !m_pMmtList || m_pMmtList->GetItemCount() == 0)
        return;
    CSize page;
    CSize drawing;
    print.GetPageDimension(page, false);
    print.GetDrawDimension(drawing, false);
    const int layout = page.cx >= kNarrowPage
                           ? sysutil::GetProfileIntW(kGraphSettings, L"Print Format", CFormatDlg::kTwoByThree)
                           : CFormatDlg::kOneByTwo;
    const int newPage = sysutil::GetProfileIntW(kGraphSettings, L"Graph NewPage", 1);
    const double fitted = layout == CFormatDlg::kOneByTwo ? drawing.cx / 1.33 : (drawing.cx - 5) / 2.66;
    const int height = static_cast<int>(std::min(fitted, static_cast<double>(kMaxChartHeight)));
    const int width = static_cast<int>(height * 1.33);
    if (newPage)
        print.NewPage();
    const PrintColours saved = coloursOf(*m_pChart);
    applyColours(*m_pChart, {RGB(10, 10, 10), RGB(200, 200, 200), RGB(0, 0, 0), RGB(250, 250, 250),
                             RGB(255, 255, 255)});
    std::vector<int> checked;
    for (int item = 0; item < m_pMmtList->GetItemCount(); ++item)
        if (m_pMmtList->GetCheck(item))
            checked.push_back(item);
    for (std::size_t i = 0; i < checked.size(); ++i) {
        DrawRow(checked[i], true);
        m_pChart->CopyToClipboard();
        CBitmap* bitmap = m_pChart->GetClipboardBitmap();
        CSize size(width, height);
        if (layout == CFormatDlg::kOneByTwo) {
            print.InsertBitmap(bitmap, 1, &size, 10, 1);
        } else if (i % 2 == 0) {
            print.InsertBitmap(bitmap, 2, &size, 0, i + 1 == checked.size() ? 1 : 0);
        } else {
            print.InsertBitmap(bitmap, 2, &size, width + 10, 1);
        }
    }
    applyColours(*m_pChart, saved);
    UpdateGraph();
}

void CReportPageOBGraphWnd::GenerateXMLOutput(kvzXMLNode& node)
{
    if (!m_pChart || !m_pMmtList || m_pMmtList->GetItemCount() == 0)
        return;
    for (int item = 0; item < m_pMmtList->GetItemCount(); ++item) {
        if (!m_pMmtList->GetCheck(item))
            continue;
        kvzXMLNode element = node.createElement(L"ob_graph", nullptr);
        const CString name = m_pMmtList->GetItemText(item, 1);
        const CString author = m_pMmtList->GetItemText(item, 2);
        const LPARAM data = m_pMmtList->GetItemParam(item);
        if (name.str() == kEFW) {
            const auto* value = reinterpret_cast<const CValue*>(data);
            WriteCalcChart(element, name, author, value ? *value : CValue(0.0, CValue::UNIT_NONE));
        } else {
            WriteMmtChart(element, name, author, reinterpret_cast<const MmtCtrlInfo*>(data));
        }
    }
    UpdateGraph();
}

void CReportPageOBGraphWnd::WriteChart(kvzXMLNode& element, const CString& name, const CString& author)
{
    m_graphBuilder.Build(name.str().c_str(), author.str().c_str());
    element.setAttribute(L"xAxisText", m_graphBuilder.GetXTitle());
    element.setAttribute(L"yAxisText", m_graphBuilder.GetYTitle());
    element.setAttribute(L"Name", m_graphBuilder.GetTableName() + L" (" + author.str() + L")");
    element.setAttributeInt(L"xAxisRange", m_graphBuilder.GetXMax());
    element.setAttributeInt(L"yAxisRange", m_graphBuilder.GetYMax());
    const CString range =
        m_tables ? m_tables->GetRangeText(name.str().c_str(), author.str().c_str(), nullptr, nullptr) : CString();
    element.setAttribute(L"Range", range.str());
    if (m_graphBuilder.GetMeanCurve().GetItemCount() <= 0)
        return;
    CPolynomialRegression* curves[] = {&m_graphBuilder.GetMeanCurve(), &m_graphBuilder.GetLowCurve(),
                                       &m_graphBuilder.GetHighCurve()};
    const wchar_t* const xs[] = {L"x1", L"x2", L"x3"};
    const wchar_t* const ys[] = {L"y1", L"y2", L"y3"};
    const int first = static_cast<int>(std::ceil(m_graphBuilder.GetFirstX()));
    const int last = static_cast<int>(std::floor(m_graphBuilder.GetLastX()));
    for (int week = first; week <= last; ++week) {
        kvzXMLNode point = element.createElement(L"point", nullptr);
        for (int curve = 0; curve < 3; ++curve) {
            if (curves[curve]->GetItemCount() <= 0)
                continue;
            const double y = curves[curve]->YLookup(week);
            if (y <= 0)
                continue;
            point.setAttributeInt(xs[curve], week);
            point.setAttributeDouble(ys[curve], y, 6);
        }
    }
}

void CReportPageOBGraphWnd::WriteMmtChart(kvzXMLNode& element, const CString& name, const CString& author,
                                          const MmtCtrlInfo* row)
{
    if (!m_pChart)
        return;
    WriteChart(element, name, author);
    if (m_bTrend) {
        CValue::UnitType unit = CValue::UNIT_UNKNOWN;
        if (TrendUnit(row, unit))
            PlotTrend(row->m_name, unit, &element);
        return;
    }
    if (!row || !row->m_isOb)
        return;
    CValue value = row->m_lastValue;
    value.convert(m_graphBuilder.GetYUnit());
    kvzXMLNode point = element.createElement(L"graphpoint", nullptr);
    point.setAttributeDouble(L"x", SelectedGA(false).getValue(), 6);
    point.setAttributeDouble(L"y", value.getValue(), 6);
}

void CReportPageOBGraphWnd::WriteCalcChart(kvzXMLNode& element, const CString& name, const CString& author,
                                           const CValue& value)
{
    if (!m_pChart)
        return;
    WriteChart(element, name, author);
    if (m_bTrend) {
        CValue::UnitType unit = CValue::UNIT_UNKNOWN;
        if (CalcTrendUnit(name, unit))
            PlotTrend(name, unit, &element);
        return;
    }
    if (value.getValue() == 0)
        return;
    CValue shown = value;
    shown.convert(m_graphBuilder.GetYUnit());
    CValue ga = SelectedGA(true);
    ga.convert(m_graphBuilder.GetXUnit());
    kvzXMLNode point = element.createElement(L"graphpoint", nullptr);
    point.setAttributeDouble(L"x", ga.getValue(), 6);
    point.setAttributeDouble(L"y", shown.getValue(), 6);
}
