/*
 * Lays out the obstetric part of a report, block by block, passing one page pointer and one
 * running control id from step to step. GenerateOB first files the visible measurements and the
 * calculations into row lists, then turns those rows into controls. The order of the blocks
 * matters: the ratio block takes the amniotic fluid total out of m_obCalcRows and leaves it in
 * m_afiRow for the fluid block. The template fields come last, because the average age is read
 * from check boxes that the rows created.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/COBTable.h"
#include "Measurements/CPackage.h"
#include "Presets/CXMLSettings.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/_controlData.h"
#include "platform/CStringArray.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <set>
#include <string>

// The obstetric section: the biometry rows in the clinic's order, the
// ratios, the amniotic fluid index, the other results and calculations, then
// the fetus, gestational-age and fetal-weight fields of the template.

namespace {

// The obstetric ratios shown in their own block; the AFI total among them
// heads the amniotic fluid block instead.
constexpr const wchar_t* kOBRatioIds[] = {L"OB_FLAC_RATIO", L"OB_FLBPD_RATIO", L"OB_FLHC_RATIO",
                                          L"OB_HCAC_RATIO", L"OB_AFI_AFI",     L"OB_CIHC_RATIO"};

// Compares whole ids, so OB_AFI_Q1 is no ratio although it shares a prefix with OB_AFI_AFI.
bool isOBRatioId(const std::wstring& id)
{
    return std::any_of(std::begin(kOBRatioIds), std::end(kOBRatioIds),
                       [&id](const wchar_t* ratio) { return id == ratio; });
}

} // namespace

// A fetus of -1 on either side matches everything, and so does a missing collection. With current
// fetus 1, rows of fetus 1 and of -1 pass and a row of fetus 0 does not. The cast turns a number
// stored as unsigned -1 back into -1 before the comparison.
bool CMeasurementControl::IsOfCurrentFetus(const MmtCtrlInfo& row) const
{
    const int current = m_collection ? m_collection->GetCurrentFetus() : -1;
    const int fetus = static_cast<int>(row.m_fetus);
    return current == -1 || fetus == -1 || fetus == current;
}

// Sorts the calculations of the selected application into two lists: the ratio ids go to
// m_obCalcRows, ids without OB_ to m_cardiacCalcRows. Any other id containing OB_ gets no row
// here.
void CMeasurementControl::FileOBCalculations()
{
    if (!m_collection)
        return;
    const int selected = m_collection->m_packages.GetApp();
    const unsigned int fetus = static_cast<unsigned int>(m_collection->GetCurrentFetus());
    std::set<std::wstring> filed;
    ForEachPackageCalculation([selected](int application) { return application == selected; },
                              [&](const CPackage& package, const CMeasurementDescriptor& tool, const CToolItem& item,
                                  const CCalculation& calculation) {
                                  const std::wstring& id = calculation.getId();
                                  // Visibility is tested before the id is inserted, so a hidden
                                  // item does not use up its id and a later visible item with the
                                  // same id can still be filed. Among visible items the first one
                                  // wins.
                                  if (!item.isVisibleInWorksheet() || !filed.insert(id).second)
                                      return;
                                  if (isOBRatioId(id))
                                      AddCalculation(&calculation, &item, package.GetName(), m_obCalcRows,
                                                     tool.getCommonTitle(), 1, fetus, CString());
                                  else if (id.find(L"OB_") == std::wstring::npos)
                                      AddCalculation(&calculation, &item, package.GetName(), m_cardiacCalcRows,
                                                     tool.getCommonTitle(), 0, fetus, CString());
                              });
}

// Prints the valid ratios two to a line and returns the page the last line landed on. Five ratios
// give three lines, the last with a null second row.
CReportPageWnd* CMeasurementControl::AddOBRatios(int& nextId, CReportPageWnd* page)
{
    // Counting down means that an erase shifts just the rows already checked. Testing before the
    // decrement ends the loop at zero without the unsigned index being used after it wraps, also
    // for an empty list.
    for (std::size_t i = m_obCalcRows.size(); i-- > 0;) {
        if (IsCalcValid(m_obCalcRows[i]))
            continue;
        delete m_obCalcRows[i];
        m_obCalcRows.erase(m_obCalcRows.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const auto afi = std::find_if(m_obCalcRows.begin(), m_obCalcRows.end(),
                                  [](const MmtCtrlInfo* row) { return row->m_id.str() == L"OB_AFI_AFI"; });
    if (afi != m_obCalcRows.end()) {
        // The total moves from the list to m_afiRow, so the row left there by an earlier run is
        // deleted first. Erasing the entry without deleting it keeps a single owner and keeps the
        // total out of the ratio lines.
        delete m_afiRow;
        m_afiRow = *afi;
        m_obCalcRows.erase(afi);
    }
    for (std::size_t i = 0; i < m_obCalcRows.size(); i += 2) {
        CReportPageWnd* before = page;
        page = CheckPageSpace(nextId, page, 0, 1);
        // CheckPageSpace may hand back another page, and the heading is then repeated above the
        // first line there.
        if (i == 0 || page != before)
            AddHeadingTool(nextId, page, L"OB Ratios", 0);
        MmtCtrlInfo* second = i + 1 < m_obCalcRows.size() ? m_obCalcRows[i + 1] : nullptr;
        AddRowOBRatio(nextId, page, m_obCalcRows[i], second, 1);
    }
    return page;
}

// Builds the whole section. Without a report, a template, a first page or a section page it
// returns before any row is filed.
void CMeasurementControl::GenerateOB()
{
    if (!m_report || m_report->GetTemplateCount() < 1 || m_report->GetPageCount(1) < 1)
        return;
    int nextId = kFirstControlId;
    CReportPageWnd* page = BeginSection(nextId);
    if (!page)
        return;

    MmtCtrlInfoArray working;
    for (const auto& entry : CMeasurementCollection::GetStack()) {
        CMeasurementValue* result = entry.second;
        if (!result || !result->getToolItem().isVisibleInWorksheet())
            continue;
        AddMeasurement(result, result->getId().find(L"OB_") != std::wstring::npos ? 1 : 0, working);
    }
    FileOBCalculations();
    CStringArray order;
    LoadOBOrder(order);
    // Moves the row pointers into m_rows and leaves working empty, so the rows have one owner.
    // Order A, B with working rows C, B, A gives A, B, C: names the order does not list follow at
    // the end. An empty order keeps the filing order.
    OrderRows(order, working, m_rows);

    // Obstetric rows under their headings, repeated on every page begun.
    bool headingDone = false;
    bool pageBegun = false;
    // Space is checked after a row, so a new page merely clears headingDone, and the headings
    // appear once another row needs them. A page begun after the last row therefore gets no
    // obstetric headings from this loop.
    const auto nextLine = [&]() {
        CReportPageWnd* before = page;
        page = CheckPageSpace(nextId, page, 0, 1);
        if (page != before) {
            headingDone = false;
            pageBegun = true;
        }
    };
    for (MmtCtrlInfo* row : m_rows) {
        if (!IsOfCurrentFetus(*row))
            continue;
        // Rows of the AFI package are left to AddRowAFI, which places them by quadrant.
        if (row->m_packageName.str() != L"AFI") {
            if (!headingDone) {
                AddHeadingsOB(nextId, page, pageBegun ? 0 : 1);
                headingDone = true;
            }
            if (row->m_isOb)
                AddRowOB(nextId, page, row, 1);
            pageBegun = false;
        }
        nextLine();
    }

    // Must run before AddRowAFI, which prints nothing but an empty line as long as m_afiRow is
    // null.
    page = AddOBRatios(nextId, page);
    page = AddRowAFI(nextId, page, 1);

    // The other results, with their common-title groups.
    headingDone = false;
    // Holds the common titles already printed as a group. The first row of a title prints the
    // group, and later rows and calculations with that title are skipped. Empty titles are not
    // inserted, so untitled calculations still pass the test below.
    std::set<std::wstring> titlesDone;
    for (MmtCtrlInfo* row : m_rows) {
        if (!IsOfCurrentFetus(*row))
            continue;
        if (!row->m_isOb) {
            if (!headingDone) {
                AddHeadingsGen(nextId, page, pageBegun ? 0 : 1);
                headingDone = true;
                pageBegun = false;
            }
            if (row->m_commonTitle.IsEmpty()) {
                AddRowGen(nextId, page, row, 1, 1);
            } else if (titlesDone.insert(row->m_commonTitle.str()).second) {
                page = AddCommonTitleMmts(nextId, page, row, m_rows, m_cardiacCalcRows, 1);
            }
        }
        pageBegun = false;
        nextLine();
    }

    for (MmtCtrlInfo* row : m_cardiacCalcRows) {
        if (!CheckForAuthor(row) || titlesDone.count(row->m_commonTitle.str()))
            continue;
        // Validity is asked of calculation rows alone; other rows in this list are printed without
        // it.
        if (row->IsCalcRow() && !IsCalcValid(row))
            continue;
        if (pageBegun) {
            AddHeadingsGen(nextId, page, 0);
            pageBegun = false;
        }
        AddRowGen(nextId, page, row, 1, 1);
        CReportPageWnd* before = page;
        page = CheckPageSpace(nextId, page, 0, 1);
        pageBegun = page != before;
    }
    FillOBTags();
}

void CMeasurementControl::FillOBTags()
{
    if (m_collection && m_collection->GetFetusCount() > 1)
        m_report->ReplaceTag(L"[FETUS]",
                             CString(platform::wformat(L"Fetus %c / %c", L'A' + m_collection->GetCurrentFetus(),
                                                       L'A' + m_collection->GetFetusCount() - 1)),
                             0);
    // UpdateGA sets the ages and the due date that ReplaceGATags then writes, so the two cannot
    // change places.
    UpdateGA();
    ReplaceGATags();
    if (!m_collection)
        return;

    // Formulas show as their author: "EFW(Hadlock)" reads "Hadlock".
    const auto formulaAuthor = [](CString name) {
        // An empty name is returned as it is, since Left would otherwise be asked for -1
        // characters. The stored selection goes through the same function as the choices, so that
        // both compare in the same form.
        name.Replace(L"EFW(", L"");
        return name.IsEmpty() ? name : name.Left(name.GetLength() - 1);
    };
    CStringArray formulas;
    CCalculationCollection::CalculationMap efw;
    m_collection->m_calculations.GetEFWCalculations(efw);
    for (const auto& entry : efw)
        if (entry.second)
            formulas.Add(formulaAuthor(CString(entry.second->getName().c_str())));
    FillEFWCombo(L"[EFW_COMBO]", formulas, formulaAuthor(CXMLSettings::GetAuthorTableValue(L"OB_EFW", L"")));

    std::vector<CString> growth;
    m_ratioTables->GetAuthorsByMmt(L"EFW", growth);
    CStringArray authors;
    for (const CString& author : growth)
        authors.Add(author);
    FillEFWCombo(L"[EFW_GROWTH_AUTHOR]", authors, CXMLSettings::GetAuthorTableValue(L"OB_BW", L""));
}

// Fills an empty box and then applies its selection. A template without the tag, or with a control
// there that is no combo box, is left alone.
void CMeasurementControl::FillEFWCombo(const wchar_t* tag, const CStringArray& choices, const CString& selected)
{
    _controlData* control = m_report->GetControl(tag);
    if (!control || control->type != eReportCombo || !control->wnd)
        return;
    auto* combo = dynamic_cast<CComboBox*>(control->wnd);
    if (!combo)
        return;
    // A box filled by an earlier generation keeps the user's choice.
    if (combo->GetCount() == 0) {
        // The first match is kept; with no match chosen stays -1 and max makes it 0, which selects
        // the first entry.
        int chosen = -1;
        for (int i = 0; i < choices.GetSize(); ++i) {
            const int at = combo->AddString(choices[i].str().c_str());
            if (choices[i] == selected && chosen < 0)
                chosen = at;
        }
        if (combo->GetCount() > 0)
            combo->SetCurSel(std::max(chosen, 0));
    }
    // SetCurSel sends no change notification, so the handler is called directly. This also happens
    // for a box filled earlier, whose kept choice has to reach the weight and the study record
    // again.
    OnComboChange(control->id, combo);
}
