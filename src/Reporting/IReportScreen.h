#pragma once

#include "foundation/CEntity.h"

// What a report asks of the screen that shows it.
class IReportScreen {
public:
    virtual ~IReportScreen() = default;
    // The patient record of the exam the report belongs to.
    virtual CEntity GetPatientEntity() const = 0;
};
