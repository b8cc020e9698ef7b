#include "Reporting/CReportWnd.h"

#include "Measurements/COBTable.h"
#include "Reporting/CMeasurementControl.h"
#include "Reporting/CReportPageComment.h"
#include "Reporting/CReportPageEmed1Wnd.h"
#include "Reporting/CReportPageOBFetal1Wnd.h"
#include "Reporting/CReportPageOBFetal2Wnd.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "Reporting/IReportScreen.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <iterator>

const std::map<std::wstring, int> CReportWnd::m_mapReportType = {
    {L"master template", kReportMasterTemplate},
    {L"user template", kReportUserTemplate},
    {L"report", kReportDocument},
};
const std::map<int, std::wstring> CReportWnd::m_mapReportType2Str = {
    {kReportMasterTemplate, L"master template"},
    {kReportUserTemplate, L"user template"},
    {kReportDocument, L"report"},
};

CReportWnd::CReportWnd(const COLORREF colours[4], IReportScreen* screen)
    : m_colours{colours[0], colours[1], colours[2], colours[3]}, m_screen(screen)
{
}

CReportWnd::CReportWnd(CMeasurementCollection* collection, const COBTable& obTables, const COBTable& ratioTables,
                       const COLORREF colours[4], IReportScreen* screen)
    : m_colours{colours[0], colours[1], colours[2], colours[3]}, m_screen(screen),
      m_sections(std::make_unique<CMeasurementControl>(collection, obTables, ratioTables))
{
}

CReportWnd::~CReportWnd()
{
    // The pages and header controls go before the document's window, which
    // is their parent.
    RemoveHeader();
    m_pages.clear();
    m_templates.clear();
    DestroyWindow();
}

void CReportWnd::OnDestroy()
{
    if (m_sections)
        m_sections->ClearMeasurements();
    RemovePages();
    CWnd::OnDestroy();
}

BOOL CReportWnd::CreateReport(const CString& name, int type, int appID, int id, CWnd* parent)
{
    if (GetSafeHwnd())
        return false;
    if (!CreateEx(0, L"KvzReport", L"", WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 799, 599), parent, 0))
        return false;
    m_name = name;
    m_type = type;
    m_appID = appID;
    m_id = id;
    return true;
}

std::unique_ptr<CReportPageWnd> CReportWnd::CreatePage(int kind)
{
    switch (kind) {
    case 0: {
        auto page = std::make_unique<CReportPageWnd>(m_colours);
        page->m_pageType = kind;
        return page;
    }
    case CReportPageOBGraphWnd::kPageType:
        return std::make_unique<CReportPageOBGraphWnd>(m_colours, m_sections ? m_sections->GetGrowthTables() : nullptr);
    case CReportPageOBFetal1Wnd::kPageType:
        return std::make_unique<CReportPageOBFetal1Wnd>(m_colours);
    case CReportPageOBFetal2Wnd::kPageType:
        return std::make_unique<CReportPageOBFetal2Wnd>(m_colours);
    case CReportPageEmed1Wnd::kPageType:
        return std::make_unique<CReportPageEmed1Wnd>(m_colours);
    case CReportPageComment::kPageType:
        return std::make_unique<CReportPageComment>(m_colours);
    default:
        kvzLogger::kvzLogHelper("src/Reporting/ReportWnd", "CReportWnd::CreatePage", __LINE__, kvzLogger::LOG_WARN,
                                0)(L"Failed to create page[type %d]", kind);
        return nullptr;
    }
}

std::unique_ptr<CReportPageWnd> CReportWnd::MakePage(int kind)
{
    std::unique_ptr<CReportPageWnd> page = CreatePage(kind);
    if (!page || !page->CreateWnd(this))
        return nullptr;
    page->SetExamPath(m_examPath);
    return page;
}

CReportPageWnd* CReportWnd::AppendPage(std::vector<std::unique_ptr<CReportPageWnd>>& pages, int kind)
{
    std::unique_ptr<CReportPageWnd> page = MakePage(kind);
    if (!page)
        return nullptr;
    pages.push_back(std::move(page));
    return pages.back().get();
}

CReportPageWnd* CReportWnd::PageAt(const std::vector<std::unique_ptr<CReportPageWnd>>& pages, int index)
{
    return index >= 0 && index < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(index)].get()
                                                                 : nullptr;
}

CReportPageWnd* CReportWnd::AddPage(int kind)
{
    return AppendPage(m_pages, kind);
}

CReportPageWnd* CReportWnd::InsertPage(int kind, int index)
{
    std::unique_ptr<CReportPageWnd> page = MakePage(kind);
    if (!page) {
        kvzLogger::kvzLogHelper("src/Reporting/ReportWnd", "CReportWnd::InsertPage", __LINE__, kvzLogger::LOG_WARN,
                                0)(L"Failed to insert page[type %d, index %d]", kind, index);
        return nullptr;
    }
    CReportPageWnd* made = page.get();
    const int count = static_cast<int>(m_pages.size());
    if (kind == kCommentPage || count == 0) {
        m_pages.push_back(std::move(page));
        return made;
    }
    if (index < 0 || index >= count)
        index = count - 1;
    m_pages.insert(m_pages.begin() + index, std::move(page));
    return made;
}

void CReportWnd::RemovePage(int index)
{
    if (index >= 0 && index < static_cast<int>(m_pages.size()))
        m_pages.erase(m_pages.begin() + index);
}

void CReportWnd::RemovePages()
{
    // The focus must not stay in a control that is about to go.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->SetFocus();
    RemoveHeader();
    m_pages.clear();
}

void CReportWnd::MovePageUp(int index)
{
    if (index >= 1 && index < static_cast<int>(m_pages.size()))
        std::swap(m_pages[static_cast<std::size_t>(index)], m_pages[static_cast<std::size_t>(index - 1)]);
}

void CReportWnd::MovePageDown(int index)
{
    if (index >= 0 && index + 1 < static_cast<int>(m_pages.size()))
        std::swap(m_pages[static_cast<std::size_t>(index)], m_pages[static_cast<std::size_t>(index + 1)]);
}

void CReportWnd::OpenPage(int index)
{
    CloseTemplates();
    if (m_pages.empty())
        return;
    m_curPage = std::max(index, 0) % static_cast<int>(m_pages.size());
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
        if (i != m_curPage)
            m_pages[static_cast<std::size_t>(i)]->ShowWindow(SW_HIDE);
    CReportPageWnd* shown = m_pages[static_cast<std::size_t>(m_curPage)].get();
    shown->ShowWindow(SW_SHOW);
    shown->SetFocus();
}

void CReportWnd::OpenReport(int index)
{
    if (IsOpen())
        return;
    LoadPages();
    ShowWindow(SW_SHOW);
    OpenPage(index);
}

void CReportWnd::OpenTemplate(int index)
{
    m_curPage = -1;
    for (const auto& page : m_pages)
        page->ShowWindow(SW_HIDE);
    for (int i = 0; i < GetTemplateCount(); ++i)
        m_templates[static_cast<std::size_t>(i)]->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
}

void CReportWnd::CloseTemplates()
{
    for (const auto& page : m_templates)
        page->ShowWindow(SW_HIDE);
}

BOOL CReportWnd::CloseReport(int unload)
{
    if (!IsOpen())
        return false;
    ShowWindow(SW_HIDE);
    if (unload)
        UnloadPages();
    return true;
}

void CReportWnd::UnloadPages()
{
    if (!m_pagesLoaded)
        return;
    RemovePages();
    m_pagesLoaded = 0;
}

void CReportWnd::SetReportInfo(const CString& name, int appID, int id)
{
    m_name = name;
    m_appID = appID;
    m_id = id;
}

void CReportWnd::SetExamPath(const CString& path)
{
    m_examPath = path;
    for (const auto& page : m_pages)
        page->SetExamPath(path);
}

void CReportWnd::SetExamPathFromStudyPath(const CString& path)
{
    // The record's name is matched in any case, but the folders keep theirs:
    // the file system is case-sensitive.
    CString folder = path;
    CString lowered = path;
    lowered.MakeLower();
    static const wchar_t kRecord[] = L"patient.xml";
    const int recordLength = static_cast<int>(std::size(kRecord)) - 1;
    for (int at = lowered.Find(kRecord); at >= 0; at = lowered.Find(kRecord, at)) {
        folder = folder.Left(at) + folder.Mid(at + recordLength);
        lowered = lowered.Left(at) + lowered.Mid(at + recordLength);
    }
    for (int cut = 0; cut < 2; ++cut) {
        const int slash = std::max(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
        if (slash >= 0)
            folder = folder.Left(slash);
    }
    SetExamPath(folder);
}

CReportPageWnd* CReportWnd::GetPage(int index) const
{
    return PageAt(m_pages, index);
}

int CReportWnd::GetPageCount(int all) const
{
    if (all)
        return static_cast<int>(m_pages.size());
    return static_cast<int>(std::count_if(m_pages.begin(), m_pages.end(), [](const auto& page) {
        return page->m_addedPage == 0 && page->m_tempPage == 0;
    }));
}

CReportPageWnd* CReportWnd::AddTemplate(int kind)
{
    return AppendPage(m_templates, kind);
}

CReportPageWnd* CReportWnd::GetTemplate(int index) const
{
    return PageAt(m_templates, index);
}
