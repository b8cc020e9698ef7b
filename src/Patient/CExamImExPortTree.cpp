#include "Patient/CExamImExPort.h"

#include "Patient/CPatientLUT.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "Patient/TransferPaths.h"
#include "commonui/utilsOrvena.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"
#include "platform/gui/TreeViewTypes.h"
#include "sysutil/kvzPath.h"
#include "widgets/StudyMediaPaths.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace {

// The marker month whose record lists every exam regardless of month.
const COleDateTime kAllExamsMonth(1212, 12, 12, 0, 0, 0);

// A patient row's record path as this medium holds it: the recorded root is
// replaced by the table's folder, keeping the patient folder and file name.
// Empty when the row leaves the folder.
std::wstring examRecordPath(const std::wstring& source, const std::wstring& tableFolder)
{
    const std::wstring root = tableFolder.empty() ? Patient::GetPatientPath() : tableFolder;
    std::wstring path = source;
    if (!tableFolder.empty()) {
        const std::vector<std::wstring> parts = studymedia::components(source);
        if (parts.size() < 2)
            return {};
        path = WithoutTrailingSeparators(tableFolder) + L"/" + parts[parts.size() - 2] + L"/" + parts.back();
    }
    return IsPathBelow(path, root) ? path : std::wstring();
}

COleDateTime firstOfMonth(const IndexValue& time)
{
    COleDateTime date = time.date();
    if (time.kind() != IndexValue::Kind::Date && !date.ParseDateTime(time.text()))
        return date;
    if (date.GetStatus() != COleDateTime::valid)
        return date;
    return COleDateTime(date.GetYear(), date.GetMonth(), 1, 0, 0, 0);
}

bool isSubFolder(const std::filesystem::directory_entry& entry)
{
    std::error_code error;
    return entry.is_directory(error) && !entry.is_symlink(error);
}

} // namespace

std::wstring CExamImExPort::PrepareImportFolder(const std::wstring& folder)
{
    std::error_code error;
    const std::filesystem::path path = platform::toPath(folder);
    if (std::filesystem::exists(path / "ExportIndex.mdb", error) ||
        !(utilsOrvena::DevMode || utilsOrvena::IsResearchModeActive()))
        return folder;
    bool allImportable = true;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        if (isSubFolder(*it) && !CPatientLUT::IsImportable(platform::fromPath(it->path())))
            allImportable = false;
    if (allImportable)
        return folder;

    const std::wstring copy = WithoutTrailingSeparators(kvzPath::getPath(kvzPath::Temp, L"")) + L"/PatientInfo/";
    utilsOrvena::RemoveDirectoryW(copy.c_str(), 1);
    if (!CopyFolderContents(WithoutTrailingSeparators(folder), copy))
        return folder;
    for (std::filesystem::directory_iterator it(platform::toPath(copy), error), end; !error && it != end;
         it.increment(error)) {
        const std::wstring patient = platform::fromPath(it->path());
        if (isSubFolder(*it) && !CPatientLUT::IsImportable(patient))
            CPatientLUT::MakePatientImportable(patient);
    }
    return copy;
}

void CExamImExPort::OpenImportIndex(const std::wstring& folder)
{
    if (m_importTables.first)
        m_importTables.first->Close();
    m_importTables.first = CPatientLUT::newInstance(folder);
    m_importTables.second = CStudyLUT::newInstance(folder);
}

void CExamImExPort::SetDestinationTables(int exportMode)
{
    if (exportMode)
        m_destinationTables = m_exportTables;
    else
        m_destinationTables = {CPatientLUT::getInstance(), CStudyLUT::getInstance()};
}

int CExamImExPort::SetSourceTables(int force)
{
    if (m_mode) {
        const TablePair shared{CPatientLUT::getInstance(), CStudyLUT::getInstance()};
        if (!force && m_sourceTables == shared && shared.first && shared.second)
            return 2;
        m_sourceTables = shared;
    } else {
        m_sourceTables = m_importTables;
    }
    if (!m_sourceTables.first || !m_sourceTables.second)
        return 0;
    m_sourceTables.first->Open(IndexStatement{L"Select * from Patient_Index", {}}, CPatientLUT::kAsyncOptions);
    WaitForIndexFetch(*m_sourceTables.first);
    m_sourceTables.second->Open(IndexStatement{L"Select * from Study_Index", {}}, CPatientLUT::kAsyncOptions);
    WaitForIndexFetch(*m_sourceTables.second);
    BuildExamLists();
    return 1;
}

void CExamImExPort::ReloadTree()
{
    if (SetSourceTables(0) == 1)
        FillTree();
}

void CExamImExPort::BuildExamLists()
{
    m_months.clear();
    m_months[kAllExamsMonth].month = kAllExamsMonth;
    CPatientLUT& patients = *m_sourceTables.first;
    CStudyLUT& studies = *m_sourceTables.second;
    const std::wstring folder = patients.GetPatientPath();

    std::map<std::wstring, PatientKey> byPid;
    for (int row = 0, count = patients.GetCount(); row < count; ++row) {
        const std::wstring pid = patients.GetValue(row, L"pid").text();
        const std::wstring record = examRecordPath(patients.GetValue(row, L"source").text(), folder);
        // A row that points outside the medium is left out.
        if (record.empty())
            continue;
        const std::wstring text = platform::wformat(L"%s, %s  :%s", patients.GetValue(row, L"lname").text().c_str(),
                                                    patients.GetValue(row, L"fname").text().c_str(), pid.c_str());
        byPid[pid] = PatientKey{text, record};
    }
    for (int row = 0, count = studies.GetCount(); row < count; ++row) {
        const auto patient = byPid.find(studies.GetValue(row, L"pid").text());
        // Exams of a patient the index does not list have nowhere to be shown.
        if (patient == byPid.end())
            continue;
        const IndexValue time = studies.GetValue(row, L"studytime");
        const ExamEntry exam{
            platform::wformat(L"%s : %s", time.text().c_str(), studies.GetValue(row, L"exam_type").text().c_str()),
            studies.GetValue(row, L"sid").text()};
        m_months[kAllExamsMonth].patients[patient->second].push_back(exam);
        const COleDateTime month = firstOfMonth(time);
        if (month.GetStatus() != COleDateTime::valid)
            continue;
        MonthRecord& record = m_months[month];
        record.month = month;
        record.patients[patient->second].push_back(exam);
    }
}

HTREEITEM CExamImExPort::InsertTreeItem(const std::wstring& text, HTREEITEM parent, int children, const void* data)
{
    // Sorted by text among the siblings, after those of equal text.
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM sibling = parent == TVI_ROOT ? m_tree.GetRootItem() : m_tree.GetChildItem(parent); sibling;
         sibling = m_tree.GetNextSiblingItem(sibling)) {
        if (m_tree.GetItemText(sibling) > text)
            break;
        after = sibling;
    }
    std::wstring buffer = text;
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = buffer.data();
    insert.item.cChildren = children;
    // The item points at its record in the month map: 64-bit safe.
    insert.item.lParam = reinterpret_cast<TreeItemData>(data);
    return m_tree.InsertItem(&insert);
}

void CExamImExPort::FillTree()
{
    m_tree.SetRedraw(false);
    m_tree.DeleteAllItems();
    m_tree.ModifyStyle(TVS_CHECKBOXES, 0);
    m_tree.ModifyStyle(0, TVS_CHECKBOXES);
    for (const auto& [month, record] : m_months) {
        const bool marker = month.GetYear() == 1212;
        if (marker != (m_grouping == 1))
            continue;
        HTREEITEM parent = TVI_ROOT;
        if (!marker) {
            const std::wstring text = platform::wformat(L"%02d-%04d", month.GetMonth(), month.GetYear());
            parent = InsertTreeItem(text, TVI_ROOT, 1, &record);
        }
        for (const auto& [key, exams] : record.patients) {
            HTREEITEM patient = InsertTreeItem(key.first, parent, static_cast<int>(exams.size()), &key);
            for (const ExamEntry& exam : exams)
                InsertTreeItem(exam.first, patient, 0, &exam);
        }
    }
    if (HTREEITEM first = m_tree.GetRootItem())
        m_tree.EnsureVisible(first);
    m_tree.SetRedraw(true);
}

void CExamImExPort::OnGroupingChanged(int grouping)
{
    if (grouping == m_grouping)
        return;
    UpdateData(true);
    m_grouping = grouping;
    FillTree();
}
