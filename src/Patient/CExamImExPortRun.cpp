#include "Patient/CExamImExPort.h"

#include "Patient/CPatientLUT.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "Patient/TransferPaths.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "widgets/disc/CStarDiscBurn.h"
#include "widgets/StudyMediaPaths.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace {

std::wstring withSeparator(const std::wstring& folder)
{
    return WithoutTrailingSeparators(folder) + L"/";
}

std::wstring examDisplayName(const CEntity& patient)
{
    return CExamImExPort::FormatPatientName(patient.GetValueString(L"MasterID", L""),
                                            patient.GetValueString(L"LastName", L""),
                                            patient.GetValueString(L"FirstName", L""));
}

bool isSameFolder(const std::wstring& first, const std::wstring& second)
{
    std::error_code error;
    return std::filesystem::equivalent(platform::toPath(first), platform::toPath(second), error);
}

// The local store and the medium must be apart: a copy from the store into
// itself, or from inside it onto it, would write files over themselves.
bool overlapsLocalStore(const std::wstring& folder)
{
    const std::wstring root = Patient::GetPatientPath();
    return isSameFolder(folder, root) || IsPathBelow(folder, root) || IsPathBelow(root, folder);
}

bool copiesToDrive(unsigned type)
{
    return type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_REMOTE;
}

} // namespace

std::wstring CExamImExPort::ExamTypeOfText(const std::wstring& text)
{
    const size_t colon = text.rfind(L':');
    if (colon == std::wstring::npos || colon + 2 > text.size())
        return {};
    return text.substr(colon + 2);
}

int CExamImExPort::Box(const std::wstring& text, UINT type) const
{
    return platform::gui::MessageBox(GetSafeHwnd(), text, utilsOrvena::GetProductName().str(), type | MB_SYSTEMMODAL);
}

std::wstring CExamImExPort::LocalExportIndexPath() const
{
    return withSeparator(Patient::GetPatientPath()) + L"ExportIndex.mdb";
}

void CExamImExPort::DeleteLocalExportIndex() const
{
    DeleteFileUnderLock(LocalExportIndexPath());
}

void CExamImExPort::OnRun()
{
    if (m_mode) {
        PrepareExportIndex();
        SetDestinationTables(1);
        DoImportExport();
        m_deleteAll.SetCheck(BST_UNCHECKED);
        m_deleteExams.SetCheck(BST_UNCHECKED);
    } else {
        SetDestinationTables(0);
        DoImportExport();
    }
}

void CExamImExPort::PrepareExportIndex()
{
    m_exportTables = {};
    DeleteLocalExportIndex();
    const std::wstring destination = SelectedPath(m_destination);
    const std::filesystem::path mediumIndex =
        platform::toPath(withSeparator(destination) + L"PatientInfo/ExportIndex.mdb");
    std::error_code error;
    if (!destination.empty() && copiesToDrive(DriveTypeOfPath(destination)) &&
        std::filesystem::is_regular_file(mediumIndex, error))
        std::filesystem::copy_file(mediumIndex, platform::toPath(LocalExportIndexPath()),
                                   std::filesystem::copy_options::overwrite_existing, error);
    const std::wstring root = Patient::GetPatientPath();
    m_exportTables = {CPatientLUT::newInstance(root), CStudyLUT::newInstance(root)};
}

void CExamImExPort::EnableRunControls(bool enable)
{
    for (UINT id : {kDeleteAllId, kDateId, kPatientId, kDeleteExamsId, kSourceId, kDestinationId, kTreeId, kRunId,
                    static_cast<UINT>(IDOK)})
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->EnableWindow(enable);
}

CExamImExPort::TransferFolders CExamImExPort::GetTransferFolders(const std::wstring& destinationRoot) const
{
    const std::wstring root = withSeparator(Patient::GetPatientPath());
    auto folderOf = [&root](const std::shared_ptr<CPatientLUT>& table) {
        const std::wstring folder = table ? table->GetPatientPath() : std::wstring();
        return folder.empty() ? root : withSeparator(folder);
    };
    TransferFolders folders{folderOf(m_sourceTables.first), folderOf(m_destinationTables.first)};
    // The export index sits in the local root; the exams go to the medium.
    if (m_mode)
        folders.destination = withSeparator(destinationRoot) + L"PatientInfo/";
    return folders;
}

int CExamImExPort::CollectCheckedExams(HandledExams& handled)
{
    const std::wstring destination = SelectedPath(m_destination);
    const std::wstring source = SelectedPath(m_source);
    int added = 0;
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
        if (!m_tree.GetCheck(root))
            continue;
        if (m_grouping == 1) {
            added |= HandlePatientExamNode(root, handled, source, destination);
            continue;
        }
        for (HTREEITEM patient = m_tree.GetChildItem(root); patient; patient = m_tree.GetNextSiblingItem(patient))
            if (m_tree.GetCheck(patient))
                added |= HandlePatientExamNode(patient, handled, source, destination);
    }
    if (m_mode) {
        if (m_destinationTables.first)
            m_destinationTables.first->Close();
        if (m_destinationTables.second)
            m_destinationTables.second->Close();
    }
    return added;
}

int CExamImExPort::HandlePatientExamNode(HTREEITEM patientItem, HandledExams& handled, const std::wstring&,
                                         const std::wstring& destinationRoot)
{
    const auto* key = reinterpret_cast<const PatientKey*>(m_tree.GetItemData(patientItem));
    if (!key)
        return 0;
    const std::wstring& recordPath = key->second;
    const CEntity patient(recordPath.c_str(), 0);
    if (!patient.IsValid())
        return 0;
    COleDateTime latest(1900, 1, 1, 0, 0, 0);
    const TransferFolders folders = GetTransferFolders(destinationRoot);
    // Only a patient folder directly below the source folder is taken; it
    // keeps its name below the destination folder.
    const std::filesystem::path record = platform::toPath(recordPath).lexically_normal();
    const std::wstring folderName = platform::fromPath(record.parent_path().filename());
    const std::wstring patientFolder = withSeparator(platform::fromPath(record.parent_path()));
    const std::filesystem::path sourceFolder = platform::toPath(WithoutTrailingSeparators(folders.source));
    if (record.filename() != "patient.xml" || !IsPatientFolderName(folderName) ||
        record.parent_path().parent_path() != sourceFolder.lexically_normal())
        return 0;
    const std::wstring destinationRecord = folders.destination + folderName + L"/patient.xml";

    const std::wstring name = examDisplayName(patient);
    if (!m_destinationTables.first->AddRecord(patient, CEntity(), destinationRecord, false)) {
        const wchar_t* operation = m_mode ? L"Export" : L"Import";
        if (Box(GetStr("patient.importexportdlg.duplicatepatientmsg", name, operation).str(),
                MB_YESNO | MB_ICONWARNING) != IDYES) {
            Box(GetStr(m_mode ? "patient.importexportdlg.duppatientexportoperationfailmsg"
                              : "patient.importexportdlg.duppatientimportoperationfailmsg",
                       name)
                    .str(),
                MB_OK | MB_ICONWARNING);
            return 0;
        }
    }

    int result = 0;
    for (HTREEITEM exam = m_tree.GetChildItem(patientItem); exam; exam = m_tree.GetNextSiblingItem(exam)) {
        if (!m_tree.GetCheck(exam))
            continue;
        const auto* entry = reinterpret_cast<const ExamEntry*>(m_tree.GetItemData(exam));
        if (!entry)
            continue;
        const std::wstring examType = ExamTypeOfText(m_tree.GetItemText(exam));
        std::wstring studyFolder = patientFolder + entry->second + L"-" + examType;
        std::error_code error;
        if (examType.empty() || !std::filesystem::is_directory(platform::toPath(studyFolder), error))
            studyFolder = patientFolder + entry->second;
        studyFolder = kvzLogger::checkPath(__FILE__, __func__, __LINE__, studyFolder.c_str());
        // A study identifier that names no folder of its own is skipped.
        if (entry->second.find_first_of(L"/\\") != std::wstring::npos || !IsPathBelow(studyFolder, patientFolder))
            continue;
        const CEntity study((studyFolder + L"/study.xml").c_str(), 0);
        if (!study.IsValid() || studyFolder.empty())
            continue;
        const COleDateTime time = study.GetValueDateTime(L"time");
        if (time.GetStatus() == COleDateTime::valid && time > latest)
            latest = time;
        if (!m_destinationTables.second->AddRecord(patient, study, entry->second, true))
            continue;
        m_queue.AddStudyToQueue(CString(studyFolder));
        handled[patientFolder].push_back(studyFolder);
        result = 1;
    }
    if (result) {
        m_destinationTables.first->SQL(IndexStatement{
            L"UPDATE Patient_Index SET studydate=? WHERE pid=? AND studydate<?",
            {latest, patient.GetValueString(L"MasterID", L""), latest}});
        m_queue.AddToQueue(CString(recordPath));
    }
    return result;
}

bool CExamImExPort::CopyQueue(const std::wstring& destination, const TransferFolders& folders)
{
    // The burner puts each file at its path below destination (the part
    // after its drive); the prefixes move the source folder's part to the
    // destination folder.
    const std::wstring sourcePrefix =
        WithoutTrailingSeparators(withSeparator(destination) + studymedia::splitDrive(folders.source).rest);
    const std::wstring targetPrefix = WithoutTrailingSeparators(folders.destination);
    return m_burner->SendToRemovable(nullptr, CString(destination), 0, 0, CString(targetPrefix), CString(), 0,
                                     CString(sourcePrefix));
}

void CExamImExPort::DeleteAfterExport(const HandledExams& handled)
{
    if (m_deleteAll.GetCheck() == BST_CHECKED || m_deleteExams.GetCheck() == BST_CHECKED) {
        DeletePatientData(handled, m_deleteExams.GetCheck() == BST_CHECKED);
        if (SetSourceTables(1) == 1)
            FillTree();
    }
    DeleteLocalExportIndex();
}

void CExamImExPort::DoImportExport()
{
    m_queue.ClearQueue();
    if (!m_destinationTables.first || !m_destinationTables.second)
        return;
    EnableRunControls(false);
    KillTimer(kDriveTimerId);
    const std::wstring destination = SelectedPath(m_destination);
    const unsigned type = DriveTypeOfPath(destination);

    const TransferFolders folders = GetTransferFolders(destination);
    HandledExams handled;
    if (overlapsLocalStore(m_mode ? folders.destination : folders.source)) {
        // Nothing is taken from or written into the store's own folders.
    } else if (!CollectCheckedExams(handled)) {
        m_queue.ClearQueue();
    }
    if (m_queue.GetSize() == 0 || !m_burner) {
        Box(GetStr(m_mode ? "patient.importexportdlg.noexportmsg" : "patient.importexportdlg.noimportmsg").str(),
            MB_OK | MB_ICONINFORMATION);
    } else if (m_mode) {
        m_queue.AddToQueue(CString(LocalExportIndexPath()));
        if (copiesToDrive(type)) {
            if (CopyQueue(destination, folders)) {
                DeleteAfterExport(handled);
                Box(GetStr("patient.importexportdlg.exportcompletemsg").str(), MB_OK | MB_ICONINFORMATION);
            } else {
                Box(GetStr("patient.importexportdlg.exportfailmsg").str(), MB_OK | MB_ICONINFORMATION);
            }
        } else if (type == DRIVE_CDROM) {
            m_burner->m_folder.Empty();
            m_burner->SetConversion(0);
            if (m_burner->BurnToDrive(nullptr, 0))
                DeleteAfterExport(handled);
            else
                Box(GetStr("patient.importexportdlg.burnfailmsg").str(), MB_OK | MB_ICONINFORMATION);
        }
    } else if (CopyQueue(destination, folders)) {
        m_changed = 1;
        Box(GetStr("patient.importexportdlg.importcompletemsg").str(), MB_OK | MB_ICONINFORMATION);
    } else {
        Box(GetStr("patient.importexportdlg.importfailmsg").str(), MB_OK | MB_ICONINFORMATION);
    }
    SetTimer(kDriveTimerId, kDriveTimerElapse);
    EnableRunControls(true);
}

void CExamImExPort::DeletePatientData(const HandledExams& handled, bool examsOnly)
{
    int result = 0;
    std::set<std::wstring> marked;
    for (const auto& [patientFolder, studies] : handled) {
        for (const std::wstring& study : studies) {
            const std::wstring checked = kvzLogger::checkPath(__FILE__, __func__, __LINE__, study.c_str());
            result |= Patient::DeleteStudy(checked + L"/study.xml") ? 1 : 0;
        }
        if (examsOnly)
            continue;
        if (!PatientHasData(patientFolder)) {
            marked.insert(patientFolder);
            continue;
        }
        const CEntity patient((patientFolder + L"patient.xml").c_str(), 0);
        const std::wstring question =
            patient.IsValid()
                ? GetStr("patient.importexportdlg.conatainsexamsprompt", examDisplayName(patient)).str()
                : GetStr("patient.importexportdlg.deleteprompt").str();
        if (Box(question, MB_YESNO | MB_ICONWARNING) == IDYES)
            marked.insert(patientFolder);
    }
    if (!examsOnly && !marked.empty())
        result |= Patient::DeletePatients(marked);
    m_changed |= result;
}
