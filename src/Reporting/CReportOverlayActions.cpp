#include "Reporting/CReportOverlay.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CApplication.h"
#include "Reporting/CMeasurementControl.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "Reporting/CReportThumbnailWnd.h"
#include "Reporting/CReportWnd.h"
#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "platform/WideFormat.h"
#include "platform/gui/TopLevelWindows.h"
#include "platform/gui/XTopLevelTitles.h"

namespace {

// The title of the external report viewer's window: while it is up, the
// report keys belong to it.
constexpr const wchar_t* kViewerWindowTitle = L"Tovix Report Viewer";

enum ReportAction {
    kNextPage = 0,
    kPreviousPage = 1,
    kExit = 2,
    kNextFetus = 6,
    kPreviousFetus = 7,
    kNormalView = 8,
    kDetailedView = 9,
    kNextGraph = 10,
    kPreviousGraph = 11,
    kObReport = 12,
    kObAnatomy = 13,
    kObGraph = 14,
    kEcgHr = 15,
    kMeasuredHr = 16,
    kNextHr = 18,
    kPreviousHr = 19,
};

bool viewerWindowExists()
{
    for (CWnd* window : TopLevelWindows()) {
        if (window->GetWindowText() == kViewerWindowTitle)
            return true;
    }
    // The viewer is another program: its window is the X server's.
    return platform::gui::xWindowTitled(kViewerWindowTitle);
}

wchar_t fetusLetter(int fetus)
{
    return static_cast<wchar_t>(L'A' + (fetus < 0 ? 0 : fetus));
}

// The first page of the kind, -1 when the report has none.
int firstPageOfKind(const CReportWnd& report, int kind)
{
    for (int i = 0; i < report.GetPageCount(1); ++i)
        if (report.GetPage(i)->GetPageType() == kind)
            return i;
    return -1;
}

} // namespace

void CReportOverlay::HandleAction(int action, int, int)
{
    DoCommand(action);
}

int CReportOverlay::DoCommand(int action)
{
    if (!m_commandsEnabled)
        return 0;
    if (m_pThumbnails)
        m_pThumbnails->ClosePreview();
    if (viewerWindowExists())
        return 0;

    CReportWnd* report = m_pReport;
    const int current = report ? report->GetCurPageIndex() : -1;
    CReportPageWnd* page = report ? report->GetPage(current) : nullptr;
    CMeasurementControl* sections = report ? report->GetMeasurementControl() : nullptr;
    int result = 0;
    switch (action) {
    case kPrintAction:
    case kSavePdfAction:
    case kPrintDefaultAction:
        result = PrintAction(action);
        break;
    case kNextPage:
        if (report && current < report->GetPageCount(1) - 1) {
            report->OpenPage(current + 1);
            SetPage(PageKey(report->GetID()), current + 1);
        }
        break;
    case kPreviousPage:
        if (report && current >= 1) {
            report->OpenPage(current - 1);
            SetPage(PageKey(report->GetID()), current - 1);
        }
        break;
    case kExit:
        CloseReport();
        break;
    case kNextFetus:
    case kPreviousFetus:
        if (m_pMeasurements) {
            SaveReport();
            if (action == kNextFetus)
                m_pMeasurements->NextFetus();
            else
                m_pMeasurements->PreviousFetus();
            ReloadReport(m_curAppID, m_detailedView, false);
        }
        break;
    case kNormalView:
    case kDetailedView:
        m_detailedView = action == kDetailedView ? 1 : 0;
        ReloadReport(m_curAppID, m_detailedView, true);
        break;
    case kNextGraph:
    case kPreviousGraph:
        if (page && page->GetPageType() == kGraphPage) {
            if (auto* graph = dynamic_cast<CReportPageOBGraphWnd*>(page))
                action == kNextGraph ? graph->SelectNextGraph() : graph->SelectPreviousGraph();
        }
        break;
    case kObReport:
        if (report)
            report->OpenPage(0);
        break;
    case kObAnatomy:
    case kObGraph:
        if (report && report->GetPageCount(1) > 0) {
            const int found = firstPageOfKind(*report, action == kObAnatomy ? kAnatomyPage : kGraphPage);
            if (found >= 0)
                report->OpenPage(found);
        }
        break;
    case kEcgHr:
    case kMeasuredHr:
        if (sections)
            sections->SetHRType(action == kEcgHr ? 0 : 1);
        break;
    case kNextHr:
    case kPreviousHr:
        if (sections)
            sections->SetHRType(action == kNextHr);
        break;
    default:
        // "App Changed" needs nothing here.
        break;
    }
    PublishButtonStates();
    return result;
}

void CReportOverlay::PublishButtonStates()
{
    const auto key = [this](int type, const wchar_t* method) {
        return ActionStateInfo(m_name, ActionStateType(type), method);
    };
    if (m_pMeasurements && IsObApp(m_curAppID)) {
        const std::wstring value = platform::wformat(L"%c/%c", fetusLetter(m_pMeasurements->GetCurrentFetus()),
                                                     fetusLetter(m_pMeasurements->GetFetusCount() - 1));
        ActionState::Signal(key(0, L"fetus"), GetStr("touchscreen.buttonlabelsreport.fetus").str(), value);
    }
    const bool fetuses = m_pMeasurements && m_pMeasurements->GetFetusCount() >= 2 && IsObApp(ActiveApp());
    ActionState::Signal(key(3, L"fetus"), fetuses ? 1 : 0);

    const int current = m_pReport ? m_pReport->GetCurPageIndex() : -1;
    const CReportPageWnd* page = m_pReport ? m_pReport->GetPage(current) : nullptr;
    if (page) {
        ActionState::Signal(key(0, L"page"), GetStr("touchscreen.buttonlabelsreport.pages").str(),
                            platform::wformat(L"%d/%d", current + 1, m_pReport->GetPageCount(1)));
        ActionState::Signal(key(3, L"graph"), page->GetPageType() == kGraphPage ? 1 : 0);
    } else {
        ActionState::Signal(key(3, L"graph"), 0);
    }
    ActionState::Signal(key(3, L"hr"), m_pReport && m_pReport->HasHR() ? 1 : 0);

    const CApplication active(static_cast<clinicalApps>(ActiveApp()));
    ActionState::Signal(key(2, L"Cardiac"), active.isCardiac() ? 1 : 0);
    ActionState::Signal(key(2, L"Vascular"), ActiveApp() == 4 ? 1 : 0);
    ActionState::Signal(key(2, L"OB"), active.isOb() ? 1 : 0);
}

BOOL CReportOverlay::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    CPoint client = point;
    ScreenToClient(&client);
    CRect area;
    GetClientRect(&area);
    if (area.PtInRect(client))
        DoCommand(delta > 0 ? kPreviousPage : kNextPage);
    return CWnd::OnMouseWheel(flags, delta, point);
}
