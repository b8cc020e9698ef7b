/*
 * Builds the columns of a list and carries their layout and sort over in the profile.
 * BeginSortableColumns empties the list, InsertListColumns adds a column set, and
 * RestoreSortableColumns then applies the saved widths, order and sort. SaveSortableColumns goes
 * the other way and leaves the list without columns. Restoring has to follow inserting, since the
 * saved state can only be applied to columns that exist.
 */
#include "Patient/ListColumnLayout.h"

#include "Patient/CDynamicListCtrl.h"
#include "Patient/Patient.h"
#include "commonui/LocalizedText.h"
#include "sysutil/sysutil.h"

#include <cstdint>

void InsertListColumns(CDynamicListCtrl& list, const ListColumnSpec* columns, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Has to outlive InsertColumn, because pszText only points into this caption's text.
        const CString caption = GetStr(columns[i].captionKey);
        LVCOLUMNW column;
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        column.cx = columns[i].width;
        column.pszText = caption.str().c_str();
        const int inserted = list.InsertColumn(columns[i].index, &column);
        // A negative index means the insertion failed, so there is no column to map.
        if (inserted >= 0)
            list.SetColumnMap(inserted, columns[i].dataColumn);
    }
}

void RestoreListLayout(CDynamicListCtrl& list, const wchar_t* valueName)
{
    unsigned char* data = nullptr;
    unsigned long length = 0;
    if (!sysutil::GetProfileBinary(Patient::kSettingsSection, valueName, &data, &length))
        return;
    list.SetHeaderState(data, static_cast<int>(length));
    delete[] data;
}

void SaveListLayout(CDynamicListCtrl& list, const wchar_t* valueName)
{
    std::uint8_t* data = nullptr;
    int length = 0;
    list.GetHeaderState(&data, &length);
    if (!data)
        return;
    sysutil::WriteProfileBinary(Patient::kSettingsSection, valueName, data, static_cast<unsigned>(length));
    delete[] data;
}

void BeginSortableColumns(CDynamicListCtrl& list)
{
    list.ModifyStyle(0, LVS_NOSORTHEADER);
    if (CHeaderCtrl* header = list.GetHeaderCtrl())
        header->ModifyStyle(0, HDS_BUTTONS);
    list.DeleteAllColumns();
}

void RestoreSortableColumns(CDynamicListCtrl& list, const ListSortValues& values, int defaultColumn,
                            int defaultDirection)
{
    RestoreListLayout(list, values.layout);
    list.Sort(sysutil::GetProfileIntW(Patient::kSettingsSection, values.column, defaultColumn),
              sysutil::GetProfileIntW(Patient::kSettingsSection, values.direction, defaultDirection), false);
}

void SaveSortableColumns(CDynamicListCtrl& list, const ListSortValues& values)
{
    SaveListLayout(list, values.layout);
    sysutil::WriteProfileInt(Patient::kSettingsSection, values.column, list.GetSortColumn(false));
    sysutil::WriteProfileInt(Patient::kSettingsSection, values.direction, list.IsSortAscending());
    // Comes last, since SaveListLayout needs the columns in place to read their widths and order.
    list.DeleteAllColumns();
}
