/*
 * Builds and runs the patient settings dialog, which works against two stores: integer and text
 * settings in the patient section of the profile, and an XML tree of examination lists held in
 * m_lists. OnInitDialog loads both into the controls. While the dialog is open, selecting a line
 * in the field list first moves the controls' content for the previous field into m_lists, then
 * fills the same controls for the new one, with m_shownLine remembering whose content they hold.
 * OnOK repeats that step for the last field, writes the settings and the network share, has the
 * patient collection reload its display settings, and saves m_lists to disk. The order matters:
 * the shown field has to be taken over before the tree is saved.
 */
#include "Patient/COptionsDlg.h"

#include "Patient/CArchiveSystemsDlg.h"
#include "Patient/CImportDlg.h"
#include "Patient/CPatientUtilityDlg.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Patient/PatientIndexTables.h"
#include "Patient/PatientModule.h"
#include "Patient/TextPrefix.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/NetworkShares.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CWaitCursor.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "widgets/CManageDllResourceState.h"

#include <mutex>
#include <vector>

namespace {

// One line of the field list: its category, its text (the setting is
// "Enable_" and the text), whether it is shown by default, and its element
// in the examination lists (none for fields whose settings have no place
// there: "accession_#" and "insurance_#" are no XML names).
struct OptionsField {
    const wchar_t* category;
    const wchar_t* item;
    // Used as the default when the profile has no "Enable_" entry, and handed to the field list as
    // the check state, so it stays an int rather than a bool.
    int shown;
    const wchar_t* element;
};

// The item text is a key as well as a caption: "DOB" is stored as "Enable_DOB", so rewording a
// line orphans the setting users already have. A line with a new category also needs that category
// in kOptionsCategories, because WriteSettings walks that array and would otherwise not store the
// line's check. A further custom field must be added to isCustomField too, or it gets no title.
constexpr OptionsField kOptionsFields[] = {
    {L"Patient", L"Last Name", 1, L"last_name"},
    {L"Patient", L"First Name", 1, L"first_name"},
    {L"Patient", L"Middle Name", 1, L"middle_name"},
    {L"Patient", L"DOB", 1, L"dob"},
    {L"Patient", L"Age", 1, L"age"},
    {L"Patient", L"Sex", 1, L"sex"},
    {L"Patient", L"Accession #", 1, nullptr},
    {L"Patient", L"Insurance #", 0, nullptr},
    {L"OB Application", L"BBT", 0, nullptr},
    {L"Exam", L"Attending Physician", 1, L"diagnosing_physician"},
    {L"Exam", L"Referring Physician", 1, L"referring_physician"},
    {L"Exam", L"Operator ID", 1, L"operator_id"},
    {L"Exam", L"Clinical Indication", 1, L"indication"},
    {L"Exam", L"Custom 1", 0, L"custom1"},
    {L"Exam", L"Custom 2", 0, L"custom2"},
    {L"Exam", L"Custom 3", 0, L"custom3"},
    {L"Exam", L"Custom 4", 0, L"custom4"},
};

constexpr const wchar_t* kOptionsCategories[] = {L"Patient", L"OB Application", L"Exam"};
// Compared with the table's category text, so it has to be spelled exactly as there. Fields of
// this category are the ones whose value list can be edited.
constexpr const wchar_t* kExamCategory = L"Exam";
// The position in this array is what "LastSelectedSexIndex" stores, since the combo box is filled
// in this order and has no sorting style. With 1 stored, "Male" is selected; reordering the texts
// would give stored numbers another meaning.
constexpr const wchar_t* kSexTexts[] = {L"Female", L"Male", L"Other", L"Unknown"};
constexpr const wchar_t* kShareRemark = L"Contains patient information related to ultrasound examinations.";
constexpr int kShareMaxUses = 100;

// Every construction of the dialog calls this, and the once flag lets the first call alone build
// and register the template. Later calls return at once, also when they come from another thread.
void registerOptionsTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using O = COptionsDlg;
        constexpr DWORD tab = WS_VISIBLE | WS_TABSTOP;
        constexpr DWORD check = tab | BS_AUTOCHECKBOX;
        DialogTemplate dialog;
        dialog.cx = 435;
        dialog.cy = 316;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        // Creation order is also tab order and radio grouping. WS_GROUP on "&Patient ID" and on
        // "&Default to Last Selected Sex" starts a radio pair, and WS_GROUP on the control after
        // each pair ends it; without these the pairs would run into each other. Controls that
        // depend on the selected field start with WS_DISABLED, as no field is shown at first.
        // Group boxes share the id 0xFFFF because nothing looks them up.
        dialog.items = {
            {L"Button", L"Patient Dialog Fields", 0xFFFF, 7, 20, 260, 200, WS_VISIBLE | BS_GROUPBOX},
            {L"ListBox", L"", O::kFieldsId, 14, 32, 120, 180,
             tab | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY},
            {L"Button", L"Mandatory", O::kMandatoryId, 142, 32, 110, 10, check},
            {L"Static", L"Custom &Field Title", O::kTitleLabelId, 142, 48, 110, 8, WS_VISIBLE | WS_DISABLED},
            {L"Edit", L"", O::kTitleId, 142, 58, 118, 12, tab | WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED},
            {L"Edit", L"", O::kValueId, 142, 76, 118, 12, tab | WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED},
            {L"ListBox", L"", O::kValuesId, 142, 92, 118, 100,
             tab | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_HASSTRINGS | LBS_EXTENDEDSEL | WS_DISABLED},
            {L"Button", L"&Add", O::kAddId, 142, 198, 55, 14, tab | WS_DISABLED},
            {L"Button", L"&Delete", O::kDeleteId, 205, 198, 55, 14, tab | WS_DISABLED},
            {L"Button", L"Patient Information Bar", 0xFFFF, 275, 20, 153, 42, WS_VISIBLE | BS_GROUPBOX},
            {L"Button", L"&Patient ID", O::kShowPatientIdId, 282, 32, 140, 10,
             tab | WS_GROUP | BS_AUTORADIOBUTTON},
            {L"Button", L"&Accession #", O::kShowAccessionId, 282, 46, 140, 10, tab | BS_AUTORADIOBUTTON},
            {L"Button", L"Ena&ble Unassigned Exam", O::kUnassignedExamId, 275, 70, 153, 10, check | WS_GROUP},
            {L"Button", L"&Hide Patient Information", O::kHideInfoId, 275, 84, 153, 10, check},
            {L"Button", L"&Capitalize Patient Names and Patient ID", O::kCapitalizeId, 275, 98, 153, 10, check},
            {L"Button", L"Force Worksheet Review", O::kWorksheetReviewId, 275, 112, 153, 10, check},
            {L"Button", L"Share Patient Folder on Network", O::kShareId, 275, 126, 153, 10,
             WS_TABSTOP | BS_AUTOCHECKBOX | WS_DISABLED},
            {L"Button", L"&Default to Last Selected Sex", O::kLastSexId, 275, 142, 153, 10,
             tab | WS_GROUP | BS_AUTORADIOBUTTON},
            {L"Button", L"&Select Default Sex", O::kDefaultSexId, 275, 156, 80, 10, tab | BS_AUTORADIOBUTTON},
            {L"ComboBox", L"", O::kSexId, 358, 154, 70, 60, tab | WS_GROUP | CBS_DROPDOWNLIST},
            {L"Button", L"D&efault to Last Selected Operator ID", O::kLastOperatorId, 275, 172, 153, 10, check},
            {L"Button", L"EMR Systems...", O::kArchiveSystemsId, 7, 230, 80, 14, tab},
            {L"Button", L"&Repair Database", O::kRepairId, 95, 230, 80, 14, tab},
            {L"Button", L"&Import...", O::kImportId, 183, 230, 80, 14, WS_TABSTOP | WS_DISABLED},
            {L"Button", L"&Utility Panel", O::kUtilityId, 271, 230, 80, 14, WS_TABSTOP},
            {L"Button", L"OK", IDOK, 318, 295, 50, 14, tab | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 378, 295, 50, 14, tab},
        };
        platform::gui::registerDialogTemplate(PatientModule(), COptionsDlg::kTemplateId, std::move(dialog));
    });
}

// The file name is appended without a separator, so this relies on GetPatientPath ending in one.
// Loading and saving both come through here and therefore use the same file.
std::wstring examListsFile()
{
    return Patient::GetPatientPath() + L"examinfo_lists.xml";
}

int patientSetting(const std::wstring& name, int defaultValue)
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, name.c_str(), defaultValue);
}

void writePatientSetting(const std::wstring& name, int value)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, name.c_str(), value);
}

// The category is checked first, so an item named "Custom 1" in another category would not count
// as a custom field.
bool isCustomField(const std::wstring& category, const std::wstring& item)
{
    if (category != kExamCategory)
        return false;
    for (const wchar_t* custom : {L"Custom 1", L"Custom 2", L"Custom 3", L"Custom 4"})
        if (item == custom)
            return true;
    return false;
}

// Keeps the title apart from the visibility flag of the same field: "Custom 1" has "Title_Custom
// 1" beside "Enable_Custom 1".
std::wstring titleSetting(const std::wstring& item)
{
    return L"Title_" + item;
}

} // namespace

COptionsDlg::COptionsDlg(CWnd* parent)
    : CCustomDialog(kTemplateId, parent), m_lists(L"examinfo_lists")
{
    // Registration has to happen before DoModal looks the template up by its id, and the
    // constructor is the one place every use passes through.
    registerOptionsTemplate();
    m_showId = patientSetting(L"ShowPatientID", 0);
    // The default of 1 equals BST_CHECKED, so the value goes to the check box unchanged and comes
    // back as 0 or 1 for OnOK to store.
    m_defaultOperator = patientSetting(L"DefaultToLastSelectedOperatorId", 1);
}

COptionsDlg::~COptionsDlg() = default;

int COptionsDlg::DoModal()
{
    // A named local, so that it lives until the modal loop has ended; a temporary would be
    // destroyed before the dialog is even created.
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void COptionsDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    // The mandatory box is attached as a control instead of being exchanged as a value, because
    // its state belongs to whichever field is shown and is moved by KeepShownField and ShowField.
    DDX_Control(exchange, kMandatoryId, m_mandatory);
    DDX_Control(exchange, kAddId, m_add);
    DDX_Control(exchange, kDeleteId, m_delete);
    DDX_Control(exchange, kValuesId, m_values);
    DDX_Control(exchange, kFieldsId, m_fields);
    DDX_Control(exchange, kSexId, m_sex);
    // The exchanged number is the position within the radio group, not a control id: 0 for the
    // first button, 1 for the second.
    DDX_Radio(exchange, kShowPatientIdId, m_showId);
    DDX_Text(exchange, kValueId, m_value);
    DDX_Check(exchange, kLastOperatorId, m_defaultOperator);
}

BOOL COptionsDlg::OnInitDialog()
{
    m_title = GetStr("patient.settingsdlg.title");
    // The base call runs the data exchange that attaches m_fields, m_sex and the other members to
    // their windows. Whatever fills or reads them has to come after it.
    CCustomDialog::OnInitDialog();
    m_lists.Load(examListsFile().c_str(), L"examinfo_lists", 0);
    FillFields();

    // The setting and m_showId count in opposite directions: a stored 1 means "&Patient ID", which
    // is position 0 of the group. WriteSettings turns the number round again when it saves.
    CheckRadioButton(kShowPatientIdId, kShowAccessionId,
                     patientSetting(L"ShowPatientID", 1) ? kShowPatientIdId : kShowAccessionId);
    CheckDlgButton(kUnassignedExamId, patientSetting(L"UseDefaultPatient", 1) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kHideInfoId, patientSetting(L"HidePatientInfo", 0) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kCapitalizeId, patientSetting(L"AlwaysCapslock", 0) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kWorksheetReviewId, patientSetting(L"ForceWorksheetReview", 0) ? BST_CHECKED : BST_UNCHECKED);
    // The box reflects whether the share exists at this moment, not a stored setting, so a share
    // removed outside the dialog shows as unchecked.
    CheckDlgButton(kShareId, platform::networkShares().exists(kShareName) ? BST_CHECKED : BST_UNCHECKED);

    const bool lastSex = patientSetting(L"DefaultToLastSelectedSex", 0) != 0;
    CheckRadioButton(kLastSexId, kDefaultSexId, lastSex ? kLastSexId : kDefaultSexId);
    // The combo box matters only for a fixed default sex, so it is disabled while the last
    // selected one is used. OnCommand keeps this in step when the radio buttons are clicked.
    m_sex.EnableWindow(!lastSex);
    for (const wchar_t* sex : kSexTexts)
        m_sex.AddString(sex);
    const std::wstring unknown = GetStr("patient.createpatientdlg.unknownsex").str();
    // Finds the entry to preselect when no index has been stored yet. The loop ends at the first
    // match; if the localized text matches "Unknown", that is index 3. Without a match the index
    // stays -1, which leaves the combo box with no selection.
    int unknownIndex = -1;
    for (int index = 0; index < m_sex.GetCount() && unknownIndex < 0; ++index)
        if (TextBeginsWithIgnoringCase(m_sex.GetLBText(index), unknown))
            unknownIndex = index;
    m_sex.SetCurSel(patientSetting(L"LastSelectedSexIndex", unknownIndex));

    // The template creates both buttons without WS_VISIBLE, so they stay hidden unless developer
    // mode shows them here.
    if (utilsOrvena::DevMode) {
        if (CWnd* utility = GetDlgItem(kUtilityId))
            utility->ShowWindow(SW_SHOW);
        if (CWnd* import = GetDlgItem(kImportId))
            import->ShowWindow(SW_SHOW);
    }
    const bool oem = utilsOrvena::isOEMBuild();
    Enable(kArchiveSystemsId, !oem);
    if (CWnd* archive = GetDlgItem(kArchiveSystemsId))
        archive->ShowWindow(oem ? SW_HIDE : SW_SHOW);
    return true;
}

// Adds the table's lines to the field list, each with its stored check state or the table's
// default, and records in m_elements which fields have an element in the examination lists. A
// field missing from that map has neither mandatory flag nor values to keep, and the lookups in
// KeepShownField and ShowField pass over it.
void COptionsDlg::FillFields()
{
    for (const OptionsField& field : kOptionsFields) {
        m_fields.AddItem(field.category, field.item, patientSetting(std::wstring(L"Enable_") + field.item, field.shown));
        if (field.element)
            m_elements[CString(field.item)] = CString(field.element);
    }
    m_fields.SetCheckBoxes(true);
    for (const wchar_t* category : kOptionsCategories)
        m_fields.Expand(category, true);
}

void COptionsDlg::Enable(UINT id, bool enable)
{
    // An id without a control is skipped, so callers can pass ids without checking first.
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->EnableWindow(enable);
}

void COptionsDlg::OnSelchangeFields()
{
    // Everything is switched off first and ShowField switches on what the new line allows; a
    // category line thus ends up with all of it disabled. Disabling does not change a control's
    // content, so KeepShownField can still read the old field's values afterwards.
    for (UINT id : {kValueId, kValuesId, kAddId, kDeleteId, kMandatoryId})
        Enable(id, false);
    // Has to run before ShowField, which empties the value list and moves m_shownLine to the new
    // line.
    KeepShownField();
    ShowField(m_fields.GetCurSel());
}

void COptionsDlg::KeepShownField()
{
    // Nothing is shown before the first selection (-1), and a category heading has no settings of
    // its own.
    if (m_shownLine < 0 || m_fields.IsCategory(m_shownLine))
        return;
    const wchar_t* category = m_fields.GetCategoryName(m_shownLine, true);
    const wchar_t* text = category ? m_fields.GetItemText(category, m_fields.GetItemPosition(m_shownLine)) : nullptr;
    if (!text)
        return;
    const std::wstring item = text;
    if (isCustomField(category, item)) {
        // The title goes straight to the profile because m_lists has no place for it. This comes
        // before the element lookup so that it does not depend on the field having an element.
        const CWnd* title = GetDlgItem(kTitleId);
        sysutil::WriteProfileStringW(Patient::kSettingsSection, titleSetting(item).c_str(),
                                     title ? title->GetWindowText().c_str() : L"");
    }
    const auto element = m_elements.find(CString(item.c_str()));
    if (element == m_elements.end())
        return;
    const wchar_t* name = element->second.str().c_str();
    // What the patient dialog keeps beside a value (an operator's type)
    // stays with every value that remains.
    std::map<std::wstring, CEntity::AttributeMap> kept;
    std::vector<CEntity> old;
    m_lists.GetChildrenByName(old, name, false);
    for (CEntity& stale : old) {
        for (CEntity entry = stale.GetFirstChildEntity(); entry.IsValid(); entry.GetNextSiblingEntity()) {
            CEntity::AttributeMap attributes;
            entry.GetAttributes(attributes, true);
            // Where a value occurs twice, emplace keeps the attributes of the first occurrence and
            // ignores the later one.
            kept.emplace(entry.GetAttribute(L"value", L""), attributes);
        }
        // Deleted only after its entries have been read, since they go with it.
        stale.Delete();
    }
    CEntity fresh(name, m_lists);
    fresh.SetAttribute(L"mandatory", m_mandatory.GetCheck() == BST_CHECKED ? 1 : 0);
    for (int index = 0; index < m_values.GetCount(); ++index) {
        const std::wstring value = m_values.GetText(index);
        CEntity entry(L"item", fresh);
        if (const auto found = kept.find(value); found != kept.end())
            entry.SetAttributes(found->second);
        // Set after the kept attributes, so the value is right for both kinds of entry; a newly
        // added one has no other attribute.
        entry.SetAttribute(L"value", value);
    }
}

// Fills the controls for one list line. For -1 or a category heading the value list and title are
// merely emptied and the title controls disabled, and KeepShownField will later skip that line. It
// relies on OnSelchangeFields having saved the previous field and disabled the remaining controls.
void COptionsDlg::ShowField(int line)
{
    m_values.ResetContent();
    m_shownLine = line;
    bool custom = false;
    std::wstring title;
    if (line >= 0 && !m_fields.IsCategory(line)) {
        const wchar_t* category = m_fields.GetCategoryName(line, true);
        const wchar_t* text = category ? m_fields.GetItemText(category, m_fields.GetItemPosition(line)) : nullptr;
        const std::wstring item = text ? text : L"";
        Enable(kMandatoryId, true);
        if (category && std::wstring(category) == kExamCategory) {
            for (UINT id : {kValueId, kValuesId, kAddId, kDeleteId})
                Enable(id, true);
            custom = isCustomField(category, item);
            // The item text is the default, so a custom field that was never given a title shows
            // "Custom 1" and the like.
            if (custom)
                title = sysutil::GetProfileStringW(Patient::kSettingsSection, titleSetting(item).c_str(), item.c_str());
        }
        if (const auto element = m_elements.find(CString(item.c_str())); element != m_elements.end()) {
            std::vector<CEntity> found;
            m_lists.GetChildrenByName(found, element->second.str().c_str(), false);
            // A field whose element does not exist yet counts as not mandatory and has no values;
            // KeepShownField creates the element when the field is left.
            if (found.empty()) {
                m_mandatory.SetCheck(BST_UNCHECKED);
            } else {
                m_mandatory.SetCheck(found.front().GetAttributeInt(L"mandatory", 0) ? BST_CHECKED : BST_UNCHECKED);
                for (CEntity entry = found.front().GetFirstChildEntity(); entry.IsValid(); entry.GetNextSiblingEntity())
                    m_values.AddString(entry.GetAttribute(L"value", L"").c_str());
            }
        }
    }
    // Done for every line, not just custom fields, so that the title of the field shown before
    // does not remain in the edit.
    if (CWnd* edit = GetDlgItem(kTitleId))
        edit->SetWindowText(title);
    Enable(kTitleId, custom);
    Enable(kTitleLabelId, custom);
}

void COptionsDlg::OnAddValue()
{
    // Reads all exchanged controls, not just the value. That makes the UpdateData(false) below
    // harmless to the radio and operator choices: it writes back what was read here and changes
    // only the emptied value.
    UpdateData(true);
    bool present = false;
    // The comparison is exact, so "Smith" and "smith" are two values. A duplicate is not added and
    // its text stays in the edit for correction.
    for (int index = 0; index < m_values.GetCount() && !present; ++index)
        present = m_values.GetText(index) == m_value.str();
    if (!m_value.IsEmpty() && !present) {
        m_values.AddString(m_value.str().c_str());
        m_value.Empty();
        UpdateData(false);
    }
    // Focus returns to the edit in either case, so several values can be typed one after another.
    if (CWnd* edit = GetDlgItem(kValueId))
        edit->SetFocus();
}

void COptionsDlg::OnDeleteValue()
{
    const int count = m_values.GetSelCount();
    if (count <= 0)
        return;
    std::vector<int> rows(static_cast<std::size_t>(count));
    m_values.GetSelItems(count, rows.data());
    // The texts are copied before anything is deleted, because each deletion shifts the rows below
    // it. With rows 1 and 2 selected, deleting row 1 turns the old row 2 into row 1, and the
    // stored number would hit the wrong entry.
    std::vector<std::wstring> texts;
    for (int row : rows)
        texts.push_back(m_values.GetText(row));
    for (const std::wstring& text : texts) {
        // From the second entry on, round to the first, as the list searches.
        const int position = m_values.FindStringExact(0, text.c_str());
        if (position < 0)
            continue;
        m_values.DeleteString(position);
        // Selects the entry that moved into the gap, or the new last one if the end was deleted:
        // removing position 4 of five entries selects 3. The added selection does not extend the
        // deletion, which follows the copied texts.
        if (m_values.GetCount() > 0)
            m_values.SetSel(std::min(position, m_values.GetCount() - 1), true);
    }
}

// Shows a warning when the box has just been ticked. The automatic check box changes its state
// before it sends the click, so the state read here is the new one. The share itself is not
// touched until ApplyShare runs at OK.
void COptionsDlg::OnCheckShare()
{
    if (IsDlgButtonChecked(kShareId) != BST_CHECKED)
        return;
    // The localized text is passed as an argument to "%s", so a percent sign in a translation is
    // not taken as a format.
    BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eWarning)(
        BalloonMessageService::kDefaultDuration, L"%s", GetStr("balloon.sharedfolderwarn.msg").str().c_str());
}

BOOL COptionsDlg::PreTranslateMessage(MSG* msg)
{
    const CWnd* edit = GetDlgItem(kValueId);
    // Return would otherwise press the default button and close the dialog with OK. In the value
    // edit it adds the typed value instead, and returning true keeps the key from going any
    // further.
    if (msg && edit && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == edit->GetSafeHwnd()) {
        OnAddValue();
        return true;
    }
    return CCustomDialog::PreTranslateMessage(msg);
}

void COptionsDlg::WriteSettings()
{
    for (const wchar_t* category : kOptionsCategories)
        for (int position = 0; position < m_fields.GetItemCount(category); ++position)
            writePatientSetting(std::wstring(L"Enable_") + m_fields.GetItemText(category, position),
                                m_fields.GetItemCheck(category, position));
    // Brings m_showId and m_defaultOperator up to date from the controls. OnOK stores
    // m_defaultOperator after this method and depends on it.
    UpdateData(true);
    writePatientSetting(L"ShowPatientID", m_showId == 0 ? 1 : 0);
    writePatientSetting(L"UseDefaultPatient", IsDlgButtonChecked(kUnassignedExamId) == BST_CHECKED);
    // Called once the new "UseDefaultPatient" is stored, so whatever it reads of that setting is
    // current. The settings written below still have their old values at this point.
    Patient::UpdateActionState();
    writePatientSetting(L"HidePatientInfo", IsDlgButtonChecked(kHideInfoId) == BST_CHECKED);
    writePatientSetting(L"AlwaysCapslock", IsDlgButtonChecked(kCapitalizeId) == BST_CHECKED);
    writePatientSetting(L"ForceWorksheetReview", IsDlgButtonChecked(kWorksheetReviewId) == BST_CHECKED ? 1 : 0);
    writePatientSetting(L"DefaultToLastSelectedSex", IsDlgButtonChecked(kLastSexId) == BST_CHECKED);
    // With no selection the index is -1, and the stored one is left alone instead of being
    // overwritten by an invalid number.
    if (const int sex = m_sex.GetCurSel(); sex >= 0)
        writePatientSetting(L"LastSelectedSexIndex", sex);
}

// Runs at every OK, whether or not the box was changed: a ticked box adds the share again under
// the same name, and an unticked one asks for its removal even if there was none.
void COptionsDlg::ApplyShare()
{
    // The patient records go out for reading to users who sign in, never
    // to guests.
    if (IsDlgButtonChecked(kShareId) == BST_CHECKED) {
        platform::FolderShare share;
        share.name = kShareName;
        share.path = utilsOrvena::GetPatientRootPath().str();
        share.remark = kShareRemark;
        share.maxUses = kShareMaxUses;
        share.guestAccess = false;
        platform::networkShares().add(share);
    } else {
        platform::networkShares().remove(kShareName);
    }
}

void COptionsDlg::OnOK()
{
    // Used here for its first half: it moves the field still on screen into m_lists and stores its
    // title. Without it, edits made since the last selection change would be missing from the
    // saved file.
    OnSelchangeFields();
    WriteSettings();
    ApplyShare();
    writePatientSetting(L"DefaultToLastSelectedOperatorId", m_defaultOperator);
    // Comes after all settings are written, so the collection reloads the new values. There may be
    // no collection, in which case nothing needs refreshing.
    if (CPatientVariableCollection* collection = Patient::GetCollection())
        collection->LoadDisplaySettings();
    const std::wstring file = examListsFile();
    if (!m_lists.Save(file.c_str()))
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"The examination lists could not be written to %s", file.c_str());
    EndDialog(IDOK);
}

BOOL COptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // This notification arrives because the template gives the field list LBS_NOTIFY. It is
    // handled before the test for BN_CLICKED, which would pass it on to the base class.
    if (id == kFieldsId && code == LBN_SELCHANGE) {
        OnSelchangeFields();
        return true;
    }
    if (code != BN_CLICKED)
        return CCustomDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kDefaultSexId:
        m_sex.EnableWindow(true);
        return true;
    case kLastSexId:
        m_sex.EnableWindow(false);
        return true;
    case kAddId:
        OnAddValue();
        return true;
    case kDeleteId:
        OnDeleteValue();
        return true;
    case kShareId:
        OnCheckShare();
        return true;
    // The braces limit the wait cursor to the repair: it is shown while RepairPatientDatabase runs
    // and taken back when the case is left.
    case kRepairId: {
        CWaitCursor wait;
        RepairPatientDatabase();
        return true;
    }
    case kArchiveSystemsId:
        CArchiveSystemsDlg(nullptr).DoModal();
        return true;
    case kImportId:
        CImportDlg(nullptr).DoModal();
        return true;
    case kUtilityId:
        CPatientUtilityDlg(nullptr).DoModal();
        return true;
    default:
        return CCustomDialog::OnCommand(wParam, lParam);
    }
}

// The list is emptied before the base handler runs, while its window still exists. The branch
// without a window covers a list that was never attached, where just the categories held in memory
// have to be released.
void COptionsDlg::OnDestroy()
{
    // The field list's lines point at its categories: both go together.
    if (m_fields.GetSafeHwnd())
        m_fields.ResetContent();
    else
        m_fields.RemoveAllCategories();
    CCustomDialog::OnDestroy();
}
