#pragma once

#include "platform/DateTime.h"

#include <string>

// One scheduled procedure step as a worklist peer answered it.
struct WorklistEntry {
    std::wstring patientId;
    std::wstring lastName;
    std::wstring firstName;
    std::wstring middleName;
    COleDateTime birthDate{0, 0, 0, 0, 0, 0};
    std::wstring accessionNumber;
    std::wstring studyInstanceUid;
    COleDateTime scheduledStart{0, 0, 0, 0, 0, 0};
    std::wstring modality;
    std::wstring procedureId;
    std::wstring procedureDescription;
};
