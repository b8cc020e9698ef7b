#include "Patient/CExamImExPort.h"

#include "Patient/Patient.h"
#include "Patient/TransferPaths.h"
#include "commonui/LocalizedText.h"
#include "platform/DriveTable.h"
#include "platform/WideFormat.h"
#include "platform/gui/ShellIcons.h"
#include "widgets/ShellPlaces.h"

#include <QComboBox>

#include <algorithm>
#include <cwctype>

namespace {

// The drives the dialog offers: never the machine's own C: and D: (nor A:
// and B:); a fixed drive only on the USB bus.
bool isOfferedDrive(const platform::Drive& drive)
{
    const wint_t letter = std::towupper(static_cast<wint_t>(drive.letter));
    if (letter == L'A' || letter == L'B' || letter == L'C' || letter == L'D')
        return false;
    switch (drive.type) {
    case DRIVE_FIXED:
        return platform::DriveTable::isOnUsbBus(drive);
    case DRIVE_REMOVABLE:
    case DRIVE_REMOTE:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
        return true;
    default:
        return false;
    }
}

// The list's own removal: the box keeps its items in its Qt list.
void removeExamComboEntry(CComboBoxEx& box, int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(box.widget()))
        combo->removeItem(index);
}

} // namespace

std::vector<platform::Drive> CExamImExPort::UsableDrives() const
{
    std::vector<platform::Drive> offered;
    for (const platform::Drive& drive : platform::DriveTable::drives())
        if (isOfferedDrive(drive))
            offered.push_back(drive);
    return offered;
}

void CExamImExPort::InsertEntry(int index, const std::wstring& text, int image, const std::wstring& path)
{
    for (CComboBoxEx* box : {&m_source, &m_destination}) {
        LPARAM data = 0;
        if (!path.empty()) {
            // The item holds a pointer to a string the dialog owns: 64-bit safe.
            auto owned = std::make_unique<std::wstring>(path);
            data = reinterpret_cast<LPARAM>(owned.get());
            m_paths.insert(std::move(owned));
        }
        InsertComboEntry(*box, index, text, image, data);
    }
}

void CExamImExPort::DeleteEntry(int index)
{
    removeExamComboEntry(m_source, index);
    removeExamComboEntry(m_destination, index);
}

std::wstring CExamImExPort::EntryPath(CComboBoxEx& box, int index) const
{
    if (index < 0 || index >= box.GetCount())
        return {};
    const auto* path = reinterpret_cast<const std::wstring*>(box.GetItemData(index));
    return path ? *path : std::wstring();
}

void CExamImExPort::SetEntryPath(CComboBoxEx& box, int index, const std::wstring& path)
{
    // Only this box's entry changes: text and path go in anew.
    const bool selected = box.GetCurSel() == index;
    auto owned = std::make_unique<std::wstring>(path);
    const auto data = reinterpret_cast<LPARAM>(owned.get());
    m_paths.insert(std::move(owned));
    removeExamComboEntry(box, index);
    InsertComboEntry(box, index, m_browseText, platform::ShellIcons::networkIconIndex(), data);
    if (selected)
        box.SetCurSel(index);
}

std::wstring CExamImExPort::SelectedPath(CComboBoxEx& box) const
{
    return EntryPath(box, box.GetCurSel());
}

void CExamImExPort::FillDriveLists()
{
    m_busy = true;
    m_source.SetImageList(&platform::ShellIcons::smallImageList());
    m_destination.SetImageList(&platform::ShellIcons::smallImageList());
    InsertEntry(0, GetStr("patient.importexportdlg.localpatientdata").str(), platform::ShellIcons::networkIconIndex(),
                Patient::GetPatientPath());
    m_localIndex = 0;
    int index = 1;
    for (const platform::Drive& drive : UsableDrives()) {
        const DriveEntryLook look = DriveEntryOf(drive);
        InsertEntry(index++, look.text, look.image, drive.root);
    }
    InsertEntry(index, L"Browse for folder ...", platform::ShellIcons::networkIconIndex(), L"");
    m_browseIndex = index;
    m_source.SetCurSel(0);
    m_destination.SetCurSel(1);
    m_busy = false;
}

std::wstring CExamImExPort::BrowseForFolder(CComboBoxEx& box)
{
    const FolderChooser& chooser = ExamFolderChooser();
    std::wstring folder = chooser ? chooser(GetSafeHwnd()) : std::wstring();
    if (folder.empty())
        return {};
    if (folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    m_browseText = platform::wformat(L"Browse for folder (%s) ...", folder.c_str());
    SetEntryPath(box, m_browseIndex, folder);
    return folder;
}

void CExamImExPort::EnableDeleteBoxes(bool enable)
{
    m_deleteAll.EnableWindow(enable);
    m_deleteExams.EnableWindow(enable);
}

void CExamImExPort::SetRunLabel(bool exportMode)
{
    if (CWnd* run = GetDlgItem(kRunId))
        run->SetWindowText(
            GetStr(exportMode ? "patient.importexportdlg.exportlabel" : "patient.importexportdlg.importlabel").str());
    m_mode = exportMode ? 1 : 0;
}

void CExamImExPort::OnDestinationChanged()
{
    m_busy = true;
    const int destination = m_destination.GetCurSel();
    if (destination == m_localIndex) {
        EnableDeleteBoxes(false);
        SetRunLabel(false);
        if (m_source.GetCurSel() != m_localIndex) {
            m_busy = false;
            return;
        }
        m_source.SetCurSel(1);
        OnSourceChanged();
        return;
    }
    if (destination == m_browseIndex) {
        const std::wstring path = BrowseForFolder(m_destination);
        EnableDeleteBoxes(!path.empty() && IsUsableDriveType(DriveTypeOfPath(path)));
    } else {
        EnableDeleteBoxes(IsUsableDriveType(DriveTypeOfPath(SelectedPath(m_destination))));
    }
    SetRunLabel(true);
    if (m_source.GetCurSel() != m_localIndex) {
        m_source.SetCurSel(m_localIndex);
        ReloadTree();
    }
    m_busy = false;
}

void CExamImExPort::OnSourceChanged()
{
    m_busy = true;
    const int source = m_source.GetCurSel();
    if (source == m_localIndex) {
        if (m_destination.GetCurSel() == m_localIndex)
            m_destination.SetCurSel(1);
        EnableDeleteBoxes(IsUsableDriveType(DriveTypeOfPath(SelectedPath(m_destination))));
        SetRunLabel(true);
    } else {
        const std::wstring chosen = source == m_browseIndex ? BrowseForFolder(m_source) : SelectedPath(m_source);
        if (chosen.empty()) {
            // A cancelled browse names no medium: nothing is imported.
            m_importTables = {};
        } else {
            OpenImportIndex(PrepareImportFolder(chosen + L"PatientInfo/"));
        }
        if (m_destination.GetCurSel() != m_localIndex)
            m_destination.SetCurSel(m_localIndex);
        EnableDeleteBoxes(false);
        SetRunLabel(false);
    }
    ReloadTree();
    m_busy = false;
}

void CExamImExPort::RefreshDrives()
{
    const bool sourceBrowse = m_browseIndex >= 0 && m_source.GetCurSel() == m_browseIndex;
    const bool destinationBrowse = m_browseIndex >= 0 && m_destination.GetCurSel() == m_browseIndex;
    const int oldBrowse = m_browseIndex;
    bool sourceLost = false;
    bool destinationLost = false;

    const std::vector<platform::Drive> drives = UsableDrives();
    auto listed = [&](const std::wstring& root) {
        return std::any_of(drives.begin(), drives.end(), [&](const platform::Drive& d) { return d.root == root; });
    };
    int insertAt = 1;
    for (const platform::Drive& drive : drives) {
        bool known = false;
        for (int i = 0; i < m_source.GetCount() && !known; ++i)
            known = EntryPath(m_source, i) == drive.root;
        if (known)
            continue;
        const DriveEntryLook look = DriveEntryOf(drive);
        InsertEntry(insertAt++, look.text, look.image, drive.root);
    }
    const int lastDrive = m_source.GetCount() - (m_browseIndex >= 0 ? 2 : 1);
    for (int i = lastDrive; i >= 1; --i) {
        if (listed(EntryPath(m_source, i)))
            continue;
        sourceLost = sourceLost || m_source.GetCurSel() == i;
        destinationLost = destinationLost || m_destination.GetCurSel() == i;
        DeleteEntry(i);
    }

    if (m_browseIndex >= 0) {
        m_browseIndex = m_source.GetCount() - 1;
        const std::wstring browsed = EntryPath(m_source, m_browseIndex).empty()
                                         ? EntryPath(m_destination, m_browseIndex)
                                         : EntryPath(m_source, m_browseIndex);
        if (!browsed.empty()) {
            platform::Drive holder;
            const bool found = driveHolding(platform::DriveTable::drives(), browsed, holder);
            const bool internal = found && holder.type == DRIVE_FIXED && !platform::DriveTable::isOnUsbBus(holder);
            if (!internal && !drives.empty() && !(found && listed(holder.root))) {
                sourceLost = sourceLost || sourceBrowse;
                destinationLost = destinationLost || destinationBrowse;
            }
        }
        if (m_browseIndex != oldBrowse) {
            if (sourceBrowse && !sourceLost)
                m_source.SetCurSel(m_browseIndex);
            if (destinationBrowse && !destinationLost)
                m_destination.SetCurSel(m_browseIndex);
        }
    }
    const bool enable = m_source.GetCount() > 1 || m_destination.GetCount() > 1;
    m_source.EnableWindow(enable);
    m_destination.EnableWindow(enable);

    if ((sourceLost || m_source.GetCurSel() < 0) && m_source.GetCount() > 0) {
        m_source.SetCurSel(0);
        OnSourceChanged();
    }
    if ((destinationLost || m_destination.GetCurSel() < 0) && m_destination.GetCount() > 1) {
        m_destination.SetCurSel(1);
        OnDestinationChanged();
    }
}
