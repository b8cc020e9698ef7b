/*
 * Files the admitted results, noting on the way which applications measured each package, and then
 * lays the rows out in one of two styles. Both styles visit a package once for each application
 * that measured it, and hand page and control id back by reference. Controls thus continue on the
 * page that CheckPageSpace or a group method returned last. GenerateGeneral shares the filing but
 * groups by tool name alone.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CPackage.h"
#include "Reporting/CReportWnd.h"

#include <algorithm>

// The sections of every other application: the measured packages by
// worksheet mode, within a package by the application that measured them;
// in detail as whole groups of a common title or of one tool. And the plain
// list of the worksheet's results tool by tool.

void CMeasurementControl::GenerateOther(int, int mode)
{
    if (!m_report || !m_collection || m_report->GetTemplateCount() < 1)
        return;
    // The mode and the two running values are reset before the page check, so nothing from an
    // earlier run remains even if the template has no page.
    m_generateMode = mode;
    m_rapUsed = 0;
    m_measuredHr = 0;
    if (m_report->GetPageCount(1) < 1)
        return;
    int nextId = kFirstControlId;
    CReportPageWnd* page = BeginSection(nextId);
    // Mode 0 gives the simple two-column layout, any other mode the detailed one.
    const bool detailed = mode != 0;
    std::set<int> applications;
    PackageApplications packageApplications;
    std::vector<SectionPackage> packages;
    // Runs for the admitted results and has to finish before the calculations are filed, because
    // the filter below reads the applications gathered here. The sets drop repeats, so ten results
    // of one application leave one entry.
    FileAdmittedResults(detailed, [&](const CMeasurementValue& result) {
        applications.insert(result.getAppId());
        packageApplications[result.getPackageName()].insert(result.getAppId());
        AddSectionPackage(packages, CString(result.getPackageName()));
    });
    FileSectionCalculations([&applications](int application) { return applications.count(application) != 0; },
                            !detailed, m_cardiacCalcRows, 0, true);
    SortByName(m_cardiacCalcRows);
    if (detailed)
        GenerateOtherDetailed(nextId, page, packages, packageApplications);
    else
        GenerateOtherSimple(nextId, page, packages, packageApplications);
}

// Prints whole groups at the place of their first row and then the calculations that no group has
// covered.
void CMeasurementControl::GenerateOtherDetailed(int& nextId, CReportPageWnd*& page,
                                                const std::vector<SectionPackage>& packages,
                                                const PackageApplications& applications)
{
    // Both sets live across all packages. A common title is printed once in the whole section,
    // while a tool group is keyed by tool and package name and so can appear again under another
    // package.
    std::set<std::wstring> titlesOutput;
    std::set<std::wstring> groupsOutput;
    bool pageBegun = false;
    for (const SectionPackage* listed : ByWorksheetMode(packages)) {
        if (listed == &packages.front())
            AddHeadingsGen(nextId, page, 1);
        const auto measured = applications.find(listed->name.str());
        if (measured == applications.end())
            continue;
        for (int application : measured->second) {
            const CPackage package = m_collection->m_packages.GetPackageByName(listed->name.str(), application);
            if (package.ShowHeading())
                AddHeadingTool(nextId, page, listed->name, 0);
            pageBegun = false;
            for (MmtCtrlInfo* row : ToolRows(package, m_rows, listed->name, application)) {
                if (!row->m_commonTitle.IsEmpty()) {
                    if (titlesOutput.insert(row->m_commonTitle.str()).second)
                        page = AddCommonTitleMmts(nextId, page, row, m_rows, m_cardiacCalcRows, 1);
                } else if (groupsOutput.insert((row->m_toolName + row->m_packageName).str()).second) {
                    page = AddShowHeadingMmts(nextId, page, row, m_rows, m_cardiacCalcRows,
                                              row->m_showHeading ? 1 : 0, 1);
                }
            }
            for (MmtCtrlInfo* row : m_cardiacCalcRows) {
                // Leaves out calculations that a group has already shown, by flag or by common
                // title, and those of another package or application. Untitled rows pass the title
                // test, since empty titles are not put into the set.
                if (!row || !CheckForAuthor(row) || row->m_grouped || titlesOutput.count(row->m_commonTitle.str()) ||
                    row->m_packageName != listed->name || row->m_appId != application || !IsUsable(row))
                    continue;
                // The package heading is repeated when a further row follows on the new page, so a
                // page begun after the last calculation gets none from here.
                if (pageBegun) {
                    AddHeadingTool(nextId, page, listed->name, 0);
                    pageBegun = false;
                }
                AddRowGen(nextId, page, row, 1, 1);
                CReportPageWnd* before = page;
                page = CheckPageSpace(nextId, page, 1, 1);
                pageBegun = pageBegun || page != before;
            }
        }
    }
}

// Prints each package under one heading, first its measurements in two columns, then its usable
// calculations in pairs, application by application.
void CMeasurementControl::GenerateOtherSimple(int& nextId, CReportPageWnd*& page,
                                              const std::vector<SectionPackage>& packages,
                                              const PackageApplications& applications)
{
    // Declared outside the loop, so the maximum carries on from package to package. The page flag
    // below starts afresh with each package but is shared by its measurements and calculations.
    int runningMaximum = 0;
    for (const SectionPackage* listed : ByWorksheetMode(packages)) {
        AddHeadingTool(nextId, page, listed->name, 0);
        bool pageBegun = false;
        const auto measured = applications.find(listed->name.str());
        if (measured == applications.end())
            continue;
        for (int application : measured->second) {
            const CPackage package = m_collection->m_packages.GetPackageByName(listed->name.str(), application);
            page = AddTwoColumnRows(nextId, page, ToolRows(package, m_rows, listed->name, application), &listed->name,
                                    pageBegun, runningMaximum);
            page = AddCalculationPairs(nextId, page, UsableCalculations(listed->name, application), listed->name,
                                       false, pageBegun);
        }
    }
}

// Lists the results tool by tool, with the calculation rows of a tool after its measurements.
void CMeasurementControl::GenerateGeneral()
{
    if (!m_report || m_report->GetTemplateCount() < 1 || m_report->GetPageCount(1) < 1)
        return;
    std::vector<CString> tools;
    FileAdmittedResults(true, [&tools](const CMeasurementValue& result) {
        const CString tool(result.getToolName());
        // A vector with a search keeps the order of first appearance, which a set would lose:
        // tools B, A, B give B, A.
        if (std::find(tools.begin(), tools.end(), tool) == tools.end())
            tools.push_back(tool);
    });
    // Returns before a page is started, so an empty worksheet adds neither a page nor headings.
    if (tools.empty() || m_rows.empty())
        return;
    int nextId = kFirstControlId;
    CReportPageWnd* page = StartPageWithRoom(nextId, false);
    if (!page)
        return;
    AddHeadingsGen(nextId, page, 1);
    for (const CString& tool : tools) {
        AddHeadingTool(nextId, page, tool, 0);
        for (const MmtCtrlInfoArray* list : {&m_rows, &m_cardiacCalcRows}) {
            for (MmtCtrlInfo* row : *list) {
                if (!row || row->m_toolName != tool)
                    continue;
                CReportPageWnd* before = page;
                // Space is checked before the row here, so a repeated tool heading has its row
                // directly below it on the new page.
                page = CheckPageSpace(nextId, page, 1, 1);
                if (page != before)
                    AddHeadingTool(nextId, page, tool, 0);
                AddRowGen(nextId, page, row, 1, 1);
            }
        }
    }
}
