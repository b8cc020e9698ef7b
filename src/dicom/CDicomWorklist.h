#pragma once

#include "dicom/CDicomBase.h"
#include "dicom/DicomPeer.h"
#include "dicom/WLSearchFields.h"
#include "dicom/WorklistEntry.h"

#include <vector>

class CEntity;

// The modality worklist service: thread message kQueryMessage starts a
// query with the keys last set; the owner hears of it through
// WM_DICOM_WORKLIST_EVENT: started, one notice per result (its index),
// then ended (its completion code) or failed (its kind).
class CDicomWorklist : public CDicomBase {
public:
    // Thread message and events.
    static constexpr UINT kQueryMessage = 33469;
    static constexpr WPARAM kEventResult = 33469;
    static constexpr WPARAM kEventEnded = 33470;
    static constexpr WPARAM kEventStarted = 33471;
    static constexpr WPARAM kEventFailed = 33472;

    // Makes the service when the store starts; stays null without a
    // configured worklist peer. A second call keeps the running service.
    static CDicomWorklist* Create(HWND owner);
    static void Destroy();
    static CDicomWorklist* GetWorklistMgr() { return m_worklist; }
    static CDicomWorklist* m_worklist;

    ~CDicomWorklist() override;

    bool SetSearchKeys(const WLSearchFields& keys);
    unsigned GetWorklistCount() const;
    // Fill a patient ("patient") or study ("study") record from one result;
    // false for an index outside the results.
    bool SavePatientRecord(int index, CEntity& record) const;
    bool SaveStudyRecord(int index, CEntity& record) const;

private:
    explicit CDicomWorklist(const DicomPeer& peer);

    void OnThreadMessage(const MSG& msg) override;
    void RunQuery();
    bool EntryAt(int index, WorklistEntry& entry) const;

    const DicomPeer m_peer;
    mutable std::mutex m_mutex;
    WLSearchFields m_keys;
    std::vector<WorklistEntry> m_results;
};
