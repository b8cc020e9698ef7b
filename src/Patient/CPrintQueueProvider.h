#pragma once

#include "Patient/CDicomQueueProvider.h"

// The rows of the DICOM library's print queue, "dcm_print_queue.xml": one
// per "item" of the root "queue", its print attempts in its child elements.
class CPrintQueueProvider : public CDicomQueueProvider {
public:
    CPrintQueueProvider();

    // Columns: 0 patient id, 1 last name, 2 first name, 3 exam type, 4 exam
    // date, 5 the object's "imagecount", 6 the latest print attempt, 7 the
    // devices of the attempts, each followed by ';'.
    IndexValue GetValue(int row, const IndexValue& column) const override;

protected:
    void SelectItems(const CEntity& root, std::vector<CEntity>& items) const override;
};
