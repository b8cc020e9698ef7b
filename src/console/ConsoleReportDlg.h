#pragma once

#include "platform/CString.h"
#include "widgets/CCustomDialog.h"

// The console's problem report: shows the console driver's status text,
// takes the operator's comment, writes both into a time-stamped report file
// however the dialog ends, and passes the operator's request to reset the
// console or reload its firmware on to the host's main window.
class CConsoleReportDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 6011;
    static constexpr UINT kReportId = 8089;
    static constexpr UINT kCommentId = 8090;
    static constexpr UINT kResetConsoleId = 8091;
    static constexpr UINT kReloadFirmwareId = 8092;
    // The results the buttons end with, which are the host's command codes.
    static constexpr int kResetConsole = 45;
    static constexpr int kReloadFirmware = 46;

    explicit CConsoleReportDlg(CWnd* parent);

    // Closing with "Close" gives IDCANCEL; a reset or reload request is
    // posted to the main window as WM_APP+2 with its code, and gives 0.
    int DoModal() override;

    // Set by the caller before DoModal.
    CString m_reportText;
    CString m_commentText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void OnResetConsole();
    void OnReloadFirmware();

private:
    // Appends the report and the filled comment template to the file of
    // this second; false when it could not be written.
    bool WriteReport() const;
};
