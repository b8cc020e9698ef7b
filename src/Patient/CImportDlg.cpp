#include "Patient/CImportDlg.h"

#include "Patient/CPatientLUT.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientModule.h"
#include "Patient/TransferPaths.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "platform/DriveTable.h"
#include "platform/FileName.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/ShellIcons.h"
#include "widgets/CManageDllResourceState.h"

#include <cwctype>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace {

void registerImportTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 220;
        dialog.cy = 200;
        dialog.items = {
            {L"Static", L"Import device", 0xFFFF, 7, 20, 120, 8, WS_VISIBLE},
            {L"ComboBox", L"", CImportDlg::kDeviceId, 7, 30, 206, 100, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {L"Static", L"Import errors", 0xFFFF, 7, 50, 120, 8, WS_VISIBLE},
            {L"SysListView32", L"", CImportDlg::kErrorsId, 7, 60, 206, 110, WS_VISIBLE | WS_BORDER | LVS_REPORT},
            {L"Button", L"Import", IDOK, 107, 178, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Close", IDCANCEL, 163, 178, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CImportDlg::kTemplateId, std::move(dialog));
    });
}

bool isImportDevice(const platform::Drive& drive)
{
    const wint_t letter = std::towupper(static_cast<wint_t>(drive.letter));
    if (letter == L'C' || letter == L'D')
        return false;
    return drive.type == DRIVE_REMOVABLE || drive.type == DRIVE_FIXED || drive.type == DRIVE_REMOTE ||
           drive.type == DRIVE_CDROM || drive.type == DRIVE_RAMDISK;
}

} // namespace

CImportDlg::CImportDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerImportTemplate();
}

CImportDlg::~CImportDlg() = default;

int CImportDlg::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void CImportDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kErrorsId, m_errors);
    DDX_Control(exchange, kDeviceId, m_devices);
}

BOOL CImportDlg::OnInitDialog()
{
    m_title = L"Patient Import";
    CCustomDialog::OnInitDialog();
    LVCOLUMNW column;
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 400;
    column.pszText = L"";
    m_errors.InsertColumn(0, &column);
    FillDeviceList();
    return true;
}

void CImportDlg::FillDeviceList()
{
    m_devices.SetImageList(&platform::ShellIcons::smallImageList());
    for (const platform::Drive& drive : platform::DriveTable::drives()) {
        if (!isImportDevice(drive))
            continue;
        const DriveEntryLook look = DriveEntryOf(drive);
        auto root = std::make_unique<std::wstring>(drive.root);
        // The item points at the root the dialog owns: 64-bit safe.
        if (InsertComboEntry(m_devices, m_devices.GetCount(), look.text, look.image,
                             reinterpret_cast<LPARAM>(root.get())) >= 0)
            m_roots.push_back(std::move(root));
    }
    if (m_devices.GetCount() == 0)
        m_devices.EnableWindow(false);
    m_devices.SetCurSel(0);
}

void CImportDlg::AddLine(const std::wstring& text)
{
    m_errors.InsertItem(m_errors.GetItemCount(), text.c_str());
}

std::wstring CImportDlg::ImportPatientFolder(const std::wstring& device, const std::wstring& name)
{
    const std::wstring entry = WithoutTrailingSeparators(device) + L"/PatientInfo/" + name;
    const std::wstring target = WithoutTrailingSeparators(Patient::GetPatientPath()) + L"/" + name;
    std::error_code error;
    const bool hasRecord = std::filesystem::is_regular_file(platform::toPath(entry + L"/patient.xml"), error);
    const bool exists = std::filesystem::exists(platform::toPath(target), error);
    if (hasRecord && exists)
        return GetStr("patient.importdlg.duplicatepatientmsg").str() + name;
    // A folder whose name is not its patient's folder name would land on
    // another patient or on one of the root's own entries.
    const CEntity deviceRecord((entry + L"/patient.xml").c_str(), 0);
    if (!hasRecord || !deviceRecord.IsValid() || !IsPatientFolderName(name) ||
        SanitizeFolderName(deviceRecord.GetValueString(L"MasterID", L"")) != name)
        return GetStr("patient.importdlg.invalidpatientfoldermsg").str() + name;
    if (!CopyFolderContents(entry, target))
        return GetStr("patient.importdlg.faileimportmsg").str() + name;
    const CEntity patient((target + L"/patient.xml").c_str(), 0);
    const std::shared_ptr<CPatientLUT> table = CPatientLUT::getInstance();
    if (!patient.IsValid() || !table)
        return GetStr("patient.importdlg.addpatientfailmsg").str() + name;
    table->AddRecord(patient, CEntity(), L"", true);
    return {};
}

void CImportDlg::OnOK()
{
    const int selected = m_devices.GetCurSel();
    const auto* root = selected >= 0 ? reinterpret_cast<const std::wstring*>(m_devices.GetItemData(selected)) : nullptr;
    m_errors.DeleteAllItems();
    EnableWindow(false);
    if (!root) {
        AddLine(GetStr("patient.importdlg.invaliddevicemsg").str());
        EnableWindow(true);
        return;
    }
    std::error_code error;
    const std::filesystem::path folder = platform::toPath(WithoutTrailingSeparators(*root) + L"/PatientInfo");
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_directory(typeError) || it->is_symlink(typeError))
            continue;
        const std::wstring line = ImportPatientFolder(*root, platform::fromPath(it->path().filename()));
        if (!line.empty())
            AddLine(line);
    }
    AddLine(GetStr("patient.importdlg.importokmsg").str());
    EnableWindow(true);
}

void CImportDlg::OnDestroy()
{
    CCustomDialog::OnDestroy();
    m_roots.clear();
}
