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
