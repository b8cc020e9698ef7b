#include "Patient/CWorklistCustomizer.h"

#include "Patient/CDynamicListCtrl.h"
#include "Patient/ListColumnLayout.h"
#include "Patient/Patient.h"
#include "sysutil/sysutil.h"

#include <array>

namespace {

// The worklist table's instance id (data column 6) is not shown; the
// procedure is inserted at 7, which the list makes 6.
constexpr std::array<ListColumnSpec, 7> kWorklistCustomizerColumns = {{
    {"patient.worklist.column.id", 100, 0, 0},
    {"patient.worklist.column.accession", 100, 1, 1},
    {"patient.worklist.column.lastname", 100, 2, 2},
    {"patient.worklist.column.firstname", 100, 3, 3},
    {"patient.worklist.column.examtype", 100, 4, 4},
    {"patient.worklist.column.datetime", 100, 5, 5},
    {"patient.worklist.column.procdesc", 100, 7, 7},
}};

constexpr const wchar_t* kWorklistLayoutValue = L"WorklistColumns";
constexpr const wchar_t* kWorklistSortColumnValue = L"WorklistColumn";
constexpr const wchar_t* kWorklistSortDirectionValue = L"WorklistDirection";
// The date column, newest first.
constexpr int kWorklistDefaultSortColumn = 5;
constexpr int kWorklistDefaultDirection = 0;

} // namespace

void CWorklistCustomizer::Attach(CDynamicListCtrl* list)
{
    if (!list)
        return;
    list->ModifyStyle(0, LVS_NOSORTHEADER);
    if (CHeaderCtrl* header = list->GetHeaderCtrl())
        header->ModifyStyle(0, HDS_BUTTONS);
    list->DeleteAllColumns();
    InsertListColumns(*list, kWorklistCustomizerColumns.data(), kWorklistCustomizerColumns.size());
    RestoreListLayout(*list, kWorklistLayoutValue);
    list->Sort(sysutil::GetProfileIntW(Patient::kSettingsSection, kWorklistSortColumnValue, kWorklistDefaultSortColumn),
               sysutil::GetProfileIntW(Patient::kSettingsSection, kWorklistSortDirectionValue,
                                       kWorklistDefaultDirection),
               false);
}

void CWorklistCustomizer::Detach(CDynamicListCtrl* list)
{
    if (!list)
        return;
    SaveListLayout(*list, kWorklistLayoutValue);
    sysutil::WriteProfileInt(Patient::kSettingsSection, kWorklistSortColumnValue, list->GetSortColumn(false));
    sysutil::WriteProfileInt(Patient::kSettingsSection, kWorklistSortDirectionValue, list->IsSortAscending());
    list->DeleteAllColumns();
}
