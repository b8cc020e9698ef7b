/*
 * Gathers the rows for report sections and places them on pages with room. Results and
 * calculations are first filed into row arrays by whether the worksheet or the report shows them,
 * then picked by package, application and tool, and finally laid out as two-column lines through
 * AddRowGenNormal. Page and nextId travel together: a method that may change page returns the new
 * one and updates the id, and the caller has to carry on with both. Packages are put in order by
 * the modes in m_wsModes.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CPackage.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <set>

// What the sections of the cardiac, vascular and other applications share:
// filing by the layout's visibility flag, the packages by worksheet mode,
// two-column lines and the first page with room.

namespace {

// The detailed layouts list what the worksheet shows and add the
// calculations the report shows; the simple ones the other way round.
bool sectionAdmits(const CToolItem& item, bool byWorksheet)
{
    return byWorksheet ? item.isVisibleInWorksheet() : item.isVisibleInReport();
}

} // namespace

// Tries ids upwards until CheckID accepts one. Without a page the first id is returned.
int CMeasurementControl::FirstFreeId(CReportPageWnd* page)
{
    int id = kFirstControlId;
    while (page && !page->CheckID(id))
        ++id;
    return id;
}

CReportPageWnd* CMeasurementControl::InsertAddedPage(int index, bool withTemplate)
{
    CReportPageWnd* added = m_report ? m_report->InsertPage(0, index) : nullptr;
    if (!added)
        return nullptr;
    // The mark lets StartPageWithRoom tell these pages from template pages, which it won't fill
    // after the first page.
    added->m_addedPage = 1;
    if (withTemplate && m_report->GetTemplateCount() > 0)
        added->CopyPage(m_report->GetTemplate(0));
    return added;
}

// Walks the pages from the front, sets m_rowTop below the lowest control of the page it settles
// on, and returns null if there is no report or a page can't be made. The first page may be used
// even though it is not an added one.
CReportPageWnd* CMeasurementControl::StartPageWithRoom(int& nextId, bool afterAddedPages)
{
    if (!m_report)
        return nullptr;
    CReportPageWnd* page = nullptr;
    int index = 0;
    bool addedFollows = false;
    for (;;) {
        bool inserted = false;
        if (m_report->GetPageCount(1) > index) {
            page = m_report->GetPage(index);
            // A template page keeps its place; the rows go on a page of
            // their own before it.
            if (index > 0 && !page->m_addedPage) {
                // Inserting at index moves the template page back by one: if page 1 is a template
                // page, the new page becomes 1 and the template page 2.
                page = InsertAddedPage(index, true);
                inserted = true;
            }
            ++index;
            const CReportPageWnd* next = m_report->GetPage(index);
            // With afterAddedPages set, a page followed by an added page is passed over, so the
            // rows go after those already placed on a run of added pages.
            addedFollows = next && next->m_addedPage;
        } else {
            page = InsertAddedPage(1, false);
            inserted = true;
        }
        if (!page)
            return nullptr;
        m_rowTop = page->GetLowestControlPoint() + 10;
        // A page just made is taken even when its template leaves no room:
        // looking on would add pages without end.
        if (inserted || (m_rowTop <= 500 && !(afterAddedPages && addedFollows)))
            break;
    }
    // Ids are checked page by page, so the count starts again for the chosen page.
    nextId = FirstFreeId(page);
    return page;
}

// Calculated results join m_cardiacCalcRows and the rest m_rows. The callback is optional and
// hears just of the results that were filed, after the row is added.
void CMeasurementControl::FileAdmittedResults(bool byWorksheet,
                                              const std::function<void(const CMeasurementValue&)>& seen)
{
    const auto stack = CMeasurementCollection::GetStack();
    for (const auto& entry : stack) {
        CMeasurementValue* result = entry.second;
        if (!result || !sectionAdmits(result->getToolItem(), byWorksheet))
            continue;
        AddMeasurement(result, 0, result->getToolItem().isCalc() ? m_cardiacCalcRows : m_rows);
        if (seen)
            seen(*result);
    }
}

// Goes from package to tool to item and matches the item's id with a calculation, so visits follow
// the order of the packages and not of the calculation map. The package handed over is local to
// the loop, so a visitor must not keep its address.
void CMeasurementControl::ForEachPackageCalculation(const std::function<bool(int application)>& takes,
                                                    const PackageCalculationVisitor& visit) const
{
    if (!m_collection)
        return;
    const auto& calculations = m_collection->m_calculations.GetCalulations();
    const CPackageCollection& packages = m_collection->m_packages;
    for (int p = 0; p < packages.GetPackageCount(); ++p) {
        const CPackage package = packages.GetPackage(p);
        if (!takes(package.GetApp()))
            continue;
        for (int t = 0; t < package.GetMmtCount(); ++t) {
            const CMeasurementDescriptor* tool = package.GetMeasurement(t);
            if (!tool)
                continue;
            for (const CToolItem& item : tool->getItems()) {
                const auto found = calculations.find(item.getId());
                if (found != calculations.end() && found->second)
                    visit(package, *tool, item, *found->second);
            }
        }
    }
}

void CMeasurementControl::FileSectionCalculations(const std::function<bool(int application)>& takes,
                                                  bool byWorksheet, MmtCtrlInfoArray& into, unsigned int fetus,
                                                  bool ownedByTool)
{
    std::set<std::wstring> filed;
    ForEachPackageCalculation(takes, [&](const CPackage& package, const CMeasurementDescriptor& tool,
                                         const CToolItem& item, const CCalculation& calculation) {
        // One calculation may serve several packages, each listing it.
        if (!sectionAdmits(item, byWorksheet) ||
            !filed.insert(platform::wformat(L"%s %s", package.GetName().c_str(), calculation.getId().c_str())).second)
            return;
        AddCalculation(&calculation, &item, package.GetName(), into, tool.getCommonTitle(), 0, fetus,
                       ownedByTool ? CString(tool.getId()) : CString());
        // The row is of its package's application, as a result is.
        into.back()->m_appId = package.GetApp();
    });
}

// A negative application matches rows of every application.
MmtCtrlInfoArray CMeasurementControl::UsableCalculations(const CString& packageName, int application) const
{
    MmtCtrlInfoArray usable;
    for (MmtCtrlInfo* row : m_cardiacCalcRows)
        if (row && row->m_packageName == packageName && (application < 0 || row->m_appId == application) &&
            IsUsable(row))
            usable.push_back(row);
    return usable;
}

// Keeps packages in the order they were first added; a repeated name is ignored. The worksheet
// mode is looked up once here, for ByWorksheetMode to use.
void CMeasurementControl::AddSectionPackage(std::vector<SectionPackage>& packages, const CString& name) const
{
    const bool known = std::any_of(packages.begin(), packages.end(),
                                   [&name](const SectionPackage& package) { return package.name == name; });
    if (known || !m_collection)
        return;
    packages.push_back({name, m_collection->m_packages.GetPackageByName(name.str(), -1).GetWorksheetMode()});
}

// The outer loop runs over the tools, so the result follows the package's tool order, and rows of
// one tool keep the order they were filed in.
MmtCtrlInfoArray CMeasurementControl::ToolRows(const CPackage& package, const MmtCtrlInfoArray& rows,
                                               const CString& packageName, int application) const
{
    MmtCtrlInfoArray found;
    for (int t = 0; t < package.GetMmtCount(); ++t) {
        const CMeasurementDescriptor* tool = package.GetMeasurement(t);
        if (!tool)
            continue;
        for (MmtCtrlInfo* row : rows)
            if (row && row->m_toolName.str() == tool->getName() && row->m_packageName == packageName &&
                (application < 0 || row->m_appId == application) && CheckForAuthor(row))
                found.push_back(row);
    }
    return found;
}

CReportPageWnd* CMeasurementControl::AddTwoColumnRows(int& nextId, CReportPageWnd* page, const MmtCtrlInfoArray& rows,
                                                      const CString* title, bool& pageBegun, int& runningMaximum)
{
    // Fills down the first column, then the second. Five rows make 3 lines: rows 0 and 3, 1 and 4,
    // then 2 alone.
    const std::size_t lines = (rows.size() + 1) / 2;
    for (std::size_t k = 0; k < lines; ++k) {
        // Repeats the title at the top of a new page. Without a title the flag stays set for the
        // caller to deal with.
        if (pageBegun && title) {
            AddHeadingTool(nextId, page, *title, 0);
            pageBegun = false;
        }
        MmtCtrlInfo* first = rows[k];
        MmtCtrlInfo* second = k + lines < rows.size() ? rows[k + lines] : nullptr;
        // The maximum is the caller's and grows from call to call, so a later row can't get a
        // smaller column count than an earlier one.
        runningMaximum = std::max(runningMaximum, first->MaxColumnId());
        first->m_groupColumns = runningMaximum;
        AddRowGenNormal(nextId, page, first, second, 1, RememberedMethod(*first, 1),
                        second ? RememberedMethod(*second, 1) : 1);
        // Space is checked between lines and not after the last, so no page is begun that would
        // stay empty.
        if (k + 1 < lines) {
            CReportPageWnd* before = page;
            page = CheckPageSpace(nextId, page, 0, 1);
            pageBegun = pageBegun || page != before;
        }
    }
    return page;
}

// Unlike AddTwoColumnRows this fills across: five rows give 0 and 1, 2 and 3, then 4 alone.
CReportPageWnd* CMeasurementControl::AddCalculationPairs(int& nextId, CReportPageWnd* page,
                                                         const MmtCtrlInfoArray& rows, const CString& title,
                                                         bool titleFirst, bool& pageBegun)
{
    // Without titleFirst the title counts as already shown, so it appears only when a page has
    // begun.
    bool titled = !titleFirst;
    for (std::size_t k = 0; k < rows.size(); k += 2) {
        MmtCtrlInfo* first = rows[k];
        MmtCtrlInfo* second = k + 1 < rows.size() ? rows[k + 1] : nullptr;
        if (second) {
            CReportPageWnd* before = page;
            // The page is settled before the heading is made, so that a title and the line below
            // it land on the same page.
            page = CheckPageSpace(nextId, page, 0, 1);
            pageBegun = pageBegun || page != before;
        }
        if (!titled) {
            AddHeadingTool(nextId, page, title, 0);
            titled = true;
        } else if (pageBegun) {
            AddHeadingTool(nextId, page, title, 0);
            pageBegun = false;
        }
        AddRowGenNormal(nextId, page, first, second, 1, RememberedMethod(*first, 1),
                        second ? RememberedMethod(*second, 1) : 1);
    }
    return page;
}

// Packages come out in the order of m_wsModes, and within a mode in their given order. One whose
// mode isn't in that list is left out. The pointers lead into the given vector, which must outlive
// them and not grow meanwhile.
std::vector<const CMeasurementControl::SectionPackage*>
CMeasurementControl::ByWorksheetMode(const std::vector<SectionPackage>& packages)
{
    std::vector<const SectionPackage*> ordered;
    for (int mode : m_wsModes)
        for (const SectionPackage& package : packages)
            if (package.worksheetMode == mode)
                ordered.push_back(&package);
    return ordered;
}

void CMeasurementControl::SortByName(MmtCtrlInfoArray& rows)
{
    // The sort is stable, so rows with the same name stay in the order they were filed. The
    // comparison is by character code, which puts "Z" before "a", and it needs rows that aren't
    // null.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MmtCtrlInfo* a, const MmtCtrlInfo* b) { return a->m_name.str() < b->m_name.str(); });
}
