#pragma once

#include "Patient/CDynamicListCtrl.h"
#include "foundation/CValue.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CEdit.h"
#include "widgets/CCustomDialog.h"
#include "widgets/CDisabledTabCtrl.h"

#include <functional>
#include <memory>
#include <string>

class CEntity;

// "FETAL TRENDING": the patient's exams and, for the exam and fetus chosen,
// the biometry values that trend. Exams done elsewhere are added here with
// the day they were done and their values typed in. While the dialog runs
// the measurement collection holds the chosen exam's values; the current
// study's come back when it closes.
class CFetalTrendDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 6;
    static constexpr int kExamsListId = 1207;
    static constexpr int kAddId = 1165;
    static constexpr int kRemoveId = 1209;
    static constexpr int kGroupId = 1215;
    static constexpr int kTabsId = 1212;
    static constexpr int kMeasurementsListId = 1213;
    static constexpr int kValueLabelId = 1216;
    static constexpr int kValueId = 1217;
    static constexpr int kUnitLabelId = 1218;
    static constexpr int kUnitId = 1214;
    static constexpr int kSetId = 1224;

    class CExamsProvider;
    class CExamsCustomizer;
    class CMeasurementsProvider;
    class CMeasurementsCustomizer;

    // A list of the dialog that tells it of its item changes, which the
    // lists keep from their parents.
    class CTrendList : public CDynamicListCtrl {
    public:
        int IsSortable() const override { return 0; }
        std::function<void(const NMLISTVIEW&)> onItemChanged;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };
    class CExamsCustomList : public CTrendList {
    public:
        std::wstring GetEmptyText() const override;
    };
    class CMeasurementsCustomList : public CTrendList {
    public:
        std::wstring GetEmptyText() const override;
    };

    // The study is the caller's and must outlive the dialog; a fetus count
    // below 1 counts as 1.
    CFetalTrendDlg(CEntity* study, int fetuses, CWnd* parent = nullptr);
    ~CFetalTrendDlg() override;

    // Runs with the patient library's dialog templates.
    int DoModal() override;

    // Whether the selected exam may be changed: an imported exam whose
    // study file is no more than 24 hours old.
    bool IsEditable() const;
    // The EFW of the selected exam for the fetus shown, in grams; 0 for an
    // imported exam, whose EFW is what the operator typed.
    CValue ComputeEFW() const;
    // Enter steps a combo box's entries and sets the typed value.
    BOOL PreTranslateMessage(MSG* msg) override;

    CExamsCustomList m_exams;
    CMeasurementsCustomList m_measurements;
    CDisabledTabCtrl m_tabs;
    CComboBox m_units;
    CEdit m_valueEdit;
    std::shared_ptr<CExamsProvider> m_examsProvider;
    std::shared_ptr<CMeasurementsProvider> m_measurementsProvider;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnCtlColor(CDC* dc, CWnd* control, UINT type) override;
    void OnDestroy() override;

private:
    int selectedExam() const;
    int selectedMeasurement() const;
    void examChanged(const NMLISTVIEW& change);
    void pushEmptyStudy(bool popFirst);
    void updateControls();
    void loadSelectedExam();
    // Writes what was typed for the exam whose values the collection holds.
    void storeLoadedExam();
    void addExam();
    void removeExam();
    void tabChanged();
    void updateValueField();
    void unitSelected();
    void setMeasurement();
    void showEFW();
    void refreshMeasurements();
    int findMeasurementRow(const wchar_t* name) const;

    CEntity* m_study;
    int m_fetuses;
    std::wstring m_value;
    CValue::UnitType m_unit = CValue::UNIT_UNKNOWN;
    int m_efwRow = -1;
    int m_gaRow = -1;
    std::wstring m_efwId;
    // The study file whose values the collection holds; empty for none.
    std::wstring m_loadedExam;
    // Selection notices wait until the dialog is set up.
    bool m_ready = false;
};
