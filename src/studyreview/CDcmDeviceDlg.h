#pragma once

#include "dicom/AEInfo.h"
#include "platform/gui/CDialog.h"
#include "widgets/CXListCtrl.h"

#include <vector>

// The choice, before a DICOM storage or print send, of the configured
// devices that receive it: one check box per device, checked for the
// default devices. Send writes the checks back into the caller's list;
// Cancel leaves it as it was.
class CDcmDeviceDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 2;
    static constexpr UINT kListId = 1010;

    CDcmDeviceDlg(std::vector<AEInfo>* devices, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CXListCtrl& Devices() { return m_list; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCheckboxClicked(WPARAM item, LPARAM column);

private:
    CXListCtrl m_list{false};
    std::vector<AEInfo>* m_devices = nullptr;
    std::vector<AEInfo> m_working;
};
