#include "Patient/Patient.h"

namespace {

// The stored texts as the records have always held them (the first one's
// spelling included), so that older studies read back the same.
struct PatientStartTypeText {
    OBStartDate type;
    const wchar_t* text;
};

constexpr PatientStartTypeText kPatientStartTypeTexts[] = {
    {OocyteRetrieval, L"Ooctye Retrieval"},
    {Day3Transfer, L"Day 3 Transfer"},
    {Day5Transfer, L"Day 5 Transfer"},
};

constexpr const wchar_t* kPatientLmpText = L"LMP";

} // namespace

const wchar_t* Patient::StartTypeString(OBStartDate type)
{
    for (const PatientStartTypeText& entry : kPatientStartTypeTexts) {
        if (entry.type == type)
            return entry.text;
    }
    return kPatientLmpText;
}

OBStartDate Patient::StringToStartType(const std::wstring& text)
{
    for (const PatientStartTypeText& entry : kPatientStartTypeTexts) {
        if (text == entry.text)
            return entry.type;
    }
    return LMP;
}
