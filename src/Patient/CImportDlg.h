#pragma once

#include "platform/gui/CComboBoxEx.h"
#include "platform/gui/CListCtrl.h"
#include "widgets/CCustomDialog.h"

#include <memory>
#include <string>
#include <vector>

// Copies whole patient folders from a device's "PatientInfo" folder into the
// local patient store and indexes them; no index on the device is needed.
// Every problem becomes a line of the error list, then a closing line.
class CImportDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 15;
    static constexpr UINT kDeviceId = 1172;
    static constexpr UINT kErrorsId = 1175;

    explicit CImportDlg(CWnd* parent = nullptr);
    ~CImportDlg() override;

    int DoModal() override;

    CListCtrl m_errors;
    CComboBoxEx m_devices;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    // Runs the import; the dialog stays open.
    void OnOK() override;
    void OnDestroy() override;

private:
    void FillDeviceList();
    void AddLine(const std::wstring& text);
    // Copies one device folder; the problem line's text, empty on success.
    std::wstring ImportPatientFolder(const std::wstring& device, const std::wstring& name);

    // The device roots the combo items point at.
    std::vector<std::unique_ptr<std::wstring>> m_roots;
};
