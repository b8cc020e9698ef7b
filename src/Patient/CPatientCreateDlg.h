#pragma once

#include "Patient/CACComboBox.h"
#include "Patient/CApplicationPages.h"
#include "Patient/CDynamicListCtrl.h"
#include "Patient/CXPTabCtrl.h"
#include "Patient/SearchAfterFetch.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CEdit.h"
#include "widgets/CCustomDialog.h"
#include "widgets/CQrmDateEdit.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPatientLUT;
class kvzXMLNode;

// The patient and exam entry dialog: the operator types or picks a patient,
// chooses the clinical application and confirms; OK writes the form into
// the patient and study records and creates them on disk. The same dialog
// ends the exam in progress and clears the form for the next patient.
//
// The store's life cycle fills the preselected application (m_examType),
// the move-default flag (m_assign), the records and the search text
// (m_pidText) before DoModal and reads the records and m_endExam after it.
class CPatientCreateDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 2;

    enum ControlId : UINT {
        kPatientGroup = 1101,
        kApplicationGroup = 1102,
        kExamGroup = 1103,
        kPatientIdLabel = 1104,
        kLastNameLabel = 1105,
        kFirstNameLabel = 1106,
        kDobLabel = 1107,
        kAgeLabel = 1108,
        kSexLabel = 1109,
        kApplicationLabel = 1110,
        kAttendingLabel = 1111,
        kReferringLabel = 1112,
        kOperatorLabel = 1113,
        kCustom4Label = 1114,
        kIndicationLabel = 1115,
        kCustom1Label = 1116,
        kCustom2Label = 1117,
        kCustom3Label = 1118,
        kMiddleNameLabel = 1119,
        kAccessionLabel = 1120,
        kInsuranceLabel = 1122,
        kYearsLabel = 1150,
        kMonthsLabel = 1153,
        kPatientId = 1000,
        kLastName = 1001,
        kFirstName = 1002,
        kDob = 1003,
        kYears = 1004,
        kSex = 1005,
        kApplication = 1006,
        kAttending = 1007,
        kReferring = 1008,
        kOperator = 1009,
        kCustom4 = 1010,
        kIndication = 1011,
        kCustom1 = 1012,
        kCustom2 = 1013,
        kCustom3 = 1014,
        kList = 1015,
        kMiddleName = 1016,
        kPlaceholder = 1025,
        kAccession = 1121,
        kInsurance = 1123,
        kMonths = 1152,
        kTabs = 1169,
        kEndExam = 1139,
        kClear = 1151,
        kSearchWorklist = 1044,
        kSymbolLabel = 1181,
        kSymbol = 1179,
        kInsert = 1180,
        kImportExport = 1236,
        kReview = 1043,
        kDelete = 1165,
        kUpdateWorklist = 1177,
        kProcessQueue = 1178,
        kShowCompleted = 1170,
    };

    // The sex list's entries, index 0 to 3.
    static constexpr int kUnknownSex = 3;
    // A warning balloon's stay.
    static constexpr unsigned kBalloonMilliseconds = 4000;

    // What runs in place of the window when installed: the store's own
    // tests answer the dialog through it.
    using Form = std::function<int(CPatientCreateDlg& dialog)>;

    explicit CPatientCreateDlg(CWnd* parent = nullptr);
    ~CPatientCreateDlg() override;

    // Runs with the patient library's dialog templates; IDOK or IDCANCEL.
    int DoModal() override;
    // Installs the form every dialog runs from now on (empty: the window);
    // returns the one replaced.
    static Form SetForm(Form form);
    // Which applications the list offers (empty: the presets decide);
    // returns the one replaced.
    static CApplicationPages::Visibility SetApplicationVisibility(CApplicationPages::Visibility visible);

    void Init(bool refresh);
    void LoadFields(const CEntity& patient, const CEntity& study);
    bool CheckRequired(UINT id, const CString& title, const CString& text, bool force);
    bool HasIdentity();
    bool CanReview();
    bool ConfirmEndExam();
    void UpdateSearch();
    // The search record of the form, as the list's sources read it.
    CEntity SearchRecord();

    // The list and its tabs (CPatientCreateDlgTabs.cpp).
    void OnSelectTab();
    void OnListClick();
    void OnListDblClick();
    void OnListRClick();
    void OnListStateChanged();
    void OnDelete();
    void OnReview();
    void OnImportExport();
    // The DICOM worklist and queues (CPatientCreateDlgWorklist.cpp).
    LRESULT OnWorklistEvent(WPARAM event, LPARAM value);
    void OnUpdateWorklist();
    void OnSearchWorklist();
    void OnShowCompleted();
    void OnProcessQueue();

    void OnEndExam();
    void OnClear();
    void OnSelectApplication();
    void OnInsertSymbol();
    void OnDobChange();
    void OnAgeChange();
    void OnPatientIdChange();
    LRESULT OnValueError(LPARAM invalid);
    LRESULT OnExternalCommand(LPARAM command);

    BOOL PreTranslateMessage(MSG* msg) override;

    // Handed in by the caller.
    std::wstring m_examType;
    bool m_assign = false;
    CEntity m_patient;
    CEntity m_study;
    std::wstring m_pidText;
    // The operator agreed to end the exam in progress at opening.
    bool m_endExam = false;

    CEdit m_accession;
    CXPTabCtrl m_tabs;
    CEdit m_patientIdEdit;
    CACComboBox m_referring;
    CACComboBox m_operator;
    CACComboBox m_indication;
    CACComboBox m_custom4;
    CACComboBox m_custom3;
    CACComboBox m_custom2;
    CACComboBox m_custom1;
    CACComboBox m_attending;
    CDynamicListCtrl m_list;
    CQrmDateEdit m_dob;
    CComboBox m_applications;
    int m_sexIndex = kUnknownSex;
    CComboBox m_sex;
    CComboBox m_symbols;
    // The other fields, bound so that their changes reach the dialog.
    CEdit m_lastName;
    CEdit m_firstName;
    CEdit m_middleName;
    CEdit m_insurance;
    CEdit m_years;
    CEdit m_months;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void StartNewStudy();
    void InitTabs();
    int SelectedTabKind() const;
    std::vector<int> SelectedRows() const;
    void FitListBesideTabs();
    void SelectRow(int row, bool select);
    void SelectApplication(int index);
    void LeaveApplication(int index, int next);
    bool IsActiveExam() const;
    void LoadActiveStudy();
    void ApplySearchText();
    void WriteFields();
    void ShowAge(const COleDateTime& dob);
    void SetAgeFields(int years, int months);
    int DefaultSexIndex();
    void SelectOperator(const std::wstring& value);
    void ApplyFieldSwitches();
    void ApplyPreclinicalLayout();
    void BuildFieldControls();
    void LoadExamInfoLists();
    void FillExamInfoList(const kvzXMLNode& root, const wchar_t* name, UINT id);
    void SaveExamInfoLists();
    void SaveExamInfoList(kvzXMLNode& root, const wchar_t* name, UINT id);
    void NoteInsertionTarget();
    void FillSymbols();
    void SaveSymbolIndex();
    static int FindExact(const CComboBox& box, const std::wstring& text);
    bool StepDropList(CComboBox& list);
    void EnableControl(UINT id, bool enable);
    void ShowControl(UINT id, bool show);
    std::wstring ControlText(UINT id);
    bool ControlUsable(UINT id);

    bool m_loading = false;
    bool m_activeExam = false;
    bool m_patientsTabShown = false;
    // The operator combo's selection is changing: its text is not the new
    // entry's yet.
    bool m_operatorSelecting = false;
    CWnd* m_insertionTarget = nullptr;
    CString m_status = L"Unreviewed";
    std::map<std::wstring, std::wstring> m_operatorTypes;
    std::uintptr_t m_searchTimer = 0;
    std::shared_ptr<CPatientLUT> m_patientIndex;
    SearchAfterFetch m_searchAfterFetch;
    std::map<std::wstring, int> m_fieldControls;
    std::list<int> m_requiredControls;
    CApplicationPages m_pages;
};
