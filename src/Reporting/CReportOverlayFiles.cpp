#include "Reporting/CReportOverlay.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/ReportControlFile.h"
#include "Reporting/ReportFileName.h"
#include "commonui/LocalizedText.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CArchive.h"
#include "platform/FolderListing.h"
#include "platform/WideFormat.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

constexpr const wchar_t* kReportFileMask = L"*.rpt*";
constexpr const wchar_t* kReportRoot = L"Report";

bool reportFileExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The files of the folder that the mask matches, in listing order.
std::vector<std::wstring> reportFilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    const std::wstring base = reportfile::WithSeparator(folder);
    for (const platform::FolderEntry& entry : platform::listFolder(folder, kReportFileMask))
        if (!entry.isDirectory())
            files.push_back(base + entry.name);
    return files;
}

// The document at the path when it exists, else a new one.
bool openOrCreate(kvzXMLFile& document, const std::wstring& path)
{
    if (reportFileExists(path) && document.open(path, false))
        return true;
    return document.newDocument(kReportRoot, false);
}

} // namespace

CString CReportOverlay::GetReportPath() const
{
    const int folder = sysutil::GetProfileIntW(L"Settings\\Reporting", L"UseQAReviewReports", 0) != 0
                           ? kvzPath::ReportTemplatesZeptal
                           : kvzPath::ReportTemplates;
    return CString(reportfile::WithSeparator(kvzPath::getPath(folder, L"")));
}

CString CReportOverlay::GetUserReportPath() const
{
    const CString folder = GetReportPath();
    std::error_code error;
    if (!folder.IsEmpty() && !std::filesystem::exists(folder.str(), error))
        std::filesystem::create_directory(folder.str(), error);
    return folder;
}

int CReportOverlay::LoadTemplatesFromDisk(const CString& folder, int full)
{
    const std::vector<std::wstring> files = reportFilesIn(folder.str());
    bool allLoaded = true;
    for (const std::wstring& file : files) {
        std::unique_ptr<CReportWnd> report = LoadReportFromStudyPath(CString(file), full, -1, -1);
        if (!report) {
            // One bad file must not cost the operator every template after it.
            kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(
                L"Unable to load report template %s.", file.c_str());
            allLoaded = false;
            continue;
        }
        m_templates.push_back(std::move(report));
    }
    return !files.empty() && allLoaded ? 1 : 0;
}

void CReportOverlay::ReloadTemplatesFromDisk()
{
    RemoveTemplates();
    const CString reports = GetReportPath();
    LoadTemplatesFromDisk(reports, 0);
    const CString user = GetUserReportPath();
    if (user.str() != reports.str())
        LoadTemplatesFromDisk(user, 0);
}

int CReportOverlay::LowestFreeId(const std::vector<std::unique_ptr<CReportWnd>>& templates)
{
    for (int id = 1;; ++id) {
        bool used = false;
        for (const auto& report : templates)
            used = used || report->GetID() == id;
        if (!used)
            return id;
    }
}

CReportWnd* CReportOverlay::AddTemplate(const CString& name, int app)
{
    std::unique_ptr<CReportWnd> report = NewReport();
    if (!report->CreateReport(name, kReportMasterTemplate, app, LowestFreeId(m_templates), this))
        return nullptr;
    m_templates.push_back(std::move(report));
    return m_templates.back().get();
}

int CReportOverlay::DeleteTemplate(int id)
{
    CReportWnd* report = GetTemplateByID(id);
    if (!report) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(L"Unable to find worksheet %d.",
                                                                                      id);
        return 0;
    }
    if (report->GetType() == kReportMasterTemplate) {
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("reportoverlay.ondeletemaster").str(), L"", MB_OK);
        return 0;
    }
    const std::wstring base = GetUserReportPath().str() + reportfile::SafeComponent(report->GetName().str());
    std::error_code error;
    const bool deleted = std::filesystem::remove(base + L".rpt.xml", error) || std::filesystem::remove(base + L".rpt", error);
    if (!deleted)
        return 0;
    RemoveTemplate(id);
    return 1;
}

void CReportOverlay::DestroyReport(CReportWnd& report)
{
    if (report.GetSafeHwnd()) {
        report.CloseReport(1);
        report.DestroyWindow();
    }
}

int CReportOverlay::RemoveTemplate(int id)
{
    int removed = 0;
    for (auto it = m_templates.begin(); it != m_templates.end();) {
        if ((*it)->GetID() != id) {
            ++it;
            continue;
        }
        if (m_pReport == it->get())
            m_pReport = nullptr;
        DestroyReport(**it);
        it = m_templates.erase(it);
        removed = 1;
    }
    return removed;
}

void CReportOverlay::RemoveTemplates()
{
    for (const auto& report : m_templates) {
        if (m_pReport == report.get())
            m_pReport = nullptr;
        DestroyReport(*report);
    }
    m_templates.clear();
}

CReportWnd* CReportOverlay::GetTemplate(int index) const
{
    if (index < 0 || index >= GetTemplateCount())
        throw std::invalid_argument("report template index out of range");
    return m_templates[static_cast<std::size_t>(index)].get();
}

CReportWnd* CReportOverlay::GetTemplateByApp(int app) const
{
    for (const auto& report : m_templates)
        if (report->GetAppID() == app)
            return report.get();
    return nullptr;
}

CReportWnd* CReportOverlay::GetTemplateByID(int id) const
{
    for (const auto& report : m_templates)
        if (report->GetID() == id)
            return report.get();
    return nullptr;
}

int CReportOverlay::GetDefaultReportID(int app) const
{
    const CReportWnd* first = GetTemplateByApp(app);
    int result = first ? first->GetID() : -1;
    if (!m_pModeVariables)
        return result;
    const CEntity reports = m_pModeVariables->GetActiveAssignmentMap().GetValueEntity(L"reports", false);
    if (!reports.IsValid())
        return result;
    const CEntity assigned = reports.GetValueEntity(platform::wformat(L"report[@app=%d]", app).c_str(), false);
    if (assigned.IsValid())
        result = assigned.GetAttributeInt(L"reportId", result);
    return result;
}

std::unique_ptr<CReportWnd> CReportOverlay::LoadReportFromStudyPath(const CString& path, int full, int app, int id)
{
    const std::wstring file = path.str();
    if (!reportFileExists(file))
        return nullptr;
    const bool obstetric = IsObApp(app);
    const int fetus = m_pMeasurements ? m_pMeasurements->GetCurrentFetus() : -1;

    if (reportfile::HasXmlExtension(file)) {
        kvzXMLFile document;
        if (!document.open(file, false))
            return nullptr;
        const kvzXMLNode root = document.getRootElement();
        if (!root.isValid())
            return nullptr;
        if ((app != -1 && root.getAttributeInt(L"appID", -1) != app) ||
            (id != -1 && root.getAttributeInt(L"id", -1) != id) ||
            (obstetric && root.getAttributeInt(L"fetus", -1) != fetus))
            return nullptr;
        if (full && !ReportControlFile::XmlWithinLimits(root))
            return nullptr;
        std::unique_ptr<CReportWnd> report = NewReport();
        report->SetWorksheetPath(path);
        if (full)
            report->serialize(true, this, document);
        else
            report->serializeSettingOnly(document, this);
        return report;
    }

    std::int32_t fileId = 0;
    std::int32_t fileApp = 0;
    {
        platform::CArchive head(file);
        if (!head.IsOpen())
            return nullptr;
        try {
            fileId = head.ReadInt32();
            fileApp = head.ReadInt32();
        } catch (const platform::CArchiveException&) {
            return nullptr;
        }
    }
    if ((app != -1 && fileApp != app) || (id != -1 && fileId != id))
        return nullptr;
    platform::CArchive archive(file);
    if (!archive.IsOpen())
        return nullptr;
    std::unique_ptr<CReportWnd> report = NewReport();
    try {
        if (full)
            report->serialize(archive, this);
        else
            report->serializeSettingOnly(archive, this);
    } catch (const platform::CArchiveException&) {
        DestroyReport(*report);
        return nullptr;
    }
    report->SetWorksheetPath(path);
    return report;
}

std::unique_ptr<CReportWnd> CReportOverlay::LoadReportFromStudy(int app, int id)
{
    if (m_studyPath.IsEmpty())
        return nullptr;
    for (const std::wstring& file : reportFilesIn(m_studyPath.str()))
        if (std::unique_ptr<CReportWnd> report = LoadReportFromStudyPath(CString(file), 1, app, id))
            return report;
    return nullptr;
}

int CReportOverlay::GetAppID(const CString& path)
{
    if (reportfile::HasXmlExtension(path.str())) {
        kvzXMLFile document;
        if (!document.open(path.str(), false))
            return -1;
        return document.getRootElement().getAttributeInt(L"appID", -1);
    }
    std::unique_ptr<CReportWnd> report = LoadReportFromStudyPath(path, 1, -1, -1);
    if (!report)
        return -1;
    const int app = report->GetAppID();
    DestroyReport(*report);
    return app;
}

int CReportOverlay::SaveReport()
{
    if (!m_pReport)
        return 0;
    std::wstring name = GetAppName(m_curAppID).str();
    if (name.empty())
        name = m_pReport->GetName().str();
    if (IsObApp(m_curAppID)) {
        const int fetus = m_pMeasurements ? m_pMeasurements->GetCurrentFetus() : -1;
        name += platform::wformat(L"-fetus%d", fetus < 0 ? 1 : fetus + 1);
    }
    const std::wstring path = m_studyPath.str() + reportfile::SafeComponent(name) + L".rpt.xml";
    kvzXMLFile document;
    if (!openOrCreate(document, path))
        return 0;
    m_pReport->serialize(false, this, document);
    m_pReport->SetWorksheetPath(CString(path));
    return document.save(path.c_str()) ? 1 : 0;
}

int CReportOverlay::SaveReport(CReportWnd* report, const CString& path)
{
    if (!report)
        return 0;
    std::wstring file = path.str();
    if (!file.empty() && !reportfile::HasXmlExtension(file))
        file += L".xml";
    kvzXMLFile document;
    if (!document.newDocument(kReportRoot, false))
        return 0;
    report->serialize(false, this, document);
    report->SetWorksheetPath(CString(file));
    return document.save(file.c_str()) ? 1 : 0;
}

int CReportOverlay::SaveTemplateToDisk(CReportWnd* report)
{
    if (!report)
        return 0;
    const CString folder = report->GetType() == kReportMasterTemplate ? GetReportPath() : GetUserReportPath();
    const std::wstring path = folder.str() + reportfile::SafeComponent(report->GetName().str()) + L".rpt.xml";
    kvzXMLFile document;
    if (!openOrCreate(document, path))
        return 0;
    report->serialize(false, this, document);
    report->SetWorksheetPath(CString(path));
    return document.save(path.c_str()) ? 1 : 0;
}

int CReportOverlay::SaveTemplatesToDisk()
{
    int saved = 0;
    for (const auto& report : m_templates)
        saved = SaveTemplateToDisk(report.get()) || saved;
    return saved;
}
