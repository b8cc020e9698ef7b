#pragma once

#include "dicom/WLSearchFields.h"
#include "platform/DateTime.h"

#include <string>

// The process-wide keys of the DICOM worklist search and what the last
// search (or the patient entry dialog) left for the next one to show.

// The keys; before the first search the modality and the station keys come
// from the Settings\DICOM\Worklist values.
WLSearchFields& GetWorklistSearchFields();
// Remembers the patient ID (0), last name (1), first name (2), exam type (3)
// or accession number (4); other indexes change nothing.
void SetWorklistSearchField(int index, const std::wstring& text);

// What a search remembers.
struct WorklistRemembered {
    COleDateTime startDate{0, 0, 0, 0, 0, 0};
    COleDateTime endDate{0, 0, 0, 0, 0, 0};
    std::wstring patientId;
    std::wstring lastName;
    std::wstring firstName;
    std::wstring examType;
    std::wstring accessionNumber;
};
WorklistRemembered& GetWorklistRemembered();
// Set by the first search: the keys are the search's from then on.
void SetWorklistSearchLoaded();
// Forgets the keys and what was remembered, as when the library loads.
void ClearWorklistSearchKeys();

inline constexpr const wchar_t* kWorklistSettingsSection = L"Settings\\DICOM\\Worklist";
