#include "studyreview/CBurnDlg.h"

#include "Patient/Patient.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/LocalizedText.h"
#include "commonui/StringParse.h"
#include "commonui/utilsOrvena.h"
#include "foundation/HiResTimer.h"
#include "platform/DriveTable.h"
#include "platform/gui/CWaitCursor.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/CStatic.h"
#include "studyreview/CStudyreviewApp.h"
#include "studyreview/CStudyreviewWnd.h"
#include "studyreview/StudyreviewResourceState.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "utility/FileSize.h"
#include "widgets/CFileQueue.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <utility>

namespace {

constexpr const wchar_t* kArchiveSection = L"Settings\\Patient";
constexpr int kFormatDropDownItems = 8;
constexpr unsigned kRefreshPeriod = 1000;

struct BurnFormat {
    const wchar_t* text;
    int value;
};
constexpr BurnFormat kBurnFormats[] = {
    {L"PNG", 0}, {L"JPEG", 1}, {L"Bitmap", 2}, {L"GIF", 3}, {L"DICOM", 4}, {L"DICOMDIR", 5},
};

void registerBurnTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 235;
        dialog.cy = 235;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.style = WS_POPUP;
        const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        const DWORD label = WS_VISIBLE | SS_RIGHT;
        const DWORD dropDown = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
        dialog.items = {
            {L"SysListView32", L"", CBurnDlg::kDestinationsId, 7, 20, 221, 70,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER},
            {L"Button", L"Storage Options", 0xFFFF, 7, 94, 221, 82, WS_VISIBLE | BS_GROUPBOX},
            {L"Button", L"Include Meta-Data", CBurnDlg::kMetaDataId, 14, 106, 90, 10, check},
            {L"Button", L"Hide Patient ID", CBurnDlg::kPrivacyId, 120, 106, 90, 10, check},
            {L"Static", L"Folder Name:", 0xFFFF, 14, 122, 70, 8, label},
            {L"ComboBox", L"", CBurnDlg::kFolderNameId, 90, 120, 130, 80, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN},
            {L"Static", L"Image Format:", 0xFFFF, 14, 140, 70, 8, label},
            {L"ComboBox", L"", CBurnDlg::kConversionId, 90, 138, 130, 80, dropDown},
            {L"Static", L"DICOMDIR Profile:", 0xFFFF, 14, 158, 70, 8, label},
            {L"ComboBox", L"", CBurnDlg::kDicomDirProfileId, 90, 156, 130, 80, dropDown},
            {L"Button", L"Transfer Progress", CBurnDlg::kProgressGroupId, 7, 180, 221, 28, WS_VISIBLE | BS_GROUPBOX},
            {L"msctls_progress32", L"", CBurnDlg::kProgressId, 14, 191, 207, 10, WS_VISIBLE},
            {L"Button", L"Save Settings", CBurnDlg::kSaveSettingsId, 7, 214, 60, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Send", CBurnDlg::kSendId, 112, 214, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Close", IDCANCEL, 173, 214, 55, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(CStudyreviewApp::Module(), CBurnDlg::kTemplateId, std::move(dialog));
    });
}

// The system's own volumes are never export destinations.
bool isSystemDrive(const platform::Drive& drive)
{
    const auto letter = std::towupper(static_cast<wint_t>(drive.letter));
    return letter == L'C' || letter == L'D';
}

} // namespace

CBurnDlg::CBurnDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerBurnTemplate();
    m_privacy = sysutil::GetProfileIntW(kArchiveSection, L"ArchiveDefaultPrivacy", 0);
    m_metaData = sysutil::GetProfileIntW(kArchiveSection, L"ArchiveDefaultMetaData", 1);
    m_folderName = sysutil::GetProfileStringW(kArchiveSection, L"ArchiveDefaultCustomFolder", L"KestravaOrvena").c_str();
}

CBurnDlg::~CBurnDlg() = default;

bool CBurnDlg::HasNoDrive(std::uint32_t code)
{
    return code == kDicomStoreCode || code == kDicomPrintCode || code == kPrinterCode || code == kPandavoCode ||
           code == kSharingCode || code == kCarrowlinkCode;
}

int CBurnDlg::DoModal()
{
    ISystemStateConsumer::m_onStateChangeSignal(eSystemTextInput, true);
    int result = 0;
    {
        const studyreview::CManageDllResourceState resources;
        result = CCustomDialog::DoModal();
    }
    ISystemStateConsumer::m_onStateChangeSignal(eSystemTextInput, false);
    return result;
}

void CBurnDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kDicomDirProfileId, m_dicomDirProfile);
    DDX_Control(exchange, kConversionId, m_conversion);
    DDX_Control(exchange, kDestinationsId, m_destinations);
    DDX_Check(exchange, kMetaDataId, m_metaData);
    DDX_Check(exchange, kPrivacyId, m_privacy);
    DDX_Text(exchange, kFolderNameId, m_folderName);
    DDX_Control(exchange, kFolderNameId, m_folderNames);
    DDX_Control(exchange, kProgressId, m_progress);
}

void CBurnDlg::addEntry(const std::wstring& text, std::uint32_t code)
{
    // New entries go on top.
    const int row = m_destinations.InsertItem(0, text.c_str());
    m_destinations.SetItemParam(row, static_cast<LPARAM>(code));
}

std::uint32_t CBurnDlg::entryCode(int item) const
{
    return static_cast<std::uint32_t>(m_destinations.GetItemParam(item));
}

int CBurnDlg::selectedEntry() const
{
    return m_destinations.GetNextItem(-1, LVNI_SELECTED);
}

int CBurnDlg::chosenFormat() const
{
    const int chosen = m_conversion.GetCurSel();
    return chosen < 0 ? 0 : static_cast<int>(m_conversion.GetItemData(chosen));
}

bool CBurnDlg::noDriveSelected() const
{
    const int selected = selectedEntry();
    return selected >= 0 && HasNoDrive(entryCode(selected));
}

BOOL CBurnDlg::OnInitDialog()
{
    m_title = GetStr("studyreview.burndlg.title");
    CCustomDialog::OnInitDialog();
    LVCOLUMNW column;
    column.mask = LVCF_WIDTH;
    CRect client;
    m_destinations.GetClientRect(&client);
    column.cx = client.Width();
    m_destinations.InsertColumn(0, &column);

    if (m_pBurner) {
        CStarDiscBurn::m_hParentWnd = GetSafeHwnd();
        m_pBurner->FindDevices();
        m_folderNames.EnableWindow(false);
        for (const BurnFormat& format : kBurnFormats) {
            const int index = m_conversion.AddString(format.text);
            m_conversion.SetItemData(index, static_cast<std::uintptr_t>(format.value));
        }
        utilsOrvena::SetComboBoxDropdownHeight(m_conversion, 0, kFormatDropDownItems);
        m_conversion.SetCurSel(0);
        const int remembered = sysutil::GetProfileIntW(kArchiveSection, L"ArchiveDefaultConvert", 0);
        for (int i = 0; i < m_conversion.GetCount(); ++i)
            if (static_cast<int>(m_conversion.GetItemData(i)) == remembered)
                m_conversion.SetCurSel(i);
        const std::wstring options = sysutil::GetProfileStringW(kArchiveSection, L"ArchiveFolderOptions", L"");
        CStringArray names;
        StringParse::GetAllWords(CString(options.c_str()), names, L',');
        for (int i = 0; i < names.GetSize(); ++i)
            m_folderNames.AddString(names[i]);
        const std::vector<BurnerInfo>& writers = m_pBurner->GetBurners();
        for (size_t i = 0; i < writers.size() && i <= 0xFF; ++i) {
            const BurnerInfo& writer = writers[i];
            const CString kind = GetStr(writer.dvdWriter ? "studyreview.burndlg.cddvdwriter" : "studyreview.burndlg.cdwriter");
            const std::wstring text =
                platform::wformat(L"[%S]%s (%S %S)", writer.drive.c_str(), kind.str().c_str(), writer.vendor.c_str(),
                                  writer.product.c_str());
            addEntry(text, kWriterCode + static_cast<std::uint32_t>(i));
        }
    }
    if (m_pDicomStore)
        addEntry(GetStr("studyreview.burndlg.dicomstoreserver").str(), kDicomStoreCode);
    if (m_pDicomPrint)
        addEntry(GetStr("studyreview.burndlg.dicomprintserver").str(), kDicomPrintCode);
    addServiceEntries();

    for (int row = 0; row < m_destinations.GetItemCount(); ++row)
        if (entryCode(row) == kWriterCode) {
            m_destinations.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            break;
        }
    if (auto* review = dynamic_cast<CStudyreviewWnd*>(GetOwner()))
        review->CloseVideo();
    OnMetaData();
    UpdateDicomDirProfiles();
    m_progress.SetRange32(0, 100);
    m_progress.SetPos(0);
    SetTimer(kRefreshTimer, kRefreshPeriod);
    return true;
}

void CBurnDlg::OnTimer(std::uintptr_t id)
{
    if (id != kRefreshTimer)
        return CCustomDialog::OnTimer(id);
    refreshDrives();
    UpdateCombo();
    if (CWnd* send = GetDlgItem(kSendId))
        send->EnableWindow(selectedEntry() >= 0);
}

void CBurnDlg::refreshDrives()
{
    m_drives.clear();
    for (const platform::Drive& drive : platform::DriveTable::drives()) {
        if (isSystemDrive(drive))
            continue;
        const std::wstring volume = platform::DriveTable::volumeName(drive);
        const char* key = nullptr;
        switch (drive.type) {
        case DRIVE_REMOVABLE:
        case DRIVE_RAMDISK:
            key = "studyreview.burndlg.removabledevice";
            break;
        case DRIVE_REMOTE:
            key = "studyreview.burndlg.netdrive";
            break;
        case DRIVE_FIXED:
            if (platform::DriveTable::isOnUsbBus(drive))
                key = "studyreview.burndlg.localdisk";
            break;
        default:
            break;
        }
        if (!key)
            continue;
        const bool known = std::any_of(m_drives.begin(), m_drives.end(),
                                       [&drive](const DriveEntry& entry) { return entry.root == drive.root; });
        if (!known)
            m_drives.push_back({GetStr(key, drive.root, volume).str(), drive.root});
    }
}

void CBurnDlg::UpdateCombo()
{
    for (size_t j = 0; j < m_drives.size(); ++j) {
        int found = -1;
        for (int row = 0; row < m_destinations.GetItemCount() && found < 0; ++row)
            if (m_destinations.GetItemText(row, 0) == m_drives[j].label)
                found = row;
        if (found >= 0)
            m_destinations.SetItemParam(found, static_cast<LPARAM>(j));
        else
            addEntry(m_drives[j].label, static_cast<std::uint32_t>(j));
    }
    for (int row = m_destinations.GetItemCount() - 1; row >= 0; --row) {
        const std::uint32_t code = entryCode(row);
        if (IsDiscWriter(code) || HasNoDrive(code))
            continue;
        const std::wstring text = m_destinations.GetItemText(row, 0);
        const bool stillThere = std::any_of(m_drives.begin(), m_drives.end(),
                                            [&text](const DriveEntry& entry) { return entry.label == text; });
        if (!stillThere)
            m_destinations.DeleteItem(row);
    }
    if (std::exchange(m_destinationApplied, true))
        return;
    const std::wstring remembered = sysutil::GetProfileStringW(kArchiveSection, L"ArchiveDefaultDestination", L"");
    for (int row = 0; row < m_destinations.GetItemCount(); ++row) {
        const std::uint32_t code = entryCode(row);
        if (!IsDiscWriter(code) && !HasNoDrive(code) && code < m_drives.size() && m_drives[code].label == remembered) {
            m_destinations.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            break;
        }
    }
}

void CBurnDlg::warnOfFreeSpace(const DriveEntry& drive)
{
    if (!m_pBurner || !m_pBurner->m_queue)
        return;
    const kvz::FileSize free = kvz::FileSize::freeSpace(drive.root);
    if (!free.isValid())
        return;
    const kvz::FileSize needed = m_pBurner->m_queue->GetTotalFileSize();
    if (!(needed > free))
        return;
    const CString title = GetStr("widgets.burn.nomediamsgtitle");
    const CString text = GetStr("widgets.burn.removablefreespaceerrormsg", drive.root, drive.root,
                                free.round(kvz::FileSize::MB), needed.round(kvz::FileSize::MB));
    BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eWarning)(
        title, L"%s", text.str().c_str());
}

void CBurnDlg::OnDeviceChanged(const NMLISTVIEW& change)
{
    if (change.iItem < 0)
        return;
    const std::uint32_t code = entryCode(change.iItem);
    const BOOL options = !HasNoDrive(code);
    for (UINT id : {kMetaDataId, kPrivacyId, kConversionId})
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->EnableWindow(options);
    if (!IsDiscWriter(code) && !HasNoDrive(code) && code < m_drives.size())
        warnOfFreeSpace(m_drives[code]);
    OnSelchangeConversion();
}

void CBurnDlg::OnSelchangeConversion()
{
    UpdateData(true);
    const bool dicomDir = chosenFormat() == kDicomDirFormat;
    const bool noDrive = noDriveSelected();
    for (UINT id : {kMetaDataId, kPrivacyId})
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) {
            if (dicomDir)
                control->EnableWindow(false);
            else if (!noDrive)
                control->EnableWindow(true);
        }
    if (dicomDir || m_metaData)
        m_folderNames.EnableWindow(false);
    else if (!noDrive)
        m_folderNames.EnableWindow(true);
    UpdateDicomDirProfiles();
}

void CBurnDlg::OnMetaData()
{
    UpdateData(true);
    m_folderNames.EnableWindow(!m_metaData);
}

void CBurnDlg::OnSaveOptions()
{
    UpdateData(true);
    sysutil::WriteProfileInt(kArchiveSection, L"ArchiveDefaultPrivacy", m_privacy);
    sysutil::WriteProfileInt(kArchiveSection, L"ArchiveDefaultMetaData", m_metaData);
    sysutil::WriteProfileStringW(kArchiveSection, L"ArchiveDefaultCustomFolder", m_folderName);
    sysutil::WriteProfileInt(kArchiveSection, L"ArchiveDefaultConvert", chosenFormat());
    saveDicomDirProfile();
}

void CBurnDlg::sendToWriter(std::uint32_t code, int format, const CString& dicomDir)
{
    m_pBurner->SetConversion(format);
    if (dicomDir.IsEmpty()) {
        m_pBurner->m_folder = m_metaData ? CString() : m_folderName;
        m_pBurner->SetPrivacy(m_privacy);
    } else {
        m_pBurner->SetPrivacy(0);
        m_pBurner->m_folder = dicomDir;
    }
    // The burner reports through its own progress dialog.
    m_pBurner->BurnToDrive(&m_progress, static_cast<int>(code & 0xFF));
}

void CBurnDlg::sendToDrive(std::uint32_t code, int format, const CString& dicomDir)
{
    if (code >= m_drives.size())
        return;
    const CString root(m_drives[code].root.c_str());
    const bool sent =
        dicomDir.IsEmpty()
            ? m_pBurner->SendToRemovable(&m_progress, root, format, m_metaData ? 0 : 1, m_folderName,
                                         CString(Patient::GetPatientPath().c_str()), m_privacy, CString())
            : m_pBurner->SendDicomDirToRemovable(dicomDir, root,
                                                 GetOwner() ? GetOwner()->GetSafeHwnd() : nullptr, GetSafeHwnd()) != 0;
    if (sent)
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.burndlg.archivecomplete").str(), L"",
                                  MB_OK | MB_ICONINFORMATION);
    else
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("studyreview.burndlg.examexportfailed", root).str(), L"",
                                  MB_OK | MB_ICONWARNING);
}

void CBurnDlg::OnSend()
{
    KillTimer(kRefreshTimer);
    UpdateData(true);
    const int selected = selectedEntry();
    if (selected < 0 || !m_pBurner) {
        SetTimer(kRefreshTimer, kRefreshPeriod);
        return;
    }
    HiResTimer stopwatch;
    stopwatch.start();
    const CWaitCursor wait;
    const std::uint32_t code = entryCode(selected);
    const int format = chosenFormat();
    const auto log = [](const wchar_t* format, double seconds) {
        kvzLogger::kvzLogHelper("src/studyreview/BurnDlg", "CBurnDlg::OnSend", __LINE__, kvzLogger::LOG_INFO, 0)(
            format, seconds);
    };
    // Without a DICOMDIR file set the export runs as an ordinary one with
    // that conversion code.
    CString dicomDir;
    if (format == kDicomDirFormat && !HasNoDrive(code)) {
        dicomDir = DcmMkDir(dicomDirTarget(code));
        log(L"Preparing DICOMDIR took %.3lf seconds\n", stopwatch.end() / 1000.0);
        stopwatch.start();
    }
    switch (code) {
    case kDicomStoreCode:
        sendToDicomStore();
        break;
    case kDicomPrintCode:
        sendToDicomPrint();
        break;
    case kPrinterCode:
        sendToPrinter(selected);
        break;
    case kPandavoCode:
        sendToPandavo();
        break;
    case kSharingCode:
        sendToExamSharing();
        break;
    case kCarrowlinkCode:
        sendToCarrowlink();
        break;
    default:
        if (IsDiscWriter(code))
            sendToWriter(code, format, dicomDir);
        else
            sendToDrive(code, format, dicomDir);
        break;
    }
    log(L"Transfer took %.3lf seconds\n", stopwatch.end() / 1000.0);
    stopwatch.start();
    if (m_pBurner->m_queue)
        m_pBurner->m_queue->RemoveConvertedFiles();
    stopwatch.end();
    log(L"Totally took %.3lf seconds\n", stopwatch.getTotalTime() / 1000.0);
    SetTimer(kRefreshTimer, kRefreshPeriod);
}

BOOL CBurnDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(static_cast<LPARAM>(wParam));
    const int code = HIWORD(static_cast<LPARAM>(wParam));
    if (code == BN_CLICKED && id == static_cast<int>(kSendId)) {
        OnSend();
        return true;
    }
    if (code == BN_CLICKED && id == static_cast<int>(kMetaDataId)) {
        OnMetaData();
        return true;
    }
    if (code == BN_CLICKED && id == static_cast<int>(kSaveSettingsId)) {
        OnSaveOptions();
        return true;
    }
    if (code == static_cast<int>(CBN_SELCHANGE) && id == static_cast<int>(kConversionId)) {
        OnSelchangeConversion();
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

BOOL CBurnDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kDestinationsId && header->code == LVN_ITEMCHANGED) {
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (change.uNewState != 0)
            OnDeviceChanged(change);
        if (result)
            *result = 0;
        return true;
    }
    return CCustomDialog::OnNotify(wParam, lParam, result);
}
