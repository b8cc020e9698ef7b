#include "Reporting/CReportOverlay.h"

#include "Measurements/CMeasurementCollection.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/ReportClock.h"
#include "Reporting/ReportPdfOutput.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "foundation/strUtil.h"
#include "platform/ProfileStore.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr const wchar_t* kPrintingSection = L"Settings\\Reporting";
// The keys of the machine (not of the user) that an installation writes.
constexpr const wchar_t* kMachineKeys = L"HKEY_LOCAL_MACHINE";
constexpr const wchar_t* kFramework40Key = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full";
constexpr const wchar_t* kFramework35Key = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5";
constexpr int kViewerWaitMs = 10000;
constexpr int kPollMs = 100;
constexpr int kPollCount = 100;
constexpr int kMoveRetryMs = 10;
constexpr int kMoveRetries = 1000;
constexpr unsigned kPrintDefaultSettleMs = 2000;
constexpr unsigned long kNoFileSize = 0xFFFFFFFFUL;

bool frameworkInstalled(platform::ProfileStore& store, const wchar_t* key)
{
    const auto machine = store.openKey(platform::ProfileStore::root(), kMachineKeys);
    const auto found = machine ? store.openKey(*machine, key) : std::nullopt;
    const auto value = found ? store.queryValue(*found, L"Install") : std::nullopt;
    if (!value || value->type != platform::ProfileStore::TypeDword || value->data.size() != 4)
        return false;
    const uint32_t install = uint32_t(value->data[0]) | uint32_t(value->data[1]) << 8 |
                             uint32_t(value->data[2]) << 16 | uint32_t(value->data[3]) << 24;
    return install == 1;
}

std::wstring withoutTrailingSeparators(std::wstring folder)
{
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

// Up to and including the last separator; empty when there is none.
std::wstring folderOf(const std::wstring& path)
{
    const std::size_t last = path.find_last_of(L"\\/");
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

void replaceFirst(std::wstring& text, const std::wstring& find, const std::wstring& replacement)
{
    const std::size_t at = text.find(find);
    if (at != std::wstring::npos)
        text.replace(at, find.size(), replacement);
}

// The PDF's name for a report file: a worksheet in study.xml is named
// after the study's application, a report file after itself; the file name
// (not the folders, which the file system tells apart by case) in lower
// case with ".pdf".
std::wstring pdfNameFor(const std::wstring& reportPath, const std::wstring& folder)
{
    std::wstring pdf = reportPath;
    if (pdf.find(L"study.xml") != std::wstring::npos) {
        std::wstring app = L"General";
        const CEntity study((folder + L"study.xml").c_str(), 0);
        if (study.IsValid()) {
            const std::wstring selected = study.GetValueString(L"selected_application", L"");
            if (!selected.empty())
                app = selected;
        }
        replaceFirst(pdf, L"study.xml", app);
        pdf += L".rpt.xml";
    }
    const std::size_t nameAt = pdf.find_last_of(L"\\/") == std::wstring::npos ? 0 : pdf.find_last_of(L"\\/") + 1;
    std::wstring name = pdf.substr(nameAt);
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    replaceFirst(name, L".rpt.xml", L".pdf");
    replaceFirst(name, L".rpt", L".pdf");
    return pdf.substr(0, nameAt) + name;
}

bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

// The fixed output file to its final name, retrying while the name is held
// and copying once retries are spent. True only when the PDF is there.
bool movePdf(const std::filesystem::path& from, const std::filesystem::path& to)
{
    bool moved = moveFile(from, to);
    for (int retry = 0; !moved && retry < kMoveRetries; ++retry) {
        ReportClock::sleep(kMoveRetryMs);
        std::error_code error;
        std::filesystem::remove(to, error);
        moved = moveFile(from, to);
    }
    if (!moved) {
        std::error_code error;
        moved = std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error) && !error;
    }
    std::error_code error;
    return moved && std::filesystem::is_regular_file(to, error);
}

void warn(const std::wstring& text)
{
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(L"%s", text.c_str());
}

} // namespace

CString CReportOverlay::CheckDotNetFramework()
{
    platform::ProfileStore store(platform::ProfileStore::Mode::Existing);
    if (!store.isOpen())
        return CString();
    if (frameworkInstalled(store, kFramework40Key))
        return CString(L"v40");
    if (frameworkInstalled(store, kFramework35Key))
        return CString(L"v35");
    return CString();
}

CString CReportOverlay::ApplicationFolder() const
{
    if (m_applicationFolder.IsEmpty())
        return utilsOrvena::GetApplicationPath();
    std::wstring folder = m_applicationFolder.str();
    if (folder.back() != L'/')
        folder += L'/';
    return CString(folder);
}

bool CReportOverlay::IsDotNetReportViewerAvailable()
{
    if (sysutil::GetProfileIntW(kPrintingSection, L"UseDotNetReportViewer", 1) == 0)
        return false;
    const CString version = CheckDotNetFramework();
    if (version.IsEmpty())
        return false;
    m_viewerProgram = CString(platform::wformat(L"ReportViewer_%s.exe", version.str().c_str()));
    std::error_code error;
    const std::wstring program = ApplicationFolder().str() + m_viewerProgram.str();
    return std::filesystem::is_regular_file(platform::toUtf8(program), error);
}

CString CReportOverlay::ViewerParameters(int action) const
{
    std::wstring parameters = L"-path=\"" + withoutTrailingSeparators(m_studyPath.str()) + L"\"";
    if (action == kPrintDefaultAction)
        parameters += L" -print";
    else if (action == kSavePdfAction)
        parameters += L" -savetopdf -outpath=\"" + ReportPdfOutput::path().wstring() + L"\"";
    return CString(parameters);
}

int CReportOverlay::StartViewer(int action)
{
    m_pReport->CreateReportOutput();
    const QString folder = QString::fromStdWString(ApplicationFolder().str());
    const QString program = folder + QString::fromStdWString(m_viewerProgram.str());
    const QStringList arguments = QProcess::splitCommand(QString::fromStdWString(ViewerParameters(action).str()));
    if (action != kSavePdfAction)
        return QProcess::startDetached(program, arguments, folder) ? 1 : 0;

    // The process object lives on with a viewer that outlasts the wait,
    // and goes once the viewer ends.
    auto* viewer = new QProcess;
    viewer->setWorkingDirectory(folder);
    viewer->setProgram(program);
    viewer->setArguments(arguments);
    QObject::connect(viewer, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), viewer,
                     &QObject::deleteLater);
    viewer->start();
    if (!viewer->waitForStarted(kViewerWaitMs)) {
        delete viewer;
        return 0;
    }
    ReportClock::waitForProcess(*viewer, kViewerWaitMs);
    if (viewer->state() == QProcess::NotRunning)
        delete viewer;
    for (int poll = 0; poll < kPollCount && !ReportPdfOutput::present(); ++poll)
        ReportClock::sleep(kPollMs);
    return ReportPdfOutput::present() ? 1 : 0;
}

int CReportOverlay::PrintAction(int action)
{
    if (!m_pReport)
        return 0;
    if (action == kSavePdfAction)
        ReportPdfOutput::remove();
    if (IsDotNetReportViewerAvailable())
        return StartViewer(action);
    if (action == kPrintAction)
        return m_pReport->Print(CString()) ? 1 : 0;
    if (action == kPrintDefaultAction)
        return m_pReport->PrintDefault() ? 1 : 0;
    return m_pReport->PrintToPDF() ? 1 : 0;
}

unsigned long CReportOverlay::GetFileSize(const wchar_t* path)
{
    struct stat facts {};
    if (!path || ::stat(platform::toUtf8(path).c_str(), &facts) != 0)
        return kNoFileSize;
    return static_cast<unsigned long>(facts.st_size);
}

CString CReportOverlay::GeneratePDF(CString reportPath, int blankPatient, int saveBack)
{
    const std::wstring path = reportPath.str();
    const std::wstring folder = folderOf(path);
    const CString savedStudy = m_studyPath;
    const CEntity savedPatient = m_patient;
    // Reading a report file makes its application current: remembered
    // before anything is read.
    const int savedApp = m_curAppID;
    kvzLogger::checkPath(__FILE__, __func__, __LINE__, folder.c_str());

    SetStudyPath(CString(folder), 1);
    std::wstring patientFolder = withoutTrailingSeparators(strUtil::cleanFilePath(folder));
    patientFolder = patientFolder.substr(0, std::min(patientFolder.size(), patientFolder.find_last_of(L'/')));
    SetPatientEntity(CEntity((patientFolder + L"/patient.xml").c_str(), L"patient", 0));

    {
        kvzXMLFile document;
        if (document.open(path, false)) {
            const int fetus = document.getRootElement().getAttributeInt(L"fetus", -1);
            if (fetus != -1 && m_pMeasurements)
                m_pMeasurements->SetCurrentFetus(fetus);
        }
    }
    std::error_code error;
    const std::wstring file =
        std::filesystem::exists(platform::toUtf8(path), error) ? path : folder + L"study.xml";
    std::unique_ptr<CReportWnd> report = LoadReportFromStudyPath(CString(file), 1, -1, -1);
    if (!report) {
        m_curAppID = savedApp;
        SetStudyPath(savedStudy, 1);
        SetPatientEntity(savedPatient);
        return CString();
    }

    CReportWnd* savedReport = m_pReport;
    std::unique_ptr<CReportWnd> savedOwned = std::move(m_ownedReport);
    SetCurAppID(report->GetAppID());
    for (int i = 0; i < m_images.GetCount(); ++i)
        m_images.SetImageCheck(i, 1);
    m_pReport = report.get();
    GenerateData(1);

    static constexpr std::array<const wchar_t*, 4> kPatientTags{L"MasterID", L"Name", L"DOB", L"Sex"};
    std::vector<std::pair<CString, CString>> blanked;
    if (blankPatient) {
        for (const wchar_t* tag : kPatientTags) {
            // The header prints the patient's identification on every page.
            const CString data = report->GetPrintedTagData(tag);
            if (data.IsEmpty())
                continue;
            const CString bracketed(std::wstring(L"[") + tag + L"]");
            blanked.emplace_back(bracketed, data);
            report->ReplaceTag(bracketed, CString(), 0);
        }
    }

    ReportPdfOutput::remove();
    const int ok = DoCommand(kSavePdfAction);

    m_pReport = savedReport;
    m_ownedReport = std::move(savedOwned);
    // Set as it was, even when that application is not offered now.
    m_curAppID = savedApp;
    SetStudyPath(savedStudy, 1);
    SetPatientEntity(savedPatient);
    for (const auto& [tag, data] : blanked)
        report->ReplaceTag(tag, data, 0);

    const auto dropReport = [&report] {
        DestroyReport(*report);
        report.reset();
        return CString();
    };
    if (!ok)
        return dropReport();
    ReportClock::sleep(unsigned(std::max(0, sysutil::GetProfileIntW(kPrintingSection, L"PDFExportTimeout", 5000))));
    if (!ReportPdfOutput::present())
        return dropReport();
    const std::wstring fixed = ReportPdfOutput::path().wstring();
    bool sized = GetFileSize(fixed.c_str()) != 0;
    for (int poll = 0; !sized && poll < kPollCount; ++poll) {
        ReportClock::sleep(kPollMs);
        sized = GetFileSize(fixed.c_str()) != 0;
    }
    if (!sized) {
        warn(L"File size check timed out");
        return dropReport();
    }

    const std::wstring pdf = pdfNameFor(path, folder);
    const std::string pdfFile = platform::toUtf8(pdf);
    if (std::filesystem::exists(pdfFile, error) && pdf.find(L"study.xml") == std::wstring::npos) {
        warn(platform::wformat(L"%s already exists, delete before generating new one", pdf.c_str()));
        std::filesystem::remove(pdfFile, error);
    }
    // The fixed file may have been replaced by a link while we waited.
    if (!ReportPdfOutput::present() || !movePdf(ReportPdfOutput::path(), pdfFile))
        return dropReport();
    if (saveBack)
        SaveReport(report.get(), reportPath);
    DestroyReport(*report);
    return CString(pdf);
}

int CReportOverlay::PrintDefault(const wchar_t* reportPath)
{
    const std::wstring path = reportPath ? reportPath : L"";
    std::unique_ptr<CReportWnd> report = LoadReportFromStudyPath(CString(path), 1, -1, -1);
    if (!report)
        return 0;
    m_images.LoadImages(CString(folderOf(path)), false);
    for (int i = 0; i < m_images.GetCount(); ++i)
        m_images.SetImageCheck(i, 1);
    const int format = sysutil::GetProfileIntW(kPrintingSection, L"Print Format", 0);
    const int newPage = sysutil::GetProfileIntW(kPrintingSection, L"Graph NewPage", 1);
    sysutil::WriteProfileInt(kPrintingSection, L"Print Format", 0);
    sysutil::WriteProfileInt(kPrintingSection, L"Graph NewPage", 1);
    report->PrintDefault();
    ReportClock::sleep(kPrintDefaultSettleMs);
    sysutil::WriteProfileInt(kPrintingSection, L"Print Format", format);
    sysutil::WriteProfileInt(kPrintingSection, L"Graph NewPage", newPage);
    DestroyReport(*report);
    return 1;
}
