/*
 * Loads a queue file into rows, drops rows whose object file is gone, and reads the patient and
 * study records behind a row. LoadQueue fills m_queueRoot, LoadItems derives m_items from it
 * through the subclass's SelectItems, and ValidateItems then prunes both the list and the file.
 * Removals go through RemoveFromFile, which works on a fresh copy of the file rather than on the
 * loaded one. The last patient and study records stay cached, and RefreshRecords must succeed for
 * a row before RecordValue is asked for its columns.
 */
#include "Patient/CDicomQueueProvider.h"

#include "Patient/PatientFolders.h"
#include "Patient/PatientQuestion.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "dicom/DicomKeptObjects.h"
#include "foundation/SyncedFileLock.h"
#include "platform/FileName.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"

#include <filesystem>
#include <system_error>

namespace {

// Patient, study and object records lie inside the patient root: a record
// path that leaves it (an object path of the queue file naming anything
// else) is never read.
bool dicomQueueRecordInsideRoot(const std::wstring& path)
{
    return FolderDepthBelowRoot(path) >= 1;
}

// The error_code overload makes a lookup that fails come back as false instead of throwing.
bool dicomQueueObjectExists(const std::wstring& object)
{
    std::error_code error;
    return !object.empty() && std::filesystem::exists(platform::toPath(object), error);
}

// One character that is not a digit makes the whole field 0, so "07" gives 7 and "0a" gives 0. The
// caller must make sure that from + count lies within the text.
int dicomQueueDigits(const std::wstring& text, std::size_t from, std::size_t count)
{
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return 0;
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

} // namespace

void CDicomQueueProvider::LoadQueue(const wchar_t* fileName)
{
    m_queuePath = utilsOrvena::GetPatientRootPath().str() + fileName;
    // Emptied before loading, so a file that does not load leaves no rows of an earlier queue
    // behind.
    m_queueRoot = CEntity();
    CEntity file;
    if (file.Load(m_queuePath.c_str(), 0))
        m_queueRoot = file.GetRoot();
    LoadItems();
}

void CDicomQueueProvider::LoadItems()
{
    m_items.clear();
    if (m_queueRoot.IsValid())
        SelectItems(m_queueRoot, m_items);
    ValidateItems();
}

void CDicomQueueProvider::ValidateItems()
{
    std::set<std::wstring> gone;
    // Walking from the end keeps the indexes still to be visited valid after an erase. The entries
    // are deleted from the loaded document here, and the objects are collected so that the file is
    // rewritten at most once.
    for (std::size_t i = m_items.size(); i-- > 0;) {
        const std::wstring object = m_items[i].GetAttribute(L"object", L"");
        if (dicomQueueObjectExists(object))
            continue;
        m_items[i].Delete();
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"Object %s is no longer existing and removed from queue.", object.c_str());
        gone.insert(object);
    }
    if (!gone.empty())
        RemoveFromFile(gone);
}

void CDicomQueueProvider::RemoveFromFile(const std::set<std::wstring>& objects) const
{
    // The DICOM library may have added or removed entries since the list
    // read the file: only the entries of these objects go.
    SyncedFileLock lock(m_queuePath);
    // Loading, selecting and saving must all stay inside the lock, or an entry written in between
    // would be overwritten. The entries in m_items belong to the older document, so the match goes
    // by object, and several entries of one object all go together.
    CEntity file;
    if (!file.Load(m_queuePath.c_str(), 0))
        return;
    CEntity root = file.GetRoot();
    std::vector<CEntity> entries;
    SelectItems(root, entries);
    int removed = 0;
    for (CEntity& entry : entries)
        if (objects.count(entry.GetAttribute(L"object", L"")) && entry.Delete())
            ++removed;
    if (removed > 0)
        root.Save(m_queuePath.c_str());
}

int CDicomQueueProvider::Delete(const std::vector<int>& rows)
{
    if (rows.empty())
        return 0;
    const std::wstring question =
        rows.size() == 1 ? GetStr("patient.queuelist.ondeleteitem").str()
                         : GetStr("patient.queuelist.ondeleteitems", static_cast<int>(rows.size())).str();
    if (AskPatientQuestionText(question, MB_YESNO) != IDYES)
        return 0;
    // A set, because two rows may name the same object, which is then released only once.
    std::set<std::wstring> objects;
    for (const int row : rows) {
        if (row < 0 || row >= GetCount())
            continue;
        objects.insert(m_items[static_cast<std::size_t>(row)].GetAttribute(L"object", L""));
    }
    // The entries leave the file first, so the queue no longer names an object by the time it is
    // released.
    RemoveFromFile(objects);
    // An object the DICOM library made and kept for the queue goes with
    // its entry.
    const DicomKeptObjects kept(utilsOrvena::GetPatientRootPath().str());
    for (const std::wstring& object : objects)
        kept.Release(object);
    // The list shows the file as it now stands, with what the DICOM library
    // queued meanwhile.
    CEntity file;
    m_queueRoot = file.Load(m_queuePath.c_str(), 0) ? file.GetRoot() : CEntity();
    LoadItems();
    NotifyConsumers(-1);
    return 1;
}

bool CDicomQueueProvider::RowItem(int row, CEntity& item, std::wstring& object) const
{
    if (row < 0 || row >= GetCount())
        return false;
    item = m_items[static_cast<std::size_t>(row)];
    if (!item.IsValid())
        return false;
    object = item.GetAttribute(L"object", L"");
    return true;
}

void CDicomQueueProvider::LoadRecord(CEntity& record, const std::wstring& path)
{
    record = CEntity();
    if (dicomQueueRecordInsideRoot(path))
        record.Load(path.c_str(), 0);
}

void CDicomQueueProvider::RefreshRecord(CEntity& cache, const std::wstring& path)
{
    // An empty cache never matches, so a record that failed to load is tried again at the next
    // call.
    if (!(cache.IsValid() && cache.GetPath() == path))
        LoadRecord(cache, path);
}

bool CDicomQueueProvider::RefreshRecords(const std::wstring& object) const
{
    const std::wstring patientPath = utilsOrvena::GetPatientPath(object.c_str()).str();
    const std::wstring studyPath = utilsOrvena::GetStudyPath(object.c_str()).str();
    // All three paths are checked before either cache is touched, so a refused object leaves the
    // cached records as they were.
    if (!dicomQueueRecordInsideRoot(object) || !dicomQueueRecordInsideRoot(patientPath) ||
        !dicomQueueRecordInsideRoot(studyPath)) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Object %s lies outside the patient root", object.c_str());
        return false;
    }
    RefreshRecord(m_patient, patientPath);
    // Returning here skips the study, so after a false result m_study may still belong to another
    // row and must not be shown.
    if (!m_patient.IsValid()) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Patient file %s does not exist", patientPath.c_str());
        return false;
    }
    RefreshRecord(m_study, studyPath);
    // A missing study is only logged, because the patient columns can still be filled.
    if (!m_study.IsValid())
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Study file %s does not exist", studyPath.c_str());
    return true;
}

// Reads only the cached records and takes no row, so the values belong to whichever object was
// refreshed last. A missing study or a null time gives an empty IndexValue.
IndexValue CDicomQueueProvider::RecordValue(int column) const
{
    switch (column) {
    case 0:
        return m_patient.GetValueString(L"MasterID", L"");
    case 1:
        return m_patient.GetValueString(L"LastName", L"");
    case 2:
        return m_patient.GetValueString(L"FirstName", L"");
    case 3:
        return m_study.IsValid() ? IndexValue(m_study.GetValueString(L"exam_type", L"")) : IndexValue();
    case 4: {
        const COleDateTime time = m_study.GetValueDateTime(L"time");
        return time.GetStatus() == COleDateTime::null ? IndexValue() : IndexValue(time);
    }
    default:
        return {};
    }
}

CEntity CDicomQueueProvider::LoadSideRecord(const std::wstring& object)
{
    // The local starts empty, so RefreshRecord reads the file on every call and the cached patient
    // and study stay untouched.
    CEntity side;
    RefreshRecord(side, utilsOrvena::GetObjectPath(object.c_str()).str());
    return side;
}

IndexValue CDicomQueueProvider::AttemptTime(const std::wstring& text)
{
    // The 14 characters split into a year of 4 and five fields of 2: month, day, hour, minute and
    // second. Any other length is returned as text.
    if (text.size() != 14)
        return text;
    COleDateTime time;
    time.SetDateTime(dicomQueueDigits(text, 0, 4), dicomQueueDigits(text, 4, 2), dicomQueueDigits(text, 6, 2),
                     dicomQueueDigits(text, 8, 2), dicomQueueDigits(text, 10, 2), dicomQueueDigits(text, 12, 2));
    return time;
}

void CDicomQueueProvider::FillRecords(int row, CEntity& patient, CEntity& study, int) const
{
    CEntity item;
    std::wstring object;
    if (!RowItem(row, item, object))
        return;
    const std::wstring patientPath = utilsOrvena::GetPatientPath(object.c_str()).str();
    const std::wstring studyPath = utilsOrvena::GetStudyPath(object.c_str()).str();
    // The patient and the study are matched separately, so one may come from the cache while the
    // other is read from disk. A record read here goes straight into the caller's entity. A bad
    // row returns earlier and leaves both entities as passed.
    if (m_patient.IsValid() && m_patient.GetPath() == patientPath)
        patient = m_patient;
    else
        LoadRecord(patient, patientPath);
    if (m_study.IsValid() && m_study.GetPath() == studyPath)
        study = m_study;
    else
        LoadRecord(study, studyPath);
}
