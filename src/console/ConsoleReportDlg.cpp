#include "console/ConsoleReportDlg.h"

#include "commonui/LocalizedText.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleResourceState.h"
#include "console/ConsoleSounds.h"
#include "platform/CodePage.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/DialogTemplate.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

void registerReportTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 285;
        dialog.cy = 238;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        constexpr DWORD kText = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        dialog.items = {
            {L"Static", L"Console Status Report", 0xFFFE, 7, 30, 120, 8, WS_VISIBLE},
            {L"Edit", L"", CConsoleReportDlg::kReportId, 7, 40, 271, 100, kText | ES_READONLY},
            {L"Static", L"Comments", 0xFFFD, 7, 145, 120, 8, WS_VISIBLE},
            {L"Edit", L"", CConsoleReportDlg::kCommentId, 7, 155, 271, 55, kText},
            {L"Button", L"Reset Console", CConsoleReportDlg::kResetConsoleId, 7, 217, 70, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Reload Firmware", CConsoleReportDlg::kReloadFirmwareId, 82, 217, 70, 14,
             WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"OK", IDOK, 157, 217, 50, 14, WS_DISABLED | BS_DEFPUSHBUTTON},
            {L"Button", L"Close", IDCANCEL, 228, 217, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(GetConsoleModule(), CConsoleReportDlg::kTemplateId, dialog);
    });
}

// The report file of this second: in the logger's session folder, or in the
// log folder while no logger runs.
std::filesystem::path reportPath()
{
    std::wstring folder = kvzPath::getPath(kvzPath::Logs, L"");
    std::wstring session;
    if (kvzLogger::getCurrentDirectory(session))
        folder = session;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t name[64] = {};
    std::wcsftime(name, sizeof name / sizeof name[0], L"consolereport_%d_%m_%Y_%H_%M_%S.log", &local);
    // The session folder ends with a separator of either kind.
    return folder.empty() ? std::filesystem::path(name) : std::filesystem::path(kvzPath::cleanPath(folder)) / name;
}

} // namespace

CConsoleReportDlg::CConsoleReportDlg(CWnd* parent)
    : CCustomDialog(kTemplateId, parent)
{
    registerReportTemplate();
    m_commentText = GetStr("consolereportdlg.defaulttext") + CString(L"\r\n\r\n");
}

int CConsoleReportDlg::DoModal()
{
    console::CManageDllResourceState resources;
    const int result = CCustomDialog::DoModal();
    // The file is written however the dialog ended; a failure to write it
    // does not keep the operator's request from the host.
    if (!WriteReport())
        CONSOLE_LOG(LOG_ERROR)(L"The console report could not be written.");
    if (result != kResetConsole && result != kReloadFirmware)
        return result;
    if (CWnd* main = AfxGetMainWnd())
        platform::postMessage(main->GetSafeHwnd(), WM_APP + 2, static_cast<WPARAM>(result), 0);
    return 0;
}

bool CConsoleReportDlg::WriteReport() const
{
    const std::filesystem::path path = reportPath();
    const CString comment = GetStr("consolereportdlg.commenttemplate", m_commentText.str());
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file) {
        CONSOLE_LOG(LOG_ERROR)(L"Cannot open the console report file %s.", path.wstring().c_str());
        return false;
    }
    file << platform::wideToCp1252(m_reportText.str()) << platform::wideToCp1252(comment.str());
    file.close();
    return static_cast<bool>(file);
}

BOOL CConsoleReportDlg::OnInitDialog()
{
    m_title = GetStr("consolereportdlg.title");
    CCustomDialog::OnInitDialog();
    if (CWnd* report = GetDlgItem(kReportId))
        report->SetWindowText(m_reportText.str().c_str());
    return true;
}

void CConsoleReportDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kCommentId, m_commentText);
}

BOOL CConsoleReportDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(static_cast<LPARAM>(wParam))) {
    case kResetConsoleId:
        OnResetConsole();
        return true;
    case kReloadFirmwareId:
        OnReloadFirmware();
        return true;
    default:
        return CCustomDialog::OnCommand(wParam, lParam);
    }
}

void CConsoleReportDlg::OnResetConsole()
{
    UpdateData(true);
    EndDialog(kResetConsole);
}

void CConsoleReportDlg::OnReloadFirmware()
{
    UpdateData(true);
    EndDialog(kReloadFirmware);
}

void CConsoleReportDlg::OnCancel()
{
    UpdateData(true);
    CCustomDialog::OnCancel();
}
