#pragma once

#include "platform/gui/CWnd.h"

// A drop-down list box. As with the platform's combo boxes, the height it
// is given is that of the selection field and its dropped list together;
// the window itself is the selection field.
class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int AddString(const wchar_t* text);
    int GetCount() const;
    // -1: the selection field; any other index: a list item.
    int GetItemHeight(int index) const;
    // Screen coordinates of the field with its dropped list.
    void GetDroppedControlRect(RECT* rect) const;
    // Places the field at (x, y) and sizes the dropped list to the rest of
    // the height, in the parent's client coordinates.
    void MoveDropped(int x, int y, int width, int height);

private:
    int m_droppedHeight = 0;
};
