#pragma once

#include "Patient/CQueueListCustomizer.h"

// The columns of the storage queue list and of the failed storage list;
// layout in "StorageQueueColumns".
class CStorageQueueCustomizer : public CQueueListCustomizer {
public:
    CStorageQueueCustomizer();
};
