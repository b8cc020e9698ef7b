#include "Patient/CEHealthPage.h"

#include "Patient/COperatorsDlg.h"
#include "Patient/Patient.h"
#include "Patient/PatientModule.h"

#include "commonui/LocalizedText.h"
#include "platform/Utf8.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "platform/net/FtpSession.h"
#include "sysutil/sysutil.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex& operatorsDialogMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(CWnd*)>& operatorsDialog()
{
    static std::function<void(CWnd*)> run;
    return run;
}

void registerEHealthTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using P = CEHealthPage;
        DialogTemplate page;
        page.cx = 200;
        page.cy = 207;
        page.style = WS_CHILD;
        page.items = {
            // The upload service's mark (bitmap 161) stands in the top left.
            {L"Static", L"", 0, 7, 7, 84, 27, WS_VISIBLE | SS_BITMAP},
            {L"Button", L"Enable Carrowlink", P::kEnableId, 7, 40, 120, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {L"Button", L"Connection Setup", P::kConnectionGroupId, 7, 54, 186, 86, WS_VISIBLE | BS_GROUPBOX},
            {L"Static", L"FTP Server", 0, 14, 68, 50, 8, WS_VISIBLE},
            {L"Edit", L"", P::kServerId, 70, 66, 116, 12, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL},
            {L"Static", L"Port", 0, 14, 84, 50, 8, WS_VISIBLE},
            {L"Edit", L"", P::kPortId, 70, 82, 40, 12, WS_VISIBLE | WS_TABSTOP},
            {L"Static", L"User Name", 0, 14, 100, 50, 8, WS_VISIBLE},
            {L"Edit", L"", P::kUserNameId, 70, 98, 116, 12, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL},
            {L"Static", L"Password", 0, 14, 116, 50, 8, WS_VISIBLE},
            {L"Edit", L"", P::kPasswordId, 70, 114, 116, 12, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD},
            {L"Button", L"Test Connection", P::kTestConnectionId, 110, 127, 76, 12, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Operators Setup", P::kOperatorsGroupId, 7, 146, 186, 54, WS_VISIBLE | BS_GROUPBOX},
            {L"Button", L"Operators...", P::kOperatorsId, 14, 160, 76, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Force Operator Login", P::kForceOperatorId, 14, 180, 120, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        };
        platform::gui::registerDialogTemplate(PatientModule(), P::kTemplateId, std::move(page));
    });
}

std::wstring readSetting(const wchar_t* name)
{
    return sysutil::GetProfileStringW(Patient::kSettingsSection, name, L"");
}

} // namespace

CEHealthPage::CEHealthPage(CWnd* parent)
    : CCustomTabPageDialog(kTemplateId, PatientModule(), parent)
{
    registerEHealthTemplate();
    m_showTitle = 0;
    m_userName = CString(readSetting(L"FTPUsername"));
    m_server = CString(readSetting(L"FTPServer"));
    m_password = CString(Patient::GetFTPPassword());
    m_port = sysutil::GetProfileIntW(Patient::kSettingsSection, L"FTPPort", 21);
    m_enabled = sysutil::GetProfileIntW(Patient::kSettingsSection, L"Carrowlink", 0) ? BST_CHECKED : BST_UNCHECKED;
    m_forceOperator =
        sysutil::GetProfileIntW(Patient::kSettingsSection, L"ForceOperator", 0) ? BST_CHECKED : BST_UNCHECKED;
}

void CEHealthPage::SetOperatorsDialog(std::function<void(CWnd* parent)> run)
{
    std::lock_guard lock(operatorsDialogMutex());
    operatorsDialog() = std::move(run);
}

void CEHealthPage::DoDataExchange(CDataExchange* exchange)
{
    CCustomTabPageDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kUserNameId, m_userName);
    DDX_Text(exchange, kServerId, m_server);
    DDX_Text(exchange, kPasswordId, m_password);
    DDX_Text(exchange, kPortId, m_port);
    DDX_Check(exchange, kEnableId, m_enabled);
    DDX_Check(exchange, kForceOperatorId, m_forceOperator);
}

BOOL CEHealthPage::OnInitDialog()
{
    CCustomTabPageDialog::OnInitDialog();
    UpdateControls();
    return true;
}

BOOL CEHealthPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kTestConnectionId:
            TestConnection();
            return true;
        case kEnableId:
            UpdateControls();
            return true;
        case kOperatorsId:
            ShowOperators();
            return true;
        default:
            break;
        }
    }
    return CCustomTabPageDialog::OnCommand(wParam, lParam);
}

void CEHealthPage::UpdateControls()
{
    UpdateData(true);
    const BOOL enable = m_enabled == BST_CHECKED;
    for (UINT id : {kUserNameId, kServerId, kPasswordId, kPortId, kTestConnectionId, kOperatorsId, kConnectionGroupId,
                    kOperatorsGroupId, kForceOperatorId}) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->EnableWindow(enable);
    }
}

void CEHealthPage::TestConnection()
{
    if (!UpdateData(true))
        return;
    platform::FtpSession session;
    // The port edit takes any number; the connection uses its low 16 bits.
    const int code = session.connect(platform::toUtf8(m_server.str()), static_cast<std::uint16_t>(m_port),
                                     platform::toUtf8(m_userName.str()), platform::toUtf8(m_password.str()));
    if (code == 0 && session.connected()) {
        session.close();
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("ehealthpage.msg.connectionsuccess").str(), L"", MB_OK);
        return;
    }
    if (code != 0) {
        const std::wstring text = Patient::FTPErrorText(code);
        platform::gui::MessageBox(GetSafeHwnd(),
                                  GetStr("ehealthpage.msg.connectionfailed", text.c_str(), code).str(), L"",
                                  MB_OK | MB_ICONERROR);
    }
}

void CEHealthPage::ShowOperators()
{
    std::function<void(CWnd*)> run;
    {
        std::lock_guard lock(operatorsDialogMutex());
        run = operatorsDialog();
    }
    if (run) {
        run(this);
        return;
    }
    COperatorsDlg dialog(nullptr);
    dialog.DoModal();
}

void CEHealthPage::Save()
{
    // An unreadable port has already been shown to the operator; storing
    // the rest alone would leave a login that never matches.
    if (GetSafeHwnd() && !UpdateData(true))
        return;
    const wchar_t* section = Patient::kSettingsSection;
    sysutil::WriteProfileInt(section, L"Carrowlink", m_enabled == BST_CHECKED ? 1 : 0);
    sysutil::WriteProfileStringW(section, L"FTPServer", m_server.str().c_str());
    sysutil::WriteProfileStringW(section, L"FTPUsername", m_userName.str().c_str());
    Patient::SetFTPPassword(m_password.str());
    sysutil::WriteProfileInt(section, L"FTPPort", m_port);
    sysutil::WriteProfileInt(section, L"ForceOperator", m_forceOperator == BST_CHECKED ? 1 : 0);
}
