#pragma once

#include "Patient/CDynamicListCtrl.h"
#include "foundation/CEntity.h"
#include "widgets/CCustomDialog.h"

#include <memory>

class IWorklistDlg;

// "WORKLIST SEARCH": the active worklist source's search panel above the
// list of its items. A click on a row enables OK; OK (or a double click in
// the list) fills the dialog's patient and study records from the selected
// item and ends with IDOK, with the records left empty when no row was
// selected. Without a source the list stays empty and the panel's place
// blank.
class CWorklistDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 7;
    static constexpr int kListId = 1071;
    static constexpr int kPanelId = 1089;
    static constexpr int kGroupBoxId = 1091;

    explicit CWorklistDlg(CWnd* parent = nullptr);
    ~CWorklistDlg() override;

    int DoModal() override;

    CDynamicListCtrl m_list;
    // New documents "patient" and "study" until OK fills them.
    CEntity m_patient;
    CEntity m_study;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    LRESULT OnClickWorklist();
    LRESULT OnDblClkWorklist();

private:
    // The panel takes the placeholder's place, id and z-order position with
    // its own height; the group box and the list's top follow the
    // difference.
    void PlacePanel();

    std::unique_ptr<IWorklistDlg> m_panel;
};
