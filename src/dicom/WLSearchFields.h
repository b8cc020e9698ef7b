#pragma once

#include "platform/DateTime.h"

#include <string>

// The keys of a worklist query. An empty text or a date that is not valid
// matches everything.
struct WLSearchFields {
    std::wstring stationAETitle;
    std::wstring stationName;
    COleDateTime startDate{0, 0, 0, 0, 0, 0};
    COleDateTime endDate{0, 0, 0, 0, 0, 0};
    std::wstring modality;
    std::wstring examType;
    std::wstring lastName;
    std::wstring firstName;
    std::wstring patientId;
    std::wstring accessionNumber;
    std::wstring procedureId;
    std::wstring reserved;
};
