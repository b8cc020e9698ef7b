#pragma once

#include "platform/gui/CListBox.h"

// An owner-drawn list box of text items that draws a thin line above every
// n-th item so that long lists read in groups. Create it with
// LBS_OWNERDRAWVARIABLE and without LBS_HASSTRINGS: each item's data is a
// pointer to its zero-terminated text, which must outlive the item. A sorted
// box orders its items by descending text. GUI thread only.
class SeparatedListBox : public CListBox {
public:
    // Items at multiples of count carry a separator; none for 0. Applies to
    // items measured and drawn afterwards.
    void SetSeparatorCount(int count) { m_separatorCount = count; }

protected:
    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    int CompareItem(COMPAREITEMSTRUCT* item) override;

private:
    bool separated(UINT index) const { return m_separatorCount > 0 && index % UINT(m_separatorCount) == 0; }

    int m_separatorCount = 0;
};
