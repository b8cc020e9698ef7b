#pragma once

#include "platform/CString.h"
#include "platform/gui/CComboBox.h"
#include "widgets/CCustomDialog.h"

class CMeasurementCollection;
class CReportOverlay;

// The dialog in which the operator names an emergency-medicine template
// and picks the application it is saved to, when the template is closed.
// DoModal gives IDOK ("Save Template"), IDCANCEL, or kDiscard ("Discard
// Template Changes"). GUI thread.
class CSaveTemplateDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 2011;
    static constexpr UINT kTitleEditId = 2007;
    static constexpr UINT kAppBoxId = 2008;
    static constexpr UINT kDiscardId = 2011;
    static constexpr UINT kTitleLabelId = 2019;
    static constexpr UINT kAppLabelId = 2020;
    static constexpr int kDiscard = -1;
    static constexpr unsigned kTipDuration = 4000;

    explicit CSaveTemplateDlg(CWnd* parent);

    // Runs with the reporting library's resources current.
    int DoModal() override;
    // Modeless, on the same template and resources.
    BOOL CreateModeless(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Not owned; the application box is filled only when it is set.
    CMeasurementCollection* m_pMeasurements = nullptr;
    // Not owned.
    CReportOverlay* m_pOverlay = nullptr;
    // In: the application to preselect; out: the chosen one; -1 for none.
    int m_app = -1;
    // No caller of this library sets it.
    int m_lockMode = 0;
    CComboBox m_appBox;
    // In: the title shown; out: the typed title, trimmed.
    CString m_title;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
