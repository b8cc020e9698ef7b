/*
 * Lays out the indications by walking the study record downwards: GenerateIndications loads it and
 * finds the templates of the selected application, AddIndicationTemplate goes through a template's
 * groups, and AddIndicationGroup draws one group according to its style. The current page is
 * handed back at each level because a group may end on a new one, and m_rowTop carries the height
 * between them. Each selector's window handle is filed in m_comboEntities with the element it
 * stands for, which links a later choice to the record.
 */
#include "Reporting/CMeasurementControl.h"

#include "Patient/Patient.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/_controlData.h"
#include "commonui/LocalizedText.h"
#include "platform/WideFormat.h"
#include "platform/gui/CButton.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <vector>

// The worksheet's indications of the study's application: each exam
// template's groups as labels, disabled check boxes, fixed choices and
// selectors whose choice goes back into the study record.

namespace {

constexpr int kIndicationTitleFont = 130;

} // namespace

// An empty path stands for the current study, and nothing happens if that has no location either.
// The folder has to end in a separator, as the file name is appended directly.
void CMeasurementControl::GenerateIndications(const CString& studyPath)
{
    std::wstring folder = studyPath.str();
    if (folder.empty())
        folder = Patient::GetStudyLocation(-1);
    if (folder.empty())
        return;
    kvzLogger::checkPath(__FILE__, "CMeasurementControl::GenerateIndications", __LINE__, folder.c_str());
    // The selectors of an earlier generation hold elements of the record
    // loaded then; saving one of those would write the old record back.
    m_comboEntities.clear();
    // Replaced even when there is no report to draw on, so the member matches the given study
    // after this line.
    m_studyEntity = CEntity((folder + L"study.xml").c_str(), 0);
    if (!m_studyEntity.IsValid() || !m_report)
        return;
    const std::wstring application = m_studyEntity.GetValueString(L"selected_application", L"");
    std::vector<CEntity> templates;
    // The application name comes from the record itself, so it is quoted before it becomes part of
    // the query.
    m_studyEntity.Query(templates, L"./Worksheet/ExamTemplate[@name = %s]", CEntity::QuoteStr(application).c_str());
    if (templates.empty())
        return;
    int nextId = kFirstControlId;
    CReportPageWnd* page = StartPageWithRoom(nextId, true);
    if (!page)
        return;
    for (const CEntity& examTemplate : templates) {
        const std::wstring preset = examTemplate.GetAttribute(L"preset", L"");
        // A study of the one general template needs no title for it.
        const bool titled = !preset.empty() && !(templates.size() == 1 && preset == L"General");
        page = AddIndicationTemplate(nextId, page, examTemplate, titled);
    }
}

// The page must not be null, which the caller has checked. A group's position within its template
// is passed on, as it becomes part of the selectors' tags.
CReportPageWnd* CMeasurementControl::AddIndicationTemplate(int& nextId, CReportPageWnd* page,
                                                           const CEntity& examTemplate, bool titled)
{
    if (titled) {
        page->AddStatic(nextId++, LineRect(5, 500), CString(L"Template: ") + examTemplate.GetAttribute(L"preset", L""),
                        L"", L"", 0, kIndicationTitleFont, 0, 1, kHeadingPrint);
        m_rowTop += kLineStep;
    }
    std::vector<CEntity> groups;
    examTemplate.GetChildElements(groups);
    for (std::size_t k = 0; k < groups.size(); ++k)
        page = AddIndicationGroup(nextId, page, groups[k], static_cast<int>(k));
    return page;
}

// Check boxes fill a line column by column, while radio and list items take a line each. Another
// style draws nothing, not even the title.
CReportPageWnd* CMeasurementControl::AddIndicationGroup(int& nextId, CReportPageWnd* page, const CEntity& group,
                                                        int index)
{
    const CString title = TranslateStr(CString(group.GetAttribute(L"name", L"")));
    // Without a column no width can be had: such a group takes one.
    const int columns = std::max(1, group.GetAttributeInt(L"columns", 1));
    // Whole-number division: three columns are 266 wide each, leaving 2 unused at the right.
    const int width = 800 / columns;
    const std::wstring style = group.GetAttribute(L"style", L"");
    bool titlePending = true;
    // Called before each item that is shown but acting only once, so a group whose items are all
    // skipped leaves no bare title.
    const auto addTitle = [&]() {
        if (!titlePending)
            return;
        page->AddStatic(nextId++, LineRect(5, 500), title, L"", L"", 0, kIndicationTitleFont, 0, 1, kPrintVisible);
        m_rowTop += kLineStep;
        titlePending = false;
    };
    const auto nextLine = [&]() {
        m_rowTop += kLineStep;
        page = CheckPageSpace(nextId, page, 0, 1);
    };
    std::vector<CEntity> items;
    group.GetChildElements(items);
    int column = 0;
    if (style == L"CheckBox") {
        for (const CEntity& item : items) {
            // A missing attribute reads as -1 and the item is skipped without taking a column.
            const int check = item.GetAttributeInt(L"check", -1);
            if (check == -1)
                continue;
            addTitle();
            const int left = column * width;
            // The label gets nine tenths of the column and the box the rest. With three columns
            // the second starts at 266: its label runs from 281 to 505 and its box from 505 to
            // 532.
            const int split = left + static_cast<int>(0.9 * width);
            const CString label = TranslateStr(CString(item.GetAttribute(L"name", L"")));
            page->AddStatic(nextId++, LineRect(left + 15, split), label, L"", L"", 0, 0, 0, 1, kPrintVisible);
            if (CButton* box = page->AddCheckbox(nextId++, LineRect(split, left + width), CString(), L"", L"", 0, 1, 1,
                                                 kPrintVisible))
                box->SetCheck(check != 0 ? BST_CHECKED : BST_UNCHECKED);
            if (++column == columns) {
                column = 0;
                nextLine();
            }
        }
    } else if (style == L"RadioButton" || style == L"DropList") {
        for (const CEntity& item : items) {
            const CString value = TranslateStr(CString(item.GetAttribute(L"value", L"")));
            // An item without a value has no answer to show and takes no line.
            if (value.IsEmpty())
                continue;
            addTitle();
            const CString label = TranslateStr(CString(item.GetAttribute(L"name", L"")));
            page->AddStatic(nextId++, LineRect(15, 500), label, L"", L"", 0, 0, 0, 1, kPrintVisible);
            std::vector<CEntity> choices;
            item.GetChildElements(choices);
            // A selector is offered only where there is something to choose; with one choice or
            // none the value stands as plain text.
            if (choices.size() > 1) {
                // The third group's item labelled "Reason" gets the tag "[2_Reason_combo]", since
                // the index counts from 0.
                const CString tag(platform::wformat(L"[%d_%s_combo]", index, label.str().c_str()));
                if (CCustomCombo* selector =
                        page->AddCombo(nextId++, LineRect(600, 780), tag, L"", 0, 0, 0, 1, kPrintVisible)) {
                    for (const CEntity& choice : choices)
                        selector->AddString(TranslateStr(CString(choice.GetText())).str().c_str());
                    // Value and choices both went through TranslateStr, so the translated value
                    // can be found among the entries.
                    selector->SelectString(0, value.str().c_str());
                    // The item is filed, not the chosen entry, because the value attribute belongs
                    // to the item.
                    m_comboEntities[reinterpret_cast<std::intptr_t>(selector->GetSafeHwnd())] = item;
                }
            } else {
                page->AddStatic(nextId++, LineRect(600, 780), value, L"", L"", 0, 0, 0, 1, kPrintVisible);
            }
            nextLine();
        }
    }
    // Closes a line left partly filled: five boxes in three columns end with column at 2, and
    // without this step the next group would be drawn over them.
    if (column != 0)
        nextLine();
    return page;
}
