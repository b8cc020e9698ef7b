#include "Reporting/CReportOverlay.h"

#include "Measurements/CMeasurementCollection.h"
#include "Patient/Patient.h"
#include "Reporting/CReportThumbnailWnd.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/CSaveTemplateDlg.h"
#include "Reporting/ReportFileName.h"
#include "Reporting/ReportingModule.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/ShowCursorHelper.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/kvzLogger.h"
#include "widgets/CManageDllResourceState.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

#define OVERLAY_LOG_INFO kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)

void sendToMainWindow(UINT message, WPARAM wParam)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(message, wParam, 0);
}

bool nameHoldsEmed(const CString& name)
{
    std::wstring lower = name.str();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower.find(L"emed") != std::wstring::npos;
}

CEntity studyRecord(const CString& studyFolder)
{
    return CEntity((studyFolder.str() + L"study.xml").c_str(), 0);
}

} // namespace

std::unique_ptr<CReportWnd> CReportOverlay::NewReport()
{
    if (m_pMeasurements)
        return std::make_unique<CReportWnd>(m_pMeasurements, m_obTables, m_obRatioTables, m_colours, this);
    return std::make_unique<CReportWnd>(m_colours, this);
}

void CReportOverlay::SetCurrent(std::unique_ptr<CReportWnd> report)
{
    m_ownedReport = std::move(report);
    m_pReport = m_ownedReport.get();
}

void CReportOverlay::SetCurrentTemplate(CReportWnd* report)
{
    m_ownedReport.reset();
    m_pReport = report;
}

void CReportOverlay::DropCurrent(bool log)
{
    if (!m_pReport)
        return;
    if (log)
        OVERLAY_LOG_INFO(L"Closing current report %d %s", m_pReport->GetID(), m_pReport->GetName().str().c_str());
    if (m_ownedReport) {
        DestroyReport(*m_ownedReport);
        m_ownedReport.reset();
    } else {
        // A template of the list, opened for editing: the list keeps it.
        m_pReport->CloseReport(1);
    }
    m_pReport = nullptr;
}

int CReportOverlay::GetPage(int key) const
{
    const auto found = m_pageMemory.find(key);
    return found == m_pageMemory.end() ? 0 : found->second;
}

void CReportOverlay::SetPage(int key, int page)
{
    m_pageMemory[key] = page;
}

int CReportOverlay::PageKey(int reportId) const
{
    const int fetus = m_pMeasurements ? m_pMeasurements->GetCurrentFetus() : -1;
    return reportId + (fetus == -1 ? 0 : fetus);
}

void CReportOverlay::PrepareOpening(int show, bool freshCursorGuard)
{
    m_closeBlocked = 0;
    m_openedVisibly = show;
    ShowImageButtons(1);
    if (m_pStudyreview && m_pStudyreview->GetSafeHwnd())
        m_pStudyreview->ShowWindow(SW_HIDE);
    if (freshCursorGuard || !m_pCursorGuard) {
        m_pCursorGuard.reset();
        m_pCursorGuard = std::make_unique<ShowCursorHelper>(false);
    }
}

std::unique_ptr<CReportWnd> CReportOverlay::ReportFromTemplates(int app, int defaultId, int templateApp)
{
    if (CReportWnd* chosen = defaultId != -1 ? GetTemplateByID(defaultId) : nullptr) {
        std::unique_ptr<CReportWnd> report = NewReport();
        if (report->CreateReport(chosen->GetName(), kReportDocument, m_curAppID, chosen->GetID(), this) &&
            report->CopyReport(chosen, 1)) {
            OVERLAY_LOG_INFO(L"Creating report %d %s based on reportID %d", report->GetID(),
                             report->GetName().str().c_str(), defaultId);
            return report;
        }
        DestroyReport(*report);
    }

    for (const auto& candidate : m_templates) {
        if (candidate->GetAppID() != templateApp)
            continue;
        std::unique_ptr<CReportWnd> report = NewReport();
        if (!report->CreateReport(candidate->GetName(), kReportDocument, candidate->GetAppID(), candidate->GetID(),
                                  this))
            continue;
        if (candidate->GetAppID() == -1)
            report->SetReportInfo(GetAppName(m_curAppID), m_curAppID, candidate->GetID());
        if (!report->CopyReport(candidate.get(), candidate->GetAppID() != -1)) {
            DestroyReport(*report);
            continue;
        }
        report->SetAppID(m_curAppID);
        report->SetName(GetAppName(m_curAppID));
        OVERLAY_LOG_INFO(L"Creating report %d %s based on appID %d", report->GetID(), report->GetName().str().c_str(),
                         templateApp);
        return report;
    }

    CReportWnd* generic = GetTemplateByApp(-1);
    if (app == -1 || !generic)
        return nullptr;
    OVERLAY_LOG_INFO(L"Opening default report.");
    std::unique_ptr<CReportWnd> report = NewReport();
    if (report->CreateReport(generic->GetName(), kReportDocument, -1, generic->GetID(), this)) {
        report->SetReportInfo(GetAppName(app), app, generic->GetID());
        if (report->CopyReport(generic, 0))
            return report;
    }
    DestroyReport(*report);
    return nullptr;
}

int CReportOverlay::OpenReport(int app, int, int show, int detailed)
{
    PrepareOpening(show, false);
    const int defaultId = GetDefaultReportID(app);
    OVERLAY_LOG_INFO(L"Default appID=%d reportID=%d", app, defaultId);
    std::unique_ptr<CReportWnd> loaded = LoadReportFromStudy(app, defaultId);
    const int templateApp = IsObApp(app) ? 1 : app;
    DropCurrent(true);
    if (!loaded)
        loaded = ReportFromTemplates(app, defaultId, templateApp);
    if (!loaded)
        return 0;
    SetCurrent(std::move(loaded));
    if (show)
        ShowWindow(SW_SHOW);
    // Every obstetric application shares the templates of application 1;
    // the remembered page is the application's own, per fetus.
    const int page = IsObApp(app) || IsObApp(templateApp) ? GetPage(PageKey(m_pReport->GetID())) : 0;
    OVERLAY_LOG_INFO(L"Opening report %d %s", m_pReport->GetID(), m_pReport->GetName().str().c_str());
    m_pReport->OpenReport(0);
    GenerateData(detailed);
    m_pReport->OpenPage(page);
    PublishButtonStates();
    return 1;
}

int CReportOverlay::OpenReport(const CString& path, int, int show, int detailed)
{
    PrepareOpening(show, true);
    std::unique_ptr<CReportWnd> loaded = LoadReportFromStudyPath(path, 1, -1, -1);
    DropCurrent(true);
    if (!loaded)
        return 0;
    if (show)
        ShowWindow(SW_SHOW);
    loaded->OpenReport(0);
    SetCurrent(std::move(loaded));
    SetCurAppID(m_pReport->GetAppID());
    if (nameHoldsEmed(m_pReport->GetName()))
        m_pReport->PopulateMeasurements();
    else
        GenerateData(detailed);
    const int page = GetPage(m_pReport->GetID());
    if (page > 0)
        m_pReport->OpenPage(page);
    PublishButtonStates();
    return 1;
}

void CReportOverlay::GenerateData(int detailed)
{
    if (!m_pReport)
        return;
    if (m_pReport->GetExamPath().IsEmpty())
        m_pReport->SetExamPath(m_studyPath);
    m_pReport->GenerateMmtData(detailed);
    m_pReport->GenerateIndications();
    m_pReport->LoadXMLData(m_patient);
    m_pReport->LoadXMLData(studyRecord(m_studyPath));
}

void CReportOverlay::ReloadReport(int app, int detailed, bool saveFirst)
{
    if (saveFirst)
        SaveReport();
    const CString examPath = m_pReport ? m_pReport->GetExamPath() : CString();
    DropCurrent(false);
    SetCurAppID(app);
    if (!OpenReport(app, 0, 1, detailed) || !m_pReport)
        return;
    m_pReport->SetExamPath(examPath);
    m_pReport->LoadXMLData(m_patient);
    m_pReport->LoadXMLData(studyRecord(m_studyPath));
}

void CReportOverlay::OpenEmedMasterTemplate(int templateId)
{
    m_closeBlocked = 1;
    AppListReset();
    DropCurrent(true);
    sendToMainWindow(kEmedTemplateMessage, 1);
    ShowImageButtons(0);
    ShowAppList(0);
    for (const auto& candidate : m_templates) {
        CReportWnd* master = candidate.get();
        if (templateId < 0 ? master->GetID() != templateId || master->GetAppID() != templateId
                           : master->GetID() != templateId)
            continue;
        if (templateId >= 0 && master->GetType() == kReportUserTemplate) {
            ShowWindow(SW_SHOW);
            SetCurrentTemplate(master);
            m_pReport->OpenReport(0);
            return;
        }
        if (templateId >= 0 && master->GetType() != kReportMasterTemplate)
            return;
        std::unique_ptr<CReportWnd> copy = NewReport();
        if (copy->CreateReport(L"unnamed template", kReportUserTemplate, master->GetAppID(), LowestFreeId(m_templates),
                               this) &&
            copy->CopyReport(master, 0)) {
            ShowWindow(SW_SHOW);
            SetCurrent(std::move(copy));
            m_pReport->OpenReport(0);
        } else {
            DestroyReport(*copy);
        }
        return;
    }
}

bool CReportOverlay::CloseEmedTemplate()
{
    const bool existing = m_pReport && GetTemplateByID(m_pReport->GetID()) != nullptr;
    CSaveTemplateDlg dialog(this);
    dialog.m_pMeasurements = m_pMeasurements;
    dialog.m_pOverlay = this;
    dialog.m_app = existing ? m_pReport->GetAppID() : m_curAppID;
    if (existing)
        dialog.m_title = m_pReport->GetTagData(L"TITLE");
    const int result = dialog.DoModal();
    if (result == IDCANCEL)
        return false;
    if (result == CSaveTemplateDlg::kDiscard) {
        if (existing)
            DropCurrent(false);
        return true;
    }
    if (result != IDOK || !m_pReport)
        return true;
    const int app = dialog.m_app;
    const CString title = dialog.m_title;
    m_curAppID = app;
    m_pReport->SetAppID(app);
    CString name = title;
    if (!existing) {
        const std::wstring folder = GetReportPath().str();
        std::error_code error;
        for (int counter = 0;
             std::filesystem::exists(folder + reportfile::SafeComponent(name.str()) + L".rpt.xml", error); ++counter)
            name = CString(title.str() + std::to_wstring(counter));
    }
    m_pReport->SetName(name);
    m_pReport->ReplaceTag(L"[TITLE]", title, 0);
    SaveTemplateToDisk(m_pReport);
    if (!existing)
        m_templates.push_back(std::move(m_ownedReport));
    DropCurrent(false);
    return true;
}

void CReportOverlay::RestoreFetusAtOpen()
{
    if (!m_pMeasurements || m_fetusAtOpen == -1)
        return;
    for (int step = 0; step < m_pMeasurements->GetFetusCount() && m_pMeasurements->GetCurrentFetus() != m_fetusAtOpen;
         ++step)
        m_pMeasurements->NextFetus();
    m_fetusAtOpen = -1;
}

void CReportOverlay::CloseReport()
{
    if (m_closing)
        return;
    m_closing = 1;
    {
        const CManageDllResourceState resources(ReportingModule());
        if (m_closeBlocked) {
            if (!CloseEmedTemplate()) {
                m_closing = 0;
                return;
            }
        } else {
            SaveReport();
        }
    }
    DropCurrent(false);
    if (m_pThumbnails)
        m_pThumbnails->ClosePreview();
    if (m_pMeasurements) {
        m_pMeasurements->SaveMMTs(m_studyPath + L"study.xml");
        RestoreFetusAtOpen();
    }
    m_images.RemoveImages();
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    m_pCursorGuard.reset();
    if (m_pStudyreview && m_pStudyreview->GetSafeHwnd())
        m_pStudyreview->ShowWindow(SW_SHOW);
    const bool otherStudy =
        m_pStudyreview && m_studyPath.str() != Patient::GetStudyLocation(-1);
    if (otherStudy || m_popStudy) {
        if (m_pMeasurements)
            m_pMeasurements->popStudy();
        m_popStudy = 0;
    }
    if (m_openedVisibly) {
        StateChangeInfo info;
        info.phase = StateChangeInfo::eClosed;
        info.data = nullptr;
        IAppStateConsumer::m_onStateChangeSignal(eAppReport, info);
    }
    m_closing = 0;
    sendToMainWindow(kReportClosedMessage, 0);
}

#undef OVERLAY_LOG_INFO
