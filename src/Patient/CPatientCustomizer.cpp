#include "Patient/CPatientCustomizer.h"

#include "Patient/ListColumnLayout.h"
#include "Patient/Patient.h"
#include "sysutil/sysutil.h"

#include <vector>

namespace {

// A column and the switch that shows it (null: always shown).
struct PatientColumn {
    const char* captionKey;
    int width;
    int dataColumn;
    const wchar_t* fieldSwitch;
    int switchDefault;
};

// Data column 7 is the date of the last study.
constexpr int kLastExamColumn = 7;

constexpr PatientColumn kClinicalColumns[] = {
    {"patient.patientlist.column.id", 120, 0, nullptr, 1},
    {"patient.patientlist.column.lastname", 100, 1, L"Enable_Last Name", 1},
    {"patient.patientlist.column.firstname", 100, 2, L"Enable_First Name", 1},
    {"patient.patientlist.column.middlename", 100, 3, L"Enable_Middle Name", 1},
    {"patient.patientlist.column.birthdate", 80, 4, L"Enable_DOB", 1},
    {"patient.patientlist.column.sex", 50, 5, L"Enable_Sex", 1},
    {"patient.patientlist.column.insurance", 100, 6, L"Enable_Insurance #", 0},
    {"patient.patientlist.column.lastexam", 100, kLastExamColumn, nullptr, 1},
    {"patient.patientlist.column.images", 50, 8, nullptr, 1},
};

constexpr PatientColumn kPreclinicalColumns[] = {
    {"patient.patientlist.preclinical.column.id", 120, 0, nullptr, 1},
    {"patient.patientlist.preclinical.column.strain", 100, 1, L"Enable_Last Name", 1},
    {"patient.patientlist.preclinical.column.sex", 50, 5, L"Enable_Sex", 1},
    {"patient.patientlist.preclinical.column.lastexam", 100, kLastExamColumn, nullptr, 1},
    {"patient.patientlist.preclinical.column.images", 50, 8, nullptr, 1},
};

constexpr ListSortValues kSearchSortValues{L"SearchColumns", L"SearchColumn", L"SearchDirection"};

int customizerSetting(const wchar_t* name, int fallback)
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, name, fallback);
}

// The columns switched on, each at the next displayed index; lastExam
// becomes the index of the last-exam column.
template <std::size_t N>
std::vector<ListColumnSpec> shownColumns(const PatientColumn (&columns)[N], int& lastExam)
{
    std::vector<ListColumnSpec> shown;
    for (const PatientColumn& column : columns) {
        if (column.fieldSwitch && !customizerSetting(column.fieldSwitch, column.switchDefault))
            continue;
        const int index = static_cast<int>(shown.size());
        if (column.dataColumn == kLastExamColumn)
            lastExam = index;
        shown.push_back({column.captionKey, column.width, column.dataColumn, index});
    }
    return shown;
}

} // namespace

void CPatientCustomizer::Attach(CDynamicListCtrl* list)
{
    if (!list)
        return;
    BeginSortableColumns(*list);
    int lastExam = 0;
    const std::vector<ListColumnSpec> columns = customizerSetting(L"PreclinicalLayout", 0)
                                                    ? shownColumns(kPreclinicalColumns, lastExam)
                                                    : shownColumns(kClinicalColumns, lastExam);
    InsertListColumns(*list, columns.data(), columns.size());
    // Newest first on the last exam.
    RestoreSortableColumns(*list, kSearchSortValues, lastExam, 0);
}

void CPatientCustomizer::Detach(CDynamicListCtrl* list)
{
    if (list)
        SaveSortableColumns(*list, kSearchSortValues);
}
