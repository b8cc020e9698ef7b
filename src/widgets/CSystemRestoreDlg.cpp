#include "widgets/CSystemRestoreDlg.h"

#include "commonui/LocalizedText.h"
#include "platform/SystemRestart.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/CWidgetsApp.h"

#include <iterator>
#include <mutex>

namespace {

void registerSystemRestoreTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using D = CSystemRestoreDlg;
        constexpr DWORD kReadOnlyField = WS_VISIBLE | ES_READONLY;
        DialogTemplate dialog;
        dialog.cx = 205;
        dialog.cy = 193;
        dialog.style = WS_POPUP | DS_MODALFRAME;
        dialog.items = {
            {L"Button", L"OK", IDOK, 87, 172, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 147, 172, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"msctls_progress32", L"Progress1", D::kFreeSpaceId, 74, 116, 52, 12, WS_VISIBLE},
            {L"Button", L"Enable", D::kEnableId, 138, 77, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Disable", D::kDisableId, 138, 97, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Restore to Factory", D::kRestoreId, 18, 138, 108, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Advanced...", D::kAdvancedId, 138, 138, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Static", L"Free Disk Space", D::kFreeSpaceLabelId, 17, 118, 55, 8, WS_VISIBLE},
            {L"Button", L"System Restore Status", 0xFFFF, 6, 50, 192, 109, WS_VISIBLE | BS_GROUPBOX},
            {L"Static", L"Type", 0xFFFF, 10, 69, 61, 8, WS_VISIBLE | SS_RIGHT},
            {L"Static", L"Status", 0xFFFF, 10, 84, 61, 8, WS_VISIBLE | SS_RIGHT},
            {L"Static", L"Boot Command", 0xFFFF, 10, 100, 61, 8, WS_VISIBLE | SS_RIGHT},
            {L"Edit", L"", D::kTypeId, 74, 68, 52, 12, kReadOnlyField},
            {L"Edit", L"", D::kStatusId, 74, 83, 52, 12, kReadOnlyField},
            {L"Edit", L"", D::kBootCommandId, 74, 99, 52, 12, kReadOnlyField},
        };
        platform::gui::registerDialogTemplate(CWidgetsApp::Module(), D::kTemplateId, dialog);
    });
}

const wchar_t* const kFilterTypeTexts[] = {L"Disk", L"RAM", L"RAM_REG"};
const wchar_t* const kBootCommandTexts[] = {L"No Command", L"Enable", L"Disable", L"Restore", L"Commit"};
// The question OK asks for each pending boot command (none for 0).
const char* const kBootCommandQuestions[] = {nullptr, "systemrestoredlg.enable", "systemrestoredlg.disable",
                                             "systemrestoredlg.restore", "systemrestoredlg.commit"};

} // namespace

CSystemRestoreDlg::CSystemRestoreDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerSystemRestoreTemplate();
}

CSystemRestoreDlg::~CSystemRestoreDlg() = default;

int CSystemRestoreDlg::DoModal()
{
    CManageDllResourceState resources;
    return CCustomDialog::DoModal();
}

void CSystemRestoreDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kFreeSpaceId, m_freeSpace);
    DDX_Control(exchange, kRestoreId, m_restoreButton);
    DDX_Control(exchange, kEnableId, m_enableButton);
    DDX_Control(exchange, kDisableId, m_disableButton);
    DDX_Text(exchange, kBootCommandId, m_bootCommand);
    DDX_Text(exchange, kStatusId, m_status);
    DDX_Text(exchange, kTypeId, m_type);
}

bool CSystemRestoreDlg::hasVolume() const
{
    return m_ewf && m_ewf->GetVolumeCount() > 0;
}

BOOL CSystemRestoreDlg::OnInitDialog()
{
    m_title = GetStr("systemrestoredlg.title");
    CCustomDialog::OnInitDialog();
    UpdateData(false);
    m_ewf = std::make_unique<CEWFMgr>();
    if (m_ewf->Init()) {
        UpdateStatus();
        UpdateDiskSpace();
    } else {
        m_type = m_status = m_bootCommand = L"N/A";
        m_disableButton.EnableWindow(false);
        m_enableButton.EnableWindow(false);
        m_restoreButton.EnableWindow(false);
        UpdateData(false);
    }
    return true;
}

void CSystemRestoreDlg::UpdateStatus()
{
    if (!hasVolume())
        return;
    std::unique_ptr<platform::EWF_VOLUME_CONFIG> config = m_ewf->GetVolumeConfig(0);
    if (!config)
        return;
    if (config->Type >= 0 && config->Type < static_cast<int>(std::size(kFilterTypeTexts)))
        m_type = kFilterTypeTexts[config->Type];
    m_status = config->State == platform::EWF_ENABLED ? L"Enabled" : L"Disabled";
    const int32_t command = config->BootCommand.Command;
    if (command >= 0 && command < static_cast<int>(std::size(kBootCommandTexts)))
        m_bootCommand = kBootCommandTexts[command];
    UpdateData(false);
}

void CSystemRestoreDlg::UpdateDiskSpace()
{
    if (!hasVolume())
        return;
    m_freeSpace.SetRange32(0, 100);
    m_freeSpace.SetPos(static_cast<int>(m_ewf->GetFreeSpacePercent()));
}

BOOL CSystemRestoreDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(static_cast<LPARAM>(wParam))) {
    case kDisableId:
        OnBtnDisable();
        return true;
    case kEnableId:
        OnBtnEnable();
        return true;
    case kRestoreId:
        OnBtnRestore();
        return true;
    case kAdvancedId:
        OnBtnAdvanced();
        return true;
    default:
        return CCustomDialog::OnCommand(wParam, lParam);
    }
}

void CSystemRestoreDlg::OnBtnDisable()
{
    if (!hasVolume())
        return;
    m_ewf->Disable(m_ewf->GetVolumeHandle(0));
    UpdateStatus();
}

void CSystemRestoreDlg::OnBtnEnable()
{
    if (!hasVolume())
        return;
    m_ewf->Enable(m_ewf->GetVolumeHandle(0));
    UpdateStatus();
}

void CSystemRestoreDlg::OnBtnRestore()
{
    if (!hasVolume())
        return;
    m_ewf->Restore(m_ewf->GetVolumeHandle(0));
    UpdateStatus();
}

void CSystemRestoreDlg::OnBtnAdvanced()
{
    platform::gui::MessageBox(GetSafeHwnd(), L"coming soon...", L"", MB_OK);
}

void CSystemRestoreDlg::OnOK()
{
    CString question;
    bool ask = false;
    if (hasVolume()) {
        if (std::unique_ptr<platform::EWF_VOLUME_CONFIG> config = m_ewf->GetVolumeConfig(0)) {
            const int32_t command = config->BootCommand.Command;
            if (command > 0 && command < static_cast<int>(std::size(kBootCommandQuestions)))
            {
                question = GetStr(kBootCommandQuestions[command]);
                ask = true;
            }
        }
    }
    if (ask) {
        if (platform::gui::MessageBox(GetSafeHwnd(), question.str(), L"", MB_YESNO) != IDYES)
            return;
        std::wstring error;
        if (!platform::GetSystemRestart()->Reboot(error))
            kvzLogger::kvzLogHelper(__FILE__, "CSystemRestoreDlg::OnOK", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Restart refused: %s", error.c_str());
    }
    m_ewf.reset();
    CCustomDialog::OnOK();
}

void CSystemRestoreDlg::OnCancel()
{
    if (hasVolume())
        m_ewf->ClearCommand(m_ewf->GetVolumeHandle(0));
    m_ewf.reset();
    CCustomDialog::OnCancel();
}
