/*
 * Builds the cardiac pages and then fills the report tags that depend on body surface area.
 * GenerateCardiac picks one of two layouts, and both begin with FileCardiacSection, which clears
 * the section's state, opens the page and files results and calculations before anything is laid
 * out. The layouts then walk the packages in worksheet order, passing the current page along, as a
 * full page is replaced by a new one. The cardiac index comes last, because it is computed from
 * the calculation rows that the layout step filed.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CPackage.h"
#include "Reporting/CReportWnd.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <cmath>

// The cardiac section: the measured packages by worksheet mode, each with
// its calculations, in detail (a row per measurement) or simply (two to a
// line); the RAP after the tricuspid Doppler; then the body surface area and
// the cardiac index.

namespace {

constexpr const wchar_t* kTricuspidPackage = L"TV (Doppler)";

} // namespace

// Gives the number through bsa and the text as the result. An invalid entity or a value of 0 gives
// 0 and an empty text, which callers take as "no BSA". A value of 1.85 without a unit attribute
// gives "1.85m".
CString CMeasurementControl::GetBSA(const CEntity& entity, double& bsa)
{
    bsa = entity.IsValid() ? entity.GetValueDouble(L"BSA", 0) : 0;
    if (bsa == 0)
        return CString();
    const std::wstring unit = entity.GetValueEntity(L"BSA", false).GetAttribute(L"unit", L"m");
    return CString(platform::wformat(L"%.2f%s", bsa, unit.c_str()));
}

void CMeasurementControl::GenerateCardiac(int mode)
{
    m_generateMode = mode;
    if (!m_report || !m_collection || m_report->GetTemplateCount() < 1 || m_report->GetPageCount(1) < 1)
        return;
    double bsa = 0;
    const CString bsaText = GetBSA(m_report->GetPatientEntity(), bsa);
    if (mode == 0)
        GenerateCardiacSimple();
    else
        GenerateCardiacDetailed();
    // An empty text means bsa is 0, so leaving here also keeps FillCardiacIndex from dividing by
    // zero. Both tags then stay unreplaced.
    if (bsaText.IsEmpty())
        return;
    m_report->ReplaceTag(L"[BSA_TAG]", bsaText, 0);
    FillCardiacIndex(bsa);
}

// Takes the first usable output in the order of m_cardiacCalcRows, not in the order of outputIds.
// An output of 0 or without a unit is passed over and the search goes on. The sign is dropped:
// -5.4 with a bsa of 1.8 gives "3.00". The caller guarantees that bsa is not 0.
void CMeasurementControl::FillCardiacIndex(double bsa)
{
    static const wchar_t* const outputIds[] = {L"CARDIAC_2D_CO_TEICHHOLZ", L"CARDIAC_2D_CO_CUBED",
                                               L"CARDIAC_2D_CO_GIBSON"};
    for (MmtCtrlInfo* row : m_cardiacCalcRows) {
        if (!row || std::none_of(std::begin(outputIds), std::end(outputIds),
                                 [row](const wchar_t* id) { return row->m_id.str() == id; }))
            continue;
        if (!CheckForAuthor(row))
            continue;
        CValue output;
        row->ComputeValue(output, 1, MmtCtrlInfo::kColumns, row->ToolUnit());
        if (output.getValue() == 0 || output.getUnit() == 0)
            continue;
        // The first output found names the index; the tag is then filled.
        m_report->ReplaceTag(L"[CI]", CString(platform::wformat(L"%.2f", std::fabs(output.getValue()) / bsa)), 0);
        return;
    }
}

// The resets must come before the filing, or a RAP or heart rate of an earlier generation would
// carry over. Filing goes on even if no page could be begun, so callers have to test the returned
// page themselves.
CReportPageWnd* CMeasurementControl::FileCardiacSection(int& nextId, bool detailed,
                                                        std::vector<SectionPackage>& packages)
{
    m_rapUsed = 0;
    m_measuredHr = 0;
    CReportPageWnd* page = BeginSection(nextId);
    FileAdmittedResults(detailed, [&](const CMeasurementValue& result) {
        AddSectionPackage(packages, CString(result.getPackageName()));
    });
    FileSectionCalculations([](int application) { return application == 7; }, !detailed, m_cardiacCalcRows,
                            static_cast<unsigned int>(-1), false);
    return page;
}

void CMeasurementControl::GenerateCardiacDetailed()
{
    int nextId = kFirstControlId;
    std::vector<SectionPackage> packages;
    CReportPageWnd* page = FileCardiacSection(nextId, true, packages);
    if (!page)
        return;
    // The author check is done once on a copy, so the package loop only has to compare the package
    // and test IsUsable. Sorting the copy leaves the order of m_cardiacCalcRows as it was filed.
    MmtCtrlInfoArray calculations;
    std::copy_if(m_cardiacCalcRows.begin(), m_cardiacCalcRows.end(), std::back_inserter(calculations),
                 [this](const MmtCtrlInfo* row) { return CheckForAuthor(row) != 0; });
    SortByName(calculations);

    // Not reset between packages: each row gets the widest column count met so far. Rows with 2, 4
    // and 3 columns get 2, 4 and 4.
    int runningMaximum = 0;
    for (const SectionPackage* listed : ByWorksheetMode(packages)) {
        if (listed == &packages.front())
            AddHeadingsGen(nextId, page, 1);
        AddHeadingTool(nextId, page, listed->name, 0);
        bool pageBegun = false;
        // Only notes that a page was begun. The title is repeated when another row really follows,
        // so a page break after the last row leaves no stray title.
        const auto nextLine = [&]() {
            CReportPageWnd* before = page;
            page = CheckPageSpace(nextId, page, 1, 1);
            pageBegun = pageBegun || page != before;
        };
        const CPackage package = m_collection->m_packages.GetPackageByName(listed->name.str(), -1);
        for (MmtCtrlInfo* row : ToolRows(package, m_rows, listed->name, -1)) {
            if (pageBegun) {
                AddHeadingTool(nextId, page, listed->name, 0);
                pageBegun = false;
            }
            runningMaximum = std::max(runningMaximum, row->MaxColumnId());
            row->m_groupColumns = runningMaximum;
            AddRowGen(nextId, page, row, 1, 1);
            nextLine();
        }
        bool calculationsTitled = false;
        for (MmtCtrlInfo* row : calculations) {
            if (row->m_packageName != listed->name || !IsUsable(row))
                continue;
            // One title serves both cases. If the last measurement row began a page, the flag is
            // still set here and is cleared by the first calculation's title.
            if (!calculationsTitled || pageBegun) {
                AddHeadingTool(nextId, page, listed->name + L" Calculations", 0);
                calculationsTitled = true;
                pageBegun = false;
            }
            AddRowGen(nextId, page, row, 1, RememberedMethod(*row, 1));
            nextLine();
        }
        if (m_rapUsed && listed->name.str() == kTricuspidPackage)
            AddRowRAP(nextId, page, 1, 1);
    }
}

void CMeasurementControl::GenerateCardiacSimple()
{
    int nextId = kFirstControlId;
    std::vector<SectionPackage> packages;
    CReportPageWnd* page = FileCardiacSection(nextId, false, packages);
    if (!page)
        return;
    // Sorts the member array itself, unlike the detailed layout, so FillCardiacIndex later
    // searches it in name order.
    SortByName(m_cardiacCalcRows);

    int runningMaximum = 0;
    for (const SectionPackage* listed : ByWorksheetMode(packages)) {
        AddHeadingTool(nextId, page, listed->name, 0);
        bool pageBegun = false;
        const CPackage package = m_collection->m_packages.GetPackageByName(listed->name.str(), -1);
        page = AddTwoColumnRows(nextId, page, ToolRows(package, m_rows, listed->name, -1), &listed->name, pageBegun,
                                runningMaximum);
        page = AddCalculationPairs(nextId, page, UsableCalculations(listed->name, -1),
                                   listed->name + L" Calculations", true, pageBegun);
        if (m_rapUsed && listed->name.str() == kTricuspidPackage)
            AddRowRAP(nextId, page, 1, 0);
    }
}
