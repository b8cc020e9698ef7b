/*
 * Places heading lines, groups of rows and property selectors on a report page. The helpers share
 * m_rowTop, the height of the next free line, and advance it by kLineStep, while nextId supplies
 * the control ids. Whatever may run past the end of a page returns the page to go on with, and
 * callers have to continue with that one. The group methods mark the rows they place as grouped.
 * AddRowProperties creates the property combos and files them in the rows, where UpdateProperties
 * finds them again after an edit.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementFactory.h"
#include "Measurements/MmtProperty.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageWnd.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

// The property's options, or its value alone, with its value selected.
void FillPropertyChoices(CCustomCombo& choices, const mmtproperty::MmtProperty& property)
{
    // Adds to what the combo already holds, so a refill has to empty it first. If the value is not
    // among the options, nothing gets selected here.
    const std::vector<CString> options =
        property.options.empty() ? std::vector<CString>{property.value} : property.options;
    for (const CString& option : options) {
        const int at = choices.AddString(option);
        if (option == property.value)
            choices.SetCurSel(at);
    }
}

} // namespace

// The labels share one line, so m_rowTop moves once, after the loop. Without a page it does not
// move at all. The print setting is derived once per label from the caller's printable flag.
void CMeasurementControl::AddHeadingLine(int& nextId, CReportPageWnd* page, const HeadingLabel* labels,
                                         std::size_t count, int printable)
{
    if (!page)
        return;
    for (std::size_t i = 0; i < count; ++i)
        AddLineLabel(nextId, page, labels[i].left, labels[i].right, labels[i].caption, L"", labels[i].align,
                     PrintSetting(printable, kHeadingPrint));
    m_rowTop += kLineStep;
}

void CMeasurementControl::AddHeadingsGen(int& nextId, CReportPageWnd* page, int printable)
{
    // Each entry gives the caption, the left and right edge and the alignment: "m1" runs from 200
    // to 280 with alignment 2.
    static const HeadingLabel labels[] = {{L"Measurements", 10, 150, 0}, {L"Value", 150, 230, 0},
                                          {L"m1", 200, 280, 2},          {L"m2", 285, 365, 2},
                                          {L"m3", 370, 450, 2},          {L"m4", 455, 535, 2},
                                          {L"m5", 540, 620, 2},          {L"m6", 625, 705, 2},
                                          {L"Meth.", 710, 770, 0}};
    AddHeadingLine(nextId, page, labels, std::size(labels), printable);
}

void CMeasurementControl::AddHeadingsOB(int& nextId, CReportPageWnd* page, int printable)
{
    // Only three m columns here: they end at 535, so the method starts at 540 instead of 710 and
    // leaves room for the age and range.
    static const HeadingLabel labels[] = {{L"2D Measurements", 10, 145, 0}, {L"AUA", 150, 190, 0},
                                          {L"Value", 195, 265, 0},          {L"m1", 270, 355, 2},
                                          {L"m2", 360, 445, 2},             {L"m3", 450, 535, 2},
                                          {L"Meth.", 540, 615, 2},          {L"Age", 620, 685, 0},
                                          {L"Range", 690, 750, 0}};
    AddHeadingLine(nextId, page, labels, std::size(labels), printable);
}

void CMeasurementControl::AddHeadingsCardiac(int& nextId, CReportPageWnd* page, int printable)
{
    // The same pair of columns twice, the second 350 further right: 50 becomes 400 and 200 becomes
    // 550.
    static const HeadingLabel labels[] = {
        {L"Name", 50, 190, 0}, {L"Value", 200, 340, 0}, {L"Name", 400, 540, 0}, {L"Value", 550, 690, 0}};
    AddHeadingLine(nextId, page, labels, std::size(labels), printable);
}

void CMeasurementControl::AddHeadingsVasc(int& nextId, CReportPageWnd* page, int printable)
{
    static const HeadingLabel labels[] = {{L"Rt Side", 50, 190, 0}, {L"Lt Side", 400, 540, 0}};
    AddHeadingLine(nextId, page, labels, std::size(labels), printable);
}

// Kind 0 gives a blue title and kind 1 a grey one; with another kind the label keeps the colour it
// was made with. The line is used up even if the label could not be made.
void CMeasurementControl::AddHeadingTool(int& nextId, CReportPageWnd* page, CString title, int kind)
{
    if (!page)
        return;
    CCustomStatic* label = AddLineLabel(nextId, page, 5, 360, title, L"", 0, kHeadingPrint);
    if (label && (kind == 0 || kind == 1))
        label->SetTextColor(kind == 0 ? kTitleBlue : kTitleGrey);
    m_rowTop += kLineStep;
}

void CMeasurementControl::AddHeadingToolRadio(int& nextId, CReportPageWnd* page, CString title)
{
    if (!page)
        return;
    // The title starts at 32 to leave the space from 5 to 30 for the radio on the same line.
    if (CCustomStatic* label = AddLineLabel(nextId, page, 32, 360, title, L"", 0, kHeadingPrint))
        label->SetTextColor(kTitleBlue);
    // ICA is looked for first, so a title holding both names counts as ICA, and one holding
    // neither gets an empty tag. ChooseVessel treats radios with equal tags as alternatives, which
    // makes this tag decide which ones exclude each other.
    const CString tag = title.Find(L"ICA") >= 0 ? L"ICA PSV" : title.Find(L"CCA") >= 0 ? L"CCA PSV" : L"";
    FileRadio(AddLineRadio(nextId, page, 5, 30, tag, title), title);
    m_rowTop += kLineStep;
}

// Measured rows pass at once; only calculation rows have to be valid. The row is not tested for
// null, so a null test has to come before this call in a condition, as in the loops below.
bool CMeasurementControl::IsUsable(MmtCtrlInfo* row) const
{
    return !row->IsCalcRow() || IsCalcValid(row);
}

// Places the rows that belong to the head's tool. Measured rows belong by package and either tool
// name or a common title equal to the head's id; calculations by package and either tool name or
// owner id. With singleColumn they are drawn as they are found, otherwise they are collected and
// drawn two to a line at the end.
CReportPageWnd* CMeasurementControl::AddShowHeadingMmts(int& nextId, CReportPageWnd* page, MmtCtrlInfo* head,
                                                        MmtCtrlInfoArray& rows, MmtCtrlInfoArray& calculations,
                                                        int withTitle, int singleColumn)
{
    if (withTitle)
        AddHeadingTool(nextId, page, head->m_toolName, 1);
    int groupMaximum = 0;
    MmtCtrlInfoArray collected;
    const auto place = [&](MmtCtrlInfo* row) {
        // Marked in both layouts, even though a collected row is drawn only later.
        row->m_grouped = 1;
        if (!singleColumn) {
            collected.push_back(row);
            return;
        }
        // The row is drawn first and the space checked afterwards, so the page is ready for the
        // next line. The page is captured by reference, which lets the change reach the code after
        // the loops.
        AddRowGen(nextId, page, row, 1, 1);
        page = CheckPageSpace(nextId, page, 1, 1);
    };
    for (MmtCtrlInfo* row : rows) {
        // Measured rows depend on the head's author check, whereas the calculations below are each
        // checked for their own.
        if (!row || !CheckForAuthor(head) || row->m_packageName != head->m_packageName ||
            !(row->m_toolName == head->m_toolName || row->m_commonTitle == head->m_id))
            continue;
        // The count only grows: rows with 1, 3 and 2 columns get 1, 3 and 3. The final maximum
        // goes to the two-column layout.
        groupMaximum = std::max(groupMaximum, row->MaxColumnId());
        row->m_groupColumns = groupMaximum;
        place(row);
    }
    for (MmtCtrlInfo* row : calculations) {
        if (!row || !CheckForAuthor(row) || row->m_packageName != head->m_packageName ||
            !(row->m_toolName == head->m_toolName || row->m_ownerId == head->m_id) || !IsUsable(row))
            continue;
        place(row);
    }
    bool pageBegun = false;
    // In the single-column case nothing was collected, so this call has no rows to place.
    page = AddTwoColumnRows(nextId, page, collected, nullptr, pageBegun, groupMaximum);
    return AddRowProperties(nextId, page, rows);
}

// Groups by the common title alone, without comparing packages or tool names, and always draws one
// row to a line. Unlike AddShowHeadingMmts it adds no property selectors.
CReportPageWnd* CMeasurementControl::AddCommonTitleMmts(int& nextId, CReportPageWnd* page, MmtCtrlInfo* head,
                                                        MmtCtrlInfoArray& rows, MmtCtrlInfoArray& calculations,
                                                        int withTitle)
{
    if (withTitle)
        AddHeadingTool(nextId, page, head->m_commonTitle, 0);
    int groupMaximum = 0;
    for (MmtCtrlInfo* row : rows) {
        if (!row || !CheckForAuthor(head) || row->m_commonTitle != head->m_commonTitle)
            continue;
        groupMaximum = std::max(groupMaximum, row->MaxColumnId());
        row->m_groupColumns = groupMaximum;
        AddRowGen(nextId, page, row, 1, 1);
        row->m_grouped = 1;
        page = CheckPageSpace(nextId, page, 1, 1);
    }
    for (MmtCtrlInfo* row : calculations) {
        if (!row || !CheckForAuthor(row) || row->m_commonTitle != head->m_commonTitle || !IsUsable(row))
            continue;
        AddRowGen(nextId, page, row, 1, 1);
        row->m_grouped = 1;
        page = CheckPageSpace(nextId, page, 1, 1);
    }
    return page;
}

// Groups the rows by measurement type and asks a measurement of that type which properties follow
// from the group's values. Each property gets one line with a combo, and the rows of the group
// share that combo through m_properties.
CReportPageWnd* CMeasurementControl::AddRowProperties(int& nextId, CReportPageWnd* page, MmtCtrlInfoArray& rows)
{
    struct TypeGroup {
        // As a set, it drops repeats: two rows with the same tool id and the same last value count
        // once. Rows without a tool item go in under an empty id.
        std::set<std::pair<std::wstring, CValue>> values;
        MmtCtrlInfoArray rows;
    };
    std::map<int, TypeGroup> groups;
    for (MmtCtrlInfo* row : rows) {
        if (!row)
            continue;
        TypeGroup& group = groups[row->m_mmtType];
        group.values.emplace(row->m_toolItem ? row->m_toolItem->getId() : std::wstring(), row->m_lastValue);
        group.rows.push_back(row);
    }
    for (const auto& [type, group] : groups) {
        if (type == MmtCtrlInfo::kUnknownType)
            continue;
        // The measurement serves only to answer getProperties, so its descriptor needs no names,
        // just the type. It is released at the end of the pass.
        const CMeasurementDescriptor descriptor(L"", L"", static_cast<eMmtType>(type), false);
        const std::unique_ptr<CMeasurement> measurement(CMeasurementFactory::NewMeasurement(descriptor));
        if (!measurement)
            continue;
        for (const mmtproperty::MmtProperty& property : measurement->getProperties(group.values)) {
            AddLineLabel(nextId, page, 10, 105, property.name, L"", 0, kRowPrint);
            CCustomCombo* choices =
                page->AddCombo(nextId++, LineRect(110, 770), CString(), CString(), 0, 0, 1, 1, kRowPrint);
            // Without a combo the label still stands, so the line is used up either way, but no
            // row gets an entry for the property.
            if (choices) {
                FillPropertyChoices(*choices, property);
                for (MmtCtrlInfo* row : group.rows)
                    row->m_properties[property.name.str()] = choices;
            }
            m_rowTop += kLineStep;
            page = CheckPageSpace(nextId, page, 1, 1);
        }
    }
    return page;
}

// Refreshes the existing combos after a value has changed. Values are gathered again from the rows
// in m_rows of the same type, because the properties depend on the group and not on the edited row
// alone. A row that never got a combo ends the call at once.
void CMeasurementControl::UpdateProperties(MmtCtrlInfo* row)
{
    if (!row || row->m_properties.empty())
        return;
    std::set<std::pair<std::wstring, CValue>> values;
    for (const MmtCtrlInfo* other : m_rows)
        if (other && other->m_mmtType == row->m_mmtType)
            values.emplace(other->m_toolItem ? other->m_toolItem->getId() : std::wstring(), other->m_lastValue);
    const CMeasurementDescriptor descriptor(L"", L"", static_cast<eMmtType>(row->m_mmtType), false);
    const std::unique_ptr<CMeasurement> measurement(CMeasurementFactory::NewMeasurement(descriptor));
    if (!measurement)
        return;
    for (const mmtproperty::MmtProperty& property : measurement->getProperties(values)) {
        // Looked up with find, since indexing would add an empty entry to the map. A property
        // without a combo is skipped, as this method creates no controls.
        const auto shown = row->m_properties.find(property.name.str());
        CCustomCombo* choices = shown == row->m_properties.end() ? nullptr : shown->second;
        if (!choices)
            continue;
        // Emptied first, or the options would pile up with each edit. The selection then follows
        // the property's value, not what was chosen before.
        choices->ResetContent();
        FillPropertyChoices(*choices, property);
    }
}
