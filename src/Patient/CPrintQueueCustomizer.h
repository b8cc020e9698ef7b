#pragma once

#include "Patient/CQueueListCustomizer.h"

// The columns of the print queue list; layout in "PrintQueueColumns".
class CPrintQueueCustomizer : public CQueueListCustomizer {
public:
    CPrintQueueCustomizer();
};
