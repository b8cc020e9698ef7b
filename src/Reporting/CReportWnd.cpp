#include "Reporting/CReportWnd.h"

#include "Reporting/IReportScreen.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>

CReportWnd::CReportWnd(const COLORREF colours[4], IReportScreen* screen)
    : m_colours{colours[0], colours[1], colours[2], colours[3]}, m_screen(screen)
{
}

CReportWnd::~CReportWnd()
{
    // The pages go before the document's window, which is their parent.
    m_pages.clear();
    m_templates.clear();
    DestroyWindow();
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
    // The other page kinds come with the graph, fetal, emergency and
    // comment pages.
    if (kind != 0) {
        kvzLogger::kvzLogHelper("src/Reporting/ReportWnd", "CReportWnd::CreatePage", __LINE__, kvzLogger::LOG_WARN,
                                0)(L"Failed to create page[type %d]", kind);
        return nullptr;
    }
    auto page = std::make_unique<CReportPageWnd>(m_colours);
    page->m_pageType = kind;
    return page;
}

std::unique_ptr<CReportPageWnd> CReportWnd::MakePage(int kind)
{
    std::unique_ptr<CReportPageWnd> page = CreatePage(kind);
    if (!page || !page->CreateWnd(this))
        return nullptr;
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

_controlData* CReportWnd::GetControl(const wchar_t* tag) const
{
    for (const auto& page : m_pages)
        if (_controlData* control = page->GetControlByTag(tag))
            return control;
    return nullptr;
}

BOOL CReportWnd::ReplaceTag(const CString& tag, const CString& value, int asTooltip)
{
    bool found = false;
    for (const auto& page : m_pages)
        found = page->ReplaceTag(tag, value, asTooltip) || found;
    return found;
}

CEntity CReportWnd::GetPatientEntity() const
{
    return m_screen ? m_screen->GetPatientEntity() : CEntity();
}
