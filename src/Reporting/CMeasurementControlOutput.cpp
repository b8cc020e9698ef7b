/*
 * Turns the finished report lines into an XML tree whose shape depends on the application number.
 * OutputMmts is the way in: it writes the exam type, then picks a branch, and the obstetric and
 * vascular ones continue in methods of their own. Detailed output reads m_orderedOutput, one
 * element a row; simple cardiac and vascular output reads m_pairedOutput, two rows to an element,
 * told apart by the suffixes 1 and 2. Nothing here builds those lists, so they must be filled
 * first. An absent half, ratio edit or report gives empty elements.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "Presets/CApplication.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "foundation/kvzXMLNode.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Written in this order with the suffix joined to each name, so a blank second half runs from
// PackageName2 to m62.
constexpr std::array<const wchar_t*, 22> kFullRowFields = {
    L"PackageName", L"ToolName", L"Fetus", L"Author", L"ExamType", L"IsOB", L"IsCalc", L"ShowPackageHeading",
    L"Name", L"CommonTitle", L"ShowHeading", L"Value", L"Method", L"AUA", L"Age", L"Range",
    L"m1", L"m2", L"m3", L"m4", L"m5", L"m6"};
constexpr std::array<const wchar_t*, 8> kSimpleRowFields = {L"CommonTitle", L"PackageName", L"ToolName", L"ExamType",
                                                            L"IsOB", L"IsCalc", L"Name", L"Value"};

template <std::size_t N>
void AddBlankFields(kvzXMLNode& node, const std::array<const wchar_t*, N>& fields, const CString& suffix)
{
    for (const wchar_t* field : fields)
        node.createElement((field + suffix.str()).c_str(), L"");
}

// A null control reads as empty text, so a ratio whose edit was not made still gets its value
// element.
CString WindowText(const CWnd* control)
{
    return control ? CString(control->GetWindowText()) : CString();
}

CString TagData(const CReportWnd* report, const CString& name)
{
    return report ? report->GetTagData(name) : CString();
}

} // namespace

// The node comes by value, yet the fields must land in the caller's tree, so this relies on a
// copied node referring to the same element.
void CMeasurementControl::OutputMmtBlank(kvzXMLNode node, const CString& suffix)
{
    AddBlankFields(node, kFullRowFields, suffix);
}

void CMeasurementControl::OutputMmtSimpleBlank(kvzXMLNode node, const CString& suffix)
{
    AddBlankFields(node, kSimpleRowFields, suffix);
}

// A null half is written blank instead of being skipped, so a line with one row still carries both
// sets of names.
void CMeasurementControl::OutputSimplePairs(kvzXMLNode& list, const wchar_t* element) const
{
    for (const auto& [first, second] : m_pairedOutput) {
        kvzXMLNode pair = list.createElement(element, nullptr);
        if (first)
            first->OutputSimple(pair, L"1");
        else
            OutputMmtSimpleBlank(pair, L"1");
        if (second)
            second->OutputSimple(pair, L"2");
        else
            OutputMmtSimpleBlank(pair, L"2");
    }
}

// Has to run before the row's Output for the flag to be current when the row is written. Without a
// collection the flag keeps its old value.
void CMeasurementControl::SetShowPackageHeading(MmtCtrlInfo& row) const
{
    if (m_collection)
        row.m_showPackageHeading =
            m_collection->m_packages.GetPackageByName(row.m_packageName.str(), m_appId).ShowHeading() ? 1 : 0;
}

// The first matching branch decides: application 7 is tested before isOb(), and 4 after it.
// Application 6 gets its exam_type and no rows.
void CMeasurementControl::OutputMmts(kvzXMLNode& node)
{
    const CApplication application(static_cast<clinicalApps>(m_appId));
    node.createElement(L"exam_type", application.getName());
    const bool detailed = m_generateMode != 0;
    if (m_appId == 7) {
        kvzXMLNode info = node.createElement(L"cardiac_info", nullptr);
        info.createElement(L"BSA", TagData(m_report, L"BSA_TAG").str().c_str());
        info.createElement(L"CI", TagData(m_report, L"CI").str().c_str());
        info.createElement(L"HR", TagData(m_report, L"HR").str().c_str());
        if (detailed) {
            kvzXMLNode list = node.createElement(L"cardiac_mmts", nullptr);
            for (const MmtCtrlInfo* row : m_orderedOutput)
                row->Output(list.createElement(L"cardiac_mmt", nullptr), CString());
        } else {
            kvzXMLNode list = node.createElement(L"cardiac_mmts_simple", nullptr);
            OutputSimplePairs(list, L"cardiac_mmt_simple");
        }
    } else if (application.isOb()) {
        OutputOB(node);
    } else if (m_appId == 4) {
        OutputVascular(node, detailed);
    } else if (m_appId != 6) {
        // This branch has no simple form, so the rows are written singly whatever m_generateMode
        // holds.
        kvzXMLNode list = node.createElement(L"gen_mmts", nullptr);
        for (MmtCtrlInfo* row : m_orderedOutput) {
            SetShowPackageHeading(*row);
            row->Output(list.createElement(L"gen_mmt", nullptr), CString());
        }
    }
}

void CMeasurementControl::OutputVascular(kvzXMLNode& node, bool detailed)
{
    // Declared outside the branches because the ratio lines below are added to whichever list was
    // made.
    kvzXMLNode list;
    if (detailed) {
        CString ltIca, rtIca, ltCca, rtCca;
        GetICACCASelectedMmtInfo(ltIca, rtIca, ltCca, rtCca);
        list = node.createElement(L"vascular_mmts", nullptr);
        for (MmtCtrlInfo* row : m_orderedOutput) {
            SetShowPackageHeading(*row);
            // The row's key is compared with those of the four selected ICA and CCA measurements,
            // and one match is enough for IsChecked to be 1.
            const CString label = VascularKey(row->m_packageName, row->m_toolName);
            const bool chosen = label == ltIca || label == rtIca || label == ltCca || label == rtCca;
            kvzXMLNode element = list.createElement(L"vascular_mmt", nullptr);
            element.createElement(L"IsChecked", chosen ? L"1" : L"0");
            row->Output(element, CString());
        }
    } else {
        list = node.createElement(L"vascular_mmts_simple", nullptr);
        OutputSimplePairs(list, L"vascular_mmt_simple");
    }
    // The edits are the ones AddRowGenNormal keeps when it lays out a ratio line from plain text.
    // The right side goes out as name1 and value1, the left as name2 and value2.
    const struct {
        const wchar_t* right;
        CWnd* rightEdit;
        const wchar_t* left;
        CWnd* leftEdit;
    } ratios[] = {{L"Rt ICA/CCA ED", m_rtEdRatioEdit, L"Lt ICA/CCA ED", m_ltEdRatioEdit},
                  {L"Rt ICA/CCA PS", m_rtPsRatioEdit, L"Lt ICA/CCA PS", m_ltPsRatioEdit}};
    for (const auto& ratio : ratios) {
        kvzXMLNode element = list.createElement(L"vascular_ratio", nullptr);
        element.createElement(L"name1", ratio.right);
        element.createElement(L"value1", WindowText(ratio.rightEdit).str().c_str());
        element.createElement(L"name2", ratio.left);
        element.createElement(L"value2", WindowText(ratio.leftEdit).str().c_str());
    }
}

void CMeasurementControl::OutputOB(kvzXMLNode& node)
{
    kvzXMLNode info = node.createElement(L"ob_info", nullptr);
    const auto tag = [&](const wchar_t* element, const CString& name) {
        info.createElement(element, TagData(m_report, name).str().c_str());
    };
    // The method the age and due date were taken by, as "... (method)".
    CString source = TagData(m_report, L"ga_and_edd_derived_from");
    // For "x (LMP)" open is 2 and close is 6, so Mid(3, 3) gives "LMP" and the tag read below is
    // "GA(LMP)". Without a bracket pair in that order the source becomes empty and the tag is
    // "GA()".
    const int open = source.Find(L'(');
    const int close = source.Find(L')');
    source = open >= 0 && close > open ? source.Mid(open + 1, close - open - 1) : CString();
    tag(L"lmp", L"lmp");
    tag(L"ga_lmp", L"ga");
    tag(L"ga_derived_from", L"GA(" + source + L")");
    tag(L"edd_derived_from", L"EDD(" + source + L")");
    tag(L"edd_lmp", L"edd");
    for (const wchar_t* name : {L"gravida", L"para", L"aborta", L"fetuses"})
        tag(name, name);
    tag(L"doc", L"DOC");
    tag(L"ga_aua", L"GA_AUA");
    tag(L"edd_aua", L"EDD_AUA");
    tag(L"efw", L"EFW_COMBO");
    tag(L"efw_value", L"EFW_VALUE");
    tag(L"efw_range", L"EFW_RANGE");
    tag(L"efw_age", L"EFW_AGE");
    tag(L"efw_agerange", L"EFW_AGERANGE");
    tag(L"efw_growth_author", L"EFW_GROWTH_AUTHOR");
    tag(L"efw_growth", L"EFW_GROWTH");
    // The fetus index counts from 0 and the output from 1. With index 1 of 3 fetuses this writes
    // fetus 2 and "Fetus B/C". The clamps turn a negative index into the first fetus and a count
    // of 0 into 1, which keeps the letters from falling below A.
    const int current = m_collection ? std::max(m_collection->GetCurrentFetus(), 0) : 0;
    const int count = m_collection ? std::max(m_collection->GetFetusCount(), 1) : 1;
    info.setElementChild(L"fetus", current + 1, true);
    info.setElementChild(L"fetus_info",
                         platform::wformat(L"Fetus %c/%c", static_cast<wchar_t>(L'A' + current),
                                           static_cast<wchar_t>(L'A' + count - 1))
                             .c_str(),
                         true);

    kvzXMLNode obList = node.createElement(L"ob_mmts", nullptr);
    // AFI rows are held back here because their values go into ob_afi below.
    for (const MmtCtrlInfo* row : m_orderedOutput)
        if (row->m_isOb && IsOfCurrentFetus(*row) && row->m_packageName.str() != L"AFI")
            row->Output(obList.createElement(L"mmt", nullptr), CString());

    kvzXMLNode ratios = node.createElement(L"ob_ratios", nullptr);
    // Takes the rows two at a time: three rows give one full pair and a second one whose other
    // half is blank.
    for (std::size_t i = 0; i < m_obCalcRows.size(); i += 2) {
        kvzXMLNode pair = ratios.createElement(L"ratio", nullptr);
        m_obCalcRows[i]->Output(pair, L"1");
        if (i + 1 < m_obCalcRows.size())
            m_obCalcRows[i + 1]->Output(pair, L"2");
        else
            OutputMmtBlank(pair, L"2");
    }

    if (m_afiRow) {
        kvzXMLNode afi = node.createElement(L"ob_afi", nullptr);
        m_afiRow->Output(afi, CString());
        static const wchar_t* const quadrantIds[] = {L"OB_AFI_Q1", L"OB_AFI_Q2", L"OB_AFI_Q3", L"OB_AFI_Q4"};
        // m_rows may hold null entries, unlike the output lists, which are dereferenced unchecked.
        // The quadrant values come from the text of the edits, so they are what the report shows
        // at this moment.
        for (const MmtCtrlInfo* row : m_rows) {
            if (!row || !IsOfCurrentFetus(*row) || row->m_packageName.str() != L"AFI" || !row->m_resultCtrls[0])
                continue;
            // The position in quadrantIds gives the element name, so OB_AFI_Q3 fills m3 and the
            // order of the table matters.
            for (int q = 0; q < 4; ++q)
                if (row->m_id.str() == quadrantIds[q])
                    afi.setElementChild((L"m" + std::to_wstring(q + 1)).c_str(),
                                        row->m_resultCtrls[0]->GetWindowText().c_str(), true);
        }
    }

    // Both elements are made before the loop, so they exist, in this order, even when there is no
    // report or no page.
    kvzXMLNode fetal = node.createElement(L"fetal_info", nullptr);
    kvzXMLNode graphs = node.createElement(L"ob_graphs", nullptr);
    for (int i = 0; m_report && i < m_report->GetPageCount(1); ++i) {
        CReportPageWnd* page = m_report->GetPage(i);
        if (page)
            page->GenerateXMLOutput(page->GetPageType() == 1 ? graphs : fetal);
    }

    // The rows left out of ob_mmts for not being obstetric go here, with no test of the fetus.
    kvzXMLNode general = node.createElement(L"gen_mmts", nullptr);
    for (const MmtCtrlInfo* row : m_orderedOutput)
        if (!row->m_isOb)
            row->Output(general.createElement(L"gen_mmt", nullptr), CString());
}
