#pragma once

#include "Patient/CStorageQueueCustomizer.h"

// The failed storage list shows the storage queue's columns and shares
// their saved layout.
class CStorageFailedItemCustomizer : public CStorageQueueCustomizer {
};
