#include "Patient/CWorklistCustomizer.h"

#include "Patient/CDynamicListCtrl.h"
#include "Patient/ListColumnLayout.h"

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

constexpr ListSortValues kWorklistSortValues{L"WorklistColumns", L"WorklistColumn", L"WorklistDirection"};
// The date column, newest first.
constexpr int kWorklistDefaultSortColumn = 5;
constexpr int kWorklistDefaultDirection = 0;

} // namespace

void CWorklistCustomizer::Attach(CDynamicListCtrl* list)
{
    if (!list)
        return;
    BeginSortableColumns(*list);
    InsertListColumns(*list, kWorklistCustomizerColumns.data(), kWorklistCustomizerColumns.size());
    RestoreSortableColumns(*list, kWorklistSortValues, kWorklistDefaultSortColumn, kWorklistDefaultDirection);
}

void CWorklistCustomizer::Detach(CDynamicListCtrl* list)
{
    if (list)
        SaveSortableColumns(*list, kWorklistSortValues);
}
