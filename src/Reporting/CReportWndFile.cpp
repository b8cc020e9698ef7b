#include "Reporting/CReportWnd.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CApplication.h"
#include "Reporting/CMeasurementControl.h"
#include "Reporting/IReportScreen.h"
#include "Reporting/ReportControlFile.h"
#include "Reporting/ReportFileLists.h"
#include "Reporting/ReportFileName.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CArchive.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

namespace {


bool endsWithXml(const std::wstring& path)
{
    return reportfile::HasXmlExtension(path);
}

int typeFromText(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    const auto found = CReportWnd::m_mapReportType.find(text);
    return found == CReportWnd::m_mapReportType.end() ? 0 : found->second;
}

void logReport(const char* function, int line, kvzLogger::LogType level, const std::wstring& text)
{
    kvzLogger::kvzLogHelper("src/Reporting/ReportWnd", function, line, level, 0)(L"%s", text.c_str());
}

// Page kinds that archives hold.
bool hasTaggedPages(int kind)
{
    return (kind >= 0 && kind <= 4) || kind == 6;
}

} // namespace

void CReportWnd::LoadPages()
{
    if (m_pagesLoaded)
        return;
    const std::wstring path = m_worksheetPath.str();
    if (!endsWithXml(path)) {
        platform::CArchive archive(path);
        if (!archive.IsOpen())
            return;
        try {
            serialize(archive, GetParent());
        } catch (const platform::CArchiveException& error) {
            // Whatever was read before the break is not the document.
            logReport("CReportWnd::LoadPages", __LINE__, kvzLogger::LOG_ERROR,
                      path + L": " + std::wstring(error.what(), error.what() + std::strlen(error.what())));
            RemovePages();
            m_templates.clear();
            m_pagesLoaded = 0;
        }
        return;
    }
    kvzXMLFile file;
    if (!file.open(path, false))
        return;
    serialize(true, GetParent(), file);
}

BOOL CReportWnd::Save()
{
    if (m_worksheetPath.IsEmpty())
        return false;
    kvzXMLFile file;
    if (!file.newDocument(L"Report", false))
        return false;
    serialize(false, GetParent(), file);
    if (!endsWithXml(m_worksheetPath.str()))
        m_worksheetPath = CString(m_worksheetPath.str() + L".xml");
    return file.save(m_worksheetPath.str().c_str());
}

void CReportWnd::serialize(bool load, CWnd* parent, kvzXMLFile& file)
{
    kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return;
    if (!load) {
        root.removeAllChildren();
        const auto type = m_mapReportType2Str.find(m_type);
        root.setAttribute(L"name", CurrentAppName().str());
        root.setAttribute(L"type", type == m_mapReportType2Str.end() ? L"" : type->second.c_str());
        root.setAttributeInt(L"id", m_id);
        root.setAttributeInt(L"appID", CurrentAppID());
        if (CApplication(static_cast<clinicalApps>(CurrentAppID())).isOb())
            root.setAttributeInt(L"fetus", CurrentFetus());
        kvzXMLNode header = root.createElement(L"Header", nullptr);
        for (const auto& record : m_header) {
            kvzXMLNode element = header.createElement(L"Control", nullptr);
            ReportControlFile::FromControl(*record).WriteXml(element, true);
        }
        ReportFileLists written;
        for (const auto& page : m_pages) {
            if (page->IsTempPage())
                continue;
            kvzXMLNode element = root.createElement(L"Page", nullptr);
            page->serialize(false, this, element, &written);
        }
        for (const auto& page : m_templates) {
            kvzXMLNode element = root.createElement(L"Page", nullptr);
            page->serialize(false, this, element, &written);
        }
        return;
    }
    serializeSettingOnly(file, parent);
    // The file holds every template page; those of an earlier read go.
    m_templates.clear();
    if (!ReportControlFile::XmlWithinLimits(root))
        return;
    if (const int appID = root.getAttributeInt(L"appID", -1); appID != -1 && m_screen)
        m_screen->SetCurAppID(appID);
    if (const kvzXMLNode header = root.getChildByName(L"Header", false); header.isValid())
        ReadHeader(header);
    ReportFileLists lists(root);
    for (kvzXMLNode element = root.getFirstChild(); element.isValid(); element = element.getNextElement()) {
        if (element.getName() != L"Page")
            continue;
        const int kind = element.getAttributeInt(L"type", 0);
        std::unique_ptr<CReportPageWnd> page = CreatePage(kind);
        if (!page)
            continue;
        page->serialize(true, this, element, &lists);
        page->SetExamPath(m_examPath);
        KeepReadPage(std::move(page));
    }
    FinishReading();
    Share(false, CString(), CString());
}

void CReportWnd::ReadHeader(const kvzXMLNode& header)
{
    RemoveHeader();
    std::vector<kvzXMLNode> controls;
    header.getChildrenByName(controls, L"Control", false);
    for (const kvzXMLNode& element : controls) {
        ReportControlFile file = ReportControlFile::ReadXml(element, true, nullptr);
        if (!file.FitToPage())
            continue;
        const _controlData& r = file.record;
        if (r.type == eReportEdit)
            AddHeaderEdit(r.id, r.rect, file.caption, r.tag, r.align, r.readOnly, r.multiline, r.printSetting);
        else if (r.type == eReportStatic)
            AddHeaderStatic(r.id, r.rect, file.caption, r.tag, r.fontSize, r.align, r.printSetting);
        else if (r.type == eReportLine)
            AddHeaderLine(r.rect.TopLeft(), r.rect.BottomRight(), r.printSetting);
    }
}

void CReportWnd::KeepReadPage(std::unique_ptr<CReportPageWnd> page)
{
    if (page->GetMmtTemplate() != 0)
        m_templates.push_back(std::move(page));
    else
        m_pages.push_back(std::move(page));
}

void CReportWnd::FinishReading()
{
    if (m_sections)
        m_sections->DetermineHRType(m_heartRate);
    m_pagesLoaded = 1;
}

void CReportWnd::serialize(platform::CArchive& archive, CWnd* parent)
{
    if (archive.IsStoring()) {
        archive.WriteInt32(m_id);
        archive.WriteInt32(m_appID);
        archive.WriteString(m_name.str());
        archive.WriteInt32(m_type);
        std::vector<CReportPageWnd*> saved;
        for (const auto& page : m_pages)
            if (!page->IsTempPage())
                saved.push_back(page.get());
        for (const auto& page : m_templates)
            saved.push_back(page.get());
        archive.WriteInt32(static_cast<std::int32_t>(saved.size()));
        for (CReportPageWnd* page : saved) {
            archive.WriteInt32(page->GetPageType());
            page->serialize(archive, this);
        }
        return;
    }
    serializeSettingOnly(archive, parent);
    m_templates.clear();
    const std::int32_t count = archive.ReadInt32();
    if (count > ReportControlFile::kMaxPages)
        throw platform::CArchiveException("a report of " + std::to_string(count) + " pages: the file is damaged");
    // Counted before each page's windows are made, so that no window is
    // made for a control beyond the limit.
    int controlRoom = ReportControlFile::kMaxControls;
    for (std::int32_t i = 0; i < count; ++i)
        ReadArchivePage(archive, archive.ReadInt32(), controlRoom);
    FinishReading();
}

void CReportWnd::ReadArchivePage(platform::CArchive& archive, int kind, int& controlRoom)
{
    std::unique_ptr<CReportPageWnd> page = CreatePage(kind);
    if (!page) {
        // The record still follows in the file; reading it into a page of
        // no kind keeps the rest of the file in step.
        logReport("CReportWnd::ReadArchivePage", __LINE__, kvzLogger::LOG_WARN,
                  L"Page of type " + std::to_wstring(kind) + L" skipped");
        CReportPageWnd throwaway(m_colours);
        throwaway.serialize(archive, this, &controlRoom);
        return;
    }
    page->serialize(archive, this, &controlRoom);
    page->SetExamPath(m_examPath);
    KeepReadPage(std::move(page));
}

void CReportWnd::serializeSettingOnly(kvzXMLFile& file, CWnd* parent)
{
    const kvzXMLNode root = file.getRootElement();
    CreateReport(CString(root.getAttribute(L"name", L"")), typeFromText(root.getAttribute(L"type", L"")),
                 root.getAttributeInt(L"appID", -1), root.getAttributeInt(L"id", -1), parent);
    m_pagesLoaded = 0;
}

void CReportWnd::serializeSettingOnly(platform::CArchive& archive, CWnd* parent)
{
    const int id = archive.ReadInt32();
    const int appID = archive.ReadInt32();
    const CString name(archive.ReadString());
    const int type = archive.ReadInt32();
    CreateReport(name, type, appID, id, parent);
    m_pagesLoaded = 0;
}

BOOL CReportWnd::GetTagList(std::list<CString>& tags, CString& name)
{
    const std::wstring path = m_worksheetPath.str();
    if (endsWithXml(path)) {
        kvzXMLFile file;
        if (file.open(path, false))
            serializeTags(file, tags, name);
        return false;
    }
    platform::CArchive archive(path);
    if (!archive.IsOpen())
        return false;
    serializeTags(archive, tags, name);
    return true;
}

void CReportWnd::serializeTags(kvzXMLFile& file, std::list<CString>& tags, CString& name)
{
    const kvzXMLNode root = file.getRootElement();
    name = CString(root.getAttribute(L"name", L""));
    for (kvzXMLNode page = root.getFirstChild(); page.isValid(); page = page.getNextElement()) {
        if (page.getName() != L"Page")
            continue;
        for (kvzXMLNode control = page.getFirstChild(); control.isValid(); control = control.getNextElement())
            tags.emplace_back(control.getAttribute(L"tag", L""));
    }
}

void CReportWnd::serializeTags(platform::CArchive& archive, std::list<CString>& tags, CString& name)
{
    archive.ReadInt32();
    archive.ReadInt32();
    name = CString(archive.ReadString());
    archive.ReadInt32();
    const std::int32_t count = archive.ReadInt32();
    for (std::int32_t i = 0; i < count; ++i) {
        const int kind = archive.ReadInt32();
        serializePageTags(archive, hasTaggedPages(kind) ? &tags : nullptr);
    }
}

void CReportWnd::serializePageTags(platform::CArchive& archive, std::list<CString>* tags)
{
    archive.ReadInt32();
    const std::int32_t count = archive.ReadInt32();
    for (std::int32_t i = 0; i < count; ++i) {
        const ReportControlFile file = ReportControlFile::ReadArchive(archive);
        if (tags)
            tags->push_back(file.record.tag);
    }
}
