#pragma once

#include "Patient/CCatListBox.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListBox.h"
#include "widgets/CCustomDialog.h"

#include <map>

// The patient store's settings: which fields the patient dialog shows and
// requires, the value lists of the examination fields and the titles of the
// custom fields, what the information bar shows, the default sex and
// operator, the unassigned exam, and the way to the archive systems, the
// database repair, the import and the utility panel. Settings are written at
// OK, except a custom field's title, written as soon as its field is left;
// the value lists are kept in memory until OK saves them.
class COptionsDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 10;
    static constexpr UINT kFieldsId = 1128;
    static constexpr UINT kValuesId = 1187;
    static constexpr UINT kMandatoryId = 1253;
    static constexpr UINT kTitleLabelId = 1189;
    static constexpr UINT kTitleId = 1129;
    static constexpr UINT kAddId = 1190;
    static constexpr UINT kDeleteId = 1188;
    static constexpr UINT kValueId = 1191;
    static constexpr UINT kShowPatientIdId = 1145;
    static constexpr UINT kShowAccessionId = 1183;
    static constexpr UINT kUnassignedExamId = 1146;
    static constexpr UINT kHideInfoId = 1149;
    static constexpr UINT kCapitalizeId = 1192;
    static constexpr UINT kWorksheetReviewId = 1195;
    static constexpr UINT kShareId = 1193;
    static constexpr UINT kLastSexId = 1138;
    static constexpr UINT kDefaultSexId = 1139;
    static constexpr UINT kSexId = 1140;
    static constexpr UINT kLastOperatorId = 1221;
    static constexpr UINT kArchiveSystemsId = 1250;
    static constexpr UINT kRepairId = 1165;
    static constexpr UINT kImportId = 1171;
    static constexpr UINT kUtilityId = 1144;

    // The share of the patient root on the network.
    static constexpr const wchar_t* kShareName = L"PatientInfo";

    explicit COptionsDlg(CWnd* parent = nullptr);
    ~COptionsDlg() override;

    // Runs with the patient library's dialog templates.
    int DoModal() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnSelchangeFields();
    void OnAddValue();
    void OnDeleteValue();
    void OnCheckShare();

    CCatListBox m_fields;
    CListBox m_values;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void FillFields();
    // The field shown so far keeps its title, mandatory flag and values.
    void KeepShownField();
    void ShowField(int line);
    void Enable(UINT id, bool enable);
    void WriteSettings();
    void ApplyShare();

    CButton m_mandatory;
    CButton m_add;
    CButton m_delete;
    CComboBox m_sex;
    // 0 "&Patient ID", 1 "&Accession #".
    int m_showId = 0;
    CString m_value;
    int m_defaultOperator = BST_CHECKED;
    // Item text to its element in the examination lists.
    std::map<CString, CString> m_elements;
    CEntity m_lists;
    // The list line of the field whose settings are shown, -1 for none.
    int m_shownLine = -1;
};
