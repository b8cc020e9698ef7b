#pragma once

#include "Patient/IWorklistDlg.h"
#include "platform/gui/CComboBox.h"
#include "widgets/CQrmDateEdit.h"

#include <set>
#include <string>

class CDicomWorklistProvider;

// The search panel of the DICOM modality worklist: it collects the keys,
// hands them to the worklist service and starts the query on the service's
// thread, then turns the service's notices into rows of the DICOM provider's
// table, list notices and messages to the operator.
class CDicomSearchDlg : public IWorklistDlg {
public:
    static constexpr UINT kTemplateId = 8;
    static constexpr int kPatientIdEdit = 1078;
    static constexpr int kLastNameEdit = 1079;
    static constexpr int kFirstNameEdit = 1080;
    static constexpr int kStartDateEdit = 1081;
    static constexpr int kEndDateEdit = 1082;
    static constexpr int kExamTypeEdit = 1083;
    static constexpr int kProcedureIdEdit = 1084;
    static constexpr int kStationNameEdit = 1085;
    static constexpr int kModalityCombo = 1086;
    static constexpr int kClearButton = 1087;
    static constexpr int kSearchButton = 1088;
    static constexpr int kStartDateLabel = 1093;
    static constexpr int kEndDateLabel = 1098;
    static constexpr int kAccessionEdit = 1168;
    static constexpr int kStationAETitleEdit = 1225;

    explicit CDicomSearchDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Whether a query started and no record has come yet.
    int IsWaiting() const { return m_waiting; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void OnSearch();
    LRESULT OnWorklistEvent(WPARAM event, LPARAM value);
    void onRecord(CDicomWorklistProvider& provider, int index);
    void restoreSearchButton();
    std::wstring itemText(int id) const;

    CQrmDateEdit m_endDate;
    CQrmDateEdit m_startDate;
    CComboBox m_modality;
    std::set<std::wstring> m_modalities;
    int m_waiting = 0;
};
