#pragma once

#include "platform/gui/CWnd.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DrawItem.h"

#include <cstdint>
#include <memory>
#include <string>

class CEdit;
class ComboDropList;
struct MEASUREITEMSTRUCT;

// The parts of a combo box, in its client coordinates: the field where the
// selection or the edit shows, the drop-down button, and their windows.
struct COMBOBOXINFO {
    CRect rcItem;
    CRect rcButton;
    HWND hwndCombo = nullptr;
    // The edit field of a CBS_DROPDOWN box; null for the other kinds.
    HWND hwndItem = nullptr;
    // Null before the list first dropped.
    HWND hwndList = nullptr;
};

// A drop-down list box. As with the platform's combo boxes, the height it
// is given is that of the selection field and its dropped list together;
// the window itself is the selection field. With CBS_DROPDOWN the field is
// an edit field (Qt's editable box); CB_GETEDITSEL answers its selection
// (start in the low word, end in the high word) and CB_SETEDITSEL sets it
// (lParam likewise). CB_GETCOUNT, CB_GETLBTEXTLEN and CB_GETLBTEXT read the
// list of any box.
//
// With CBS_OWNERDRAWFIXED or CBS_OWNERDRAWVARIABLE the box is drawn by this
// layer: it keeps its items (text, data and, for a variable one, the height
// MeasureItem gives each as it is added), draws the selection field and the
// dropped list's items through DrawItem, and answers the CB_ messages. Its
// dropped list is a window of its own, made at the first drop-down and kept
// for the box's life; before it shows, the box is asked WM_CTLCOLORLISTBOX
// with it, so a derived box can take that window over. Notifications
// (CBN_SELCHANGE, CBN_DROPDOWN, CBN_CLOSEUP) are offered to the box itself
// first as OCM_COMMAND.
//
// A box whose class paints itself (PaintsItself) is the layer's own box too,
// whatever its style; its dropped list then shows the item texts as the
// platform's lists do, unless it is owner-drawn. The layer's own box of the
// CBS_DROPDOWN kind has an edit field (control id 1001) over its field,
// which shows the selected item and is laid out again when the box is sized.
class CComboBox : public CWnd {
public:
    CComboBox();
    ~CComboBox() override;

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

    // Owner-drawn boxes; the selection, texts and item numbers of plain
    // ones too.
    int InsertString(int index, const wchar_t* text);
    int DeleteString(int index);
    void ResetContent();
    int GetCurSel() const;
    int SetCurSel(int index);
    // Selects the first item after startAfter (-1: from the first), going
    // round to the start, whose text begins with the text, without regard to
    // case; its index, or CB_ERR with the selection unchanged.
    int SelectString(int startAfter, const wchar_t* text);
    std::wstring GetLBText(int index) const;
    // An item's number (CB_ERR for a bad index).
    LRESULT GetItemData(int index) const;
    int SetItemData(int index, std::uintptr_t data);
    void ShowDropDown(BOOL show = true);
    BOOL GetDroppedState() const;
    // The dropped list's window; null before the first drop-down.
    CWnd* GetDroppedList() const;
    // False without a window.
    BOOL GetComboBoxInfo(COMBOBOXINFO* info) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    virtual void DrawItem(DRAWITEMSTRUCT* item) { (void)item; }
    virtual void MeasureItem(MEASUREITEMSTRUCT* item) { (void)item; }

private:
    friend class ComboDropList;
    struct OwnerDrawn;
    bool ownerDrawn() const;
    // The same operations on the Qt combo box of a plain one.
    int qtComboCurSel() const;
    int qtComboSetCurSel(int index);
    std::wstring qtComboText(int index) const;
    LRESULT qtComboItemData(int index) const;
    int qtComboSetItemData(int index, std::uintptr_t data);
    bool layerDrawnStyle(DWORD style) const;
    static int lineHeight();
    // The frame of the layer's own box around its field.
    static constexpr int kFieldEdge = 3;
    CRect fieldRect() const;
    CRect arrowRect() const;
    void layoutEdit();
    void showSelectionInEdit();
    void drawPlainItem(DRAWITEMSTRUCT* item);
    LRESULT ownerDrawnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT qtBoxMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    void notify(UINT code);
    void openList();
    void closeList(bool commit);
    void drawListItem(DRAWITEMSTRUCT* item);

    int m_droppedHeight = 0;
    std::unique_ptr<OwnerDrawn> m_drawn;
    std::unique_ptr<CEdit> m_edit;
    CRect m_editField;
};
