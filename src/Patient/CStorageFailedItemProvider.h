#pragma once

#include "Patient/CStorageQueueProvider.h"

// The storage jobs that failed for good, "dcm_storage_failed.xml", in the
// storage queue's layout and columns. Building it prunes the storage queue
// file first. Its rows cannot be deleted here.
class CStorageFailedItemProvider : public CStorageQueueProvider {
public:
    CStorageFailedItemProvider();

    int CanDelete() const override { return 0; }
    int Delete(const std::vector<int>&) override { return 0; }
};
