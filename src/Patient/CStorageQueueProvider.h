#pragma once

#include "Patient/CDicomQueueProvider.h"

// The rows of the DICOM library's storage queue, "dcm_storage_queue.xml":
// one per child element of the root, its "attempt" children one per
// storage peer.
class CStorageQueueProvider : public CDicomQueueProvider {
public:
    CStorageQueueProvider();

    // Columns: 0 patient id, 1 last name, 2 first name, 3 exam type, 4 exam
    // date, 5 the object's "imagecount" (none for a structured report), 6
    // the latest attempt's time, 7 its attempt count, 8 the modality ("SR"
    // for a study record, else "US"), 9 the devices of all attempts.
    IndexValue GetValue(int row, const IndexValue& column) const override;

protected:
    void SelectItems(const CEntity& root, std::vector<CEntity>& items) const override;

    // The object's side record read last.
    mutable CEntity m_object;
};
