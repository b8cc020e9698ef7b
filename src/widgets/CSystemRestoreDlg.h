#pragma once

#include "platform/CString.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CProgressCtrl.h"
#include "widgets/CCustomDialog.h"
#include "widgets/CEWFMgr.h"

#include <memory>

// The service dialog of the system disk's write filter: the first protected
// volume's type, state and pending boot command, the overlay's free space,
// buttons that schedule enable, disable or restore, and on OK a restart
// (after a question) that makes a pending command take effect. Cancel
// withdraws the pending command.
class CSystemRestoreDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 10;
    static constexpr UINT kFreeSpaceId = 2030;
    static constexpr UINT kEnableId = 2031;
    static constexpr UINT kDisableId = 2032;
    static constexpr UINT kRestoreId = 2033;
    static constexpr UINT kAdvancedId = 2034;
    static constexpr UINT kTypeId = 2036;
    static constexpr UINT kStatusId = 2037;
    static constexpr UINT kBootCommandId = 2038;
    static constexpr UINT kFreeSpaceLabelId = 2039;

    explicit CSystemRestoreDlg(CWnd* parent = nullptr);
    ~CSystemRestoreDlg() override;

    int DoModal() override;
    void UpdateStatus();
    void UpdateDiskSpace();

    CProgressCtrl m_freeSpace;
    CButton m_restoreButton;
    CButton m_enableButton;
    CButton m_disableButton;
    CString m_bootCommand;
    CString m_status;
    CString m_type;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void OnBtnDisable();
    void OnBtnEnable();
    void OnBtnRestore();
    void OnBtnAdvanced();

private:
    bool hasVolume() const;

    std::unique_ptr<CEWFMgr> m_ewf;
};
