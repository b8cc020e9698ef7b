#pragma once

#include <cstddef>

class CDynamicListCtrl;

// One column of a list's column set: its caption's string key, its width
// in pixels, the provider's data column it shows and the index it is
// inserted at (the list view makes an index beyond the last the next free
// one).
struct ListColumnSpec {
    const char* captionKey;
    int width;
    int dataColumn;
    int index;
};

// Inserts the columns left-aligned with their localized captions, each
// mapped to its data column by the index the list actually gave it.
void InsertListColumns(CDynamicListCtrl& list, const ListColumnSpec* columns, std::size_t count);
// The column widths and order saved under Settings\Patient in that value
// (REG_BINARY), when there is one that fits the columns.
void RestoreListLayout(CDynamicListCtrl& list, const wchar_t* valueName);
// Saves the column widths and order in that value, when there are columns.
void SaveListLayout(CDynamicListCtrl& list, const wchar_t* valueName);

// The saved sort of a list whose headings sort: the profile values under
// Settings\Patient that hold its layout, sort column and direction.
struct ListSortValues {
    const wchar_t* layout;
    const wchar_t* column;
    const wchar_t* direction;
};
// Headings that act as buttons, and no columns yet.
void BeginSortableColumns(CDynamicListCtrl& list);
// The layout restored and the saved sort shown (the defaults without one),
// without asking the provider.
void RestoreSortableColumns(CDynamicListCtrl& list, const ListSortValues& values, int defaultColumn,
                            int defaultDirection);
// The layout and the sort saved, and the columns removed.
void SaveSortableColumns(CDynamicListCtrl& list, const ListSortValues& values);
