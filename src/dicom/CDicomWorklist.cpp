#include "dicom/CDicomWorklist.h"

#include "foundation/CEntity.h"
#include "dicom/WorklistQuery.h"
#include "sysutil/sysutil.h"

CDicomWorklist* CDicomWorklist::m_worklist = nullptr;

namespace {

// Fills a record the caller made empty; an entity without a document gets
// its root first.
void worklistPrepare(CEntity& record, const wchar_t* root)
{
    if (!record.IsValid())
        record = CEntity(root);
}

void worklistSetText(CEntity& record, const wchar_t* tag, const std::wstring& value)
{
    if (!value.empty())
        record.SetValue(tag, CEntityValue(value));
}

void worklistSetDate(CEntity& record, const wchar_t* tag, const COleDateTime& value, int withTime)
{
    if (value.GetStatus() == COleDateTime::valid)
        record.SetValueDateTime(tag, value, 1, withTime, 0);
}

} // namespace

CDicomWorklist::CDicomWorklist(const DicomPeer& peer) : m_peer(peer) {}

CDicomWorklist::~CDicomWorklist()
{
    StopThread();
}

CDicomWorklist* CDicomWorklist::Create(HWND owner)
{
    if (m_worklist)
        return m_worklist;
    const DicomPeer peer = DicomPeer::FromProfile(L"Worklist");
    if (!peer.IsConfigured())
        return nullptr;
    auto* worklist = new CDicomWorklist(peer);
    worklist->SetOwner(owner);
    if (!worklist->StartThread()) {
        delete worklist;
        return nullptr;
    }
    m_worklist = worklist;
    return m_worklist;
}

void CDicomWorklist::Destroy()
{
    CDicomWorklist* worklist = m_worklist;
    m_worklist = nullptr;
    delete worklist;
}

bool CDicomWorklist::SetSearchKeys(const WLSearchFields& keys)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keys = keys;
    return true;
}

unsigned CDicomWorklist::GetWorklistCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<unsigned>(m_results.size());
}

bool CDicomWorklist::EntryAt(int index, WorklistEntry& entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_results.size())
        return false;
    entry = m_results[static_cast<std::size_t>(index)];
    return true;
}

bool CDicomWorklist::SavePatientRecord(int index, CEntity& record) const
{
    WorklistEntry entry;
    if (!EntryAt(index, entry))
        return false;
    worklistPrepare(record, L"patient");
    worklistSetText(record, L"MasterID", entry.patientId);
    worklistSetText(record, L"LastName", entry.lastName);
    worklistSetText(record, L"FirstName", entry.firstName);
    worklistSetText(record, L"MiddleName", entry.middleName);
    worklistSetDate(record, L"DOB", entry.birthDate, 0);
    return true;
}

bool CDicomWorklist::SaveStudyRecord(int index, CEntity& record) const
{
    WorklistEntry entry;
    if (!EntryAt(index, entry))
        return false;
    worklistPrepare(record, L"study");
    worklistSetText(record, L"AccessionID", entry.accessionNumber);
    worklistSetText(record, L"WLInstanceID", entry.studyInstanceUid);
    worklistSetDate(record, L"time", entry.scheduledStart, 1);
    worklistSetText(record, L"Modality", entry.modality);
    worklistSetText(record, L"ProcedureID", entry.procedureId);
    worklistSetText(record, L"ProcedureDescription", entry.procedureDescription);
    return true;
}

void CDicomWorklist::OnThreadMessage(const MSG& msg)
{
    if (msg.message == kQueryMessage)
        RunQuery();
}

void CDicomWorklist::RunQuery()
{
    WLSearchFields keys;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        keys = m_keys;
        m_results.clear();
    }
    Notify(WM_DICOM_WORKLIST_EVENT, kEventStarted, 0);
    const int limit = sysutil::GetProfileIntW(L"Settings\\DICOM\\Worklist", L"MaxResults", 200);
    const WorklistQuery::Outcome outcome =
        WorklistQuery::Run(m_peer, keys, limit > 0 ? static_cast<std::size_t>(limit) : 0,
                           [this](const WorklistEntry& entry) {
                               LPARAM index = 0;
                               {
                                   std::lock_guard<std::mutex> lock(m_mutex);
                                   index = static_cast<LPARAM>(m_results.size());
                                   m_results.push_back(entry);
                               }
                               Notify(WM_DICOM_WORKLIST_EVENT, kEventResult, index);
                           });
    switch (outcome) {
    case WorklistQuery::eCompleted:
    case WorklistQuery::eCutShort:
        Notify(WM_DICOM_WORKLIST_EVENT, kEventEnded, outcome);
        break;
    default:
        Notify(WM_DICOM_WORKLIST_EVENT, kEventFailed, outcome);
        break;
    }
}
