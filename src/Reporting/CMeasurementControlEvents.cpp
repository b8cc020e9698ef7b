/*
 * Reacts to the user's changes on a finished report and keeps dependent controls in step. A click
 * either recomputes the gestational age or saves a chosen vessel to the study record. An edit that
 * loses focus is checked, written into its measurement value, marked with an asterisk and followed
 * by updates of its row. The list on the graph page is rebuilt as a whole from the current rows,
 * with its selection carried over by position.
 */
#include "Reporting/CMeasurementControl.h"

#include "Measurements/CMeasurementValue.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/COBTable.h"
#include "Presets/CXMLSettings.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "Reporting/CReportWnd.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListCtrl.h"
#include "Reporting/_controlData.h"
#include "platform/gui/CButton.h"
#include "sysutil/kvzLogger.h"

#include <cwchar>
#include <string>

namespace {

// An entry is a number when its leading number is not 0, or it is empty, or
// it spells 0 out of "0" and "." alone.
bool IsValidEntry(const std::wstring& text, double& number)
{
    // Only the leading number counts: "12abc" is taken as 12, "0.00" as 0, while "abc" is refused.
    number = std::wcstod(text.c_str(), nullptr);
    return number != 0 || text.empty() || text.find_first_not_of(L"0.") == std::wstring::npos;
}

// A value as its edit shows it: in its display unit and precision, no unit.
std::wstring EditText(const CMeasurementValue& result)
{
    if (result.isNull())
        return std::wstring();
    CValue value = result.getValue();
    value.convert(result.getDisplayUnit());
    return value.format(result.getDisplayPrecision(), false);
}

// The side's radios with the id: the chosen vessel is saved in the study
// under the key of its kind; the others of that kind are unchecked.
bool ChooseVessel(std::vector<_controlData*>& radios, int id, CEntity& study, const wchar_t* icaKey,
                  const wchar_t* ccaKey)
{
    // The search does not stop at the first match. The result tells the caller whether the id
    // belonged to this side at all, and so whether the vessels need updating.
    bool matched = false;
    for (const _controlData* radio : radios) {
        if (!radio || radio->id != id)
            continue;
        matched = true;
        if (radio->tag2.Find(L"ICA") >= 0)
            study.SetValue(icaKey, radio->tag2.str());
        if (radio->tag2.Find(L"CCA") >= 0)
            study.SetValue(ccaKey, radio->tag2.str());
        if (study.IsValid())
            study.Save();
        // Only radios with the same tag are unchecked, so choosing a CCA leaves the ICA choice of
        // that side alone.
        for (const _controlData* other : radios)
            if (other && other->type == eReportRadio && other->tag == radio->tag && other->id != id)
                if (auto* button = dynamic_cast<CButton*>(other->wnd))
                    button->SetCheck(BST_UNCHECKED);
    }
    return matched;
}

} // namespace

// Reads study.xml anew at each call, so the caller gets an element tree separate from
// m_studyEntity. The file name is appended directly, so the folder has to end in a separator.
// Without a report the record comes from StudyRecord.
CEntity CMeasurementControl::studyEntity() const
{
    if (!m_report)
        return StudyRecord();
    const std::wstring folder = kvzLogger::checkPath(__FILE__, "CMeasurementControl::studyEntity", __LINE__,
                                                     m_report->GetStudyPath().str().c_str());
    return CEntity((folder + L"study.xml").c_str(), 0);
}

// A button that belongs to a measurement row is dealt with first and ends the call, so its id is
// never looked up among the vessel radios.
void CMeasurementControl::OnButtonClicked(int id, CWnd* button)
{
    if (MmtCtrlInfo* row = button ? FindMmtInfo(button->GetSafeHwnd()) : nullptr) {
        if (row->m_isOb && row->m_auaCheck == button) {
            UpdateGA();
            ReplaceGATags();
        }
        return;
    }
    CEntity study = studyEntity();
    int nextId = -1;
    // ChooseVessel has already set the vessel, and saved it if the study is valid, by the time
    // UpdateICACCA runs.
    if (ChooseVessel(m_rtRadios, id, study, L"Rt_ICA", L"Rt_CCA"))
        UpdateICACCA(nextId, nullptr);
    if (ChooseVessel(m_ltRadios, id, study, L"Lt_ICA", L"Lt_CCA"))
        UpdateICACCA(nextId, nullptr);
}

// Called for both directions of a focus change. Gaining focus only strips the mark; losing it
// validates and stores the entry. An edit that UpdateRVSP accepts as its own is finished there.
void CMeasurementControl::OnEditFocusChanged(int, CWnd* edit, int gained)
{
    if (!edit || UpdateRVSP(edit))
        return;
    MmtCtrlInfo* row = FindMmtInfo(edit->GetSafeHwnd());
    if (!row)
        return;
    // m_resultCtrls and m_resultIndex run in parallel: the index at i names the row's value that
    // the edit at i shows, so the two must stay equally long.
    for (std::size_t i = 0; i < row->m_resultCtrls.size(); ++i) {
        CMeasurementValue* result = row->GetValueAt(row->m_resultIndex[i]);
        if (row->m_resultCtrls[i] != edit || !result)
            continue;
        std::wstring text = edit->GetWindowText();
        if (gained) {
            // The mark of an entered value is not part of what is edited.
            CString plain(text);
            if (plain.Remove(L'*'))
                edit->SetWindowText(plain.str());
            continue;
        }
        double number = 0;
        const std::wstring current = EditText(*result);
        // A refused entry leaves the value untouched and puts the former text back, with its mark
        // if the user had entered it.
        if (!IsValidEntry(text, number)) {
            edit->SetWindowText(result->getModifiedByUser() ? current + L"*" : current);
            continue;
        }
        // An untouched value is left alone, or it would be overwritten by its rounded text:
        // 3.14159 shown as "3.14" would become 3.14. A value already entered by the user goes on
        // even if unchanged, because its mark was removed on gaining focus and has to be put back.
        if (text == current && !result->getModifiedByUser())
            continue;
        // The number typed is in the display unit. An empty entry stores 0 and is flagged null, so
        // EditText gives nothing and the edit shows the mark alone.
        result->setValue(CValue(number, result->getDisplayUnit()));
        result->setNull(text.empty());
        result->setModifiedByUser(true);
        edit->SetWindowText(EditText(*result) + L"*");
        // Runs the combo's own handler as if its method had just been chosen, so the row is
        // recomputed with the new value. The AFI total is refreshed only for rows without a method
        // combo.
        if (row->m_methodCombo)
            OnComboChange(row->m_methodCombo->GetDlgCtrlID(), row->m_methodCombo);
        else if (row->m_packageName.str() == L"AFI")
            UpdateAFI(row);
        UpdateProperties(row);
    }
}

// The row passed in is not used: the total is computed through m_afiRow and shown in that row's
// precision.
void CMeasurementControl::UpdateAFI(MmtCtrlInfo*)
{
    if (!m_afiRow)
        return;
    CValue total;
    m_afiRow->ComputeValue(total, 4, 1, CValue::UNIT_CM);
    SetControlText(m_afiRow->m_valueCtrl,
                   CString(total.format(static_cast<unsigned int>(m_afiRow->ToolPrecision()), true)));
}

void CMeasurementControl::UpdateGraphPage()
{
    if (!m_report)
        return;
    // Each graph page gets both ages, but only the last one found has its list rebuilt.
    CReportPageOBGraphWnd* target = nullptr;
    for (int i = 0; i < m_report->GetPageCount(1); ++i) {
        if (auto* page = dynamic_cast<CReportPageOBGraphWnd*>(m_report->GetPage(i))) {
            page->SetGA(m_gaLmp, m_gaAua);
            target = page;
        }
    }
    CListCtrl* list = target ? target->GetMmtList() : nullptr;
    if (!list)
        return;
    // The selection is remembered by position, not by row, and without one the first entry is
    // used.
    int remembered = list->GetNextItem(-1, LVNI_SELECTED);
    if (remembered < 0)
        remembered = 0;
    list->DeleteAllItems();
    // Each entry goes in at the top, so those inserted last come first. The item data is a bare
    // pointer, either to m_efw or to a row, so the rows must outlive the entries, and whoever
    // reads the data must tell the two kinds apart.
    const auto insert = [list](const CString& name, const CString& authors, LPARAM data) {
        const int item = list->InsertItem(0, L"");
        list->SetItemText(item, 1, name.str().c_str());
        list->SetItemText(item, 2, authors.str().c_str());
        list->SetItemParam(item, data);
    };
    // The value 0 is only a placeholder: the question is whether a table exists for the name and
    // author.
    const auto hasTable = [this](const CString& name, const CString& author) {
        return m_ratioTables &&
               m_ratioTables->GetTable(name.str().c_str(), author.str().c_str(), CValue(0.0, CValue::UNIT_NONE))
                   .IsValid();
    };
    if (m_efw.getValue() != 0) {
        const _controlData* combo = m_report->GetControl(L"[EFW_COMBO]");
        const auto* box = combo ? dynamic_cast<const CComboBox*>(combo->wnd) : nullptr;
        const int at = box ? box->GetCurSel() : -1;
        // The author chosen in the combo wins; the stored setting is used only when there is no
        // combo, no selection or an empty text.
        CString authors = at >= 0 ? CString(box->GetLBText(at)) : CString();
        if (authors.IsEmpty())
            authors = CXMLSettings::GetAuthorTableValue(L"OB_EFW", L"Osaka");
        COBTable::CStringArray known;
        if (m_ratioTables)
            m_ratioTables->GetAuthors(known);
        for (const CString& author : known) {
            // A match anywhere in the text is enough, so a text naming two known authors gives two
            // entries, if both have a table.
            if (hasTable(L"EFW", author) && authors.str().find(author.str()) != std::wstring::npos)
                insert(L"EFW", author, reinterpret_cast<LPARAM>(&m_efw));
        }
    }
    // A row is listed only if an author is set for its graph and that author has a table; the
    // default is empty, so an unset name is left out.
    const auto insertRow = [&](MmtCtrlInfo* row) {
        const CString authors = CXMLSettings::GetAuthorTableValue(L"OB_GRAPH_" + row->m_name, L"");
        if (!authors.IsEmpty() && hasTable(row->m_name, authors))
            insert(row->m_name, authors, reinterpret_cast<LPARAM>(row));
    };
    const int fetus = m_collection ? m_collection->GetCurrentFetus() : 0;
    for (MmtCtrlInfo* row : m_rows)
        if (row && row->m_isOb && static_cast<int>(row->m_fetus) == fetus)
            insertRow(row);
    for (MmtCtrlInfo* row : m_obCalcRows) {
        // The conditional yields a temporary string, kept alive by the reference until the end of
        // the loop pass. A null row gives an empty name, and the test below still has to check the
        // row.
        const std::wstring& name = row ? row->m_name.str() : std::wstring();
        if (row && name != L"FL/AC" && name != L"FL/BPD" && name != L"CI(HC)")
            insertRow(row);
    }
    if (list->GetItemCount() > 0) {
        // A remembered position 5 in a list now 4 long falls back to 0.
        const int selected = remembered < list->GetItemCount() ? remembered : 0;
        list->SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}
