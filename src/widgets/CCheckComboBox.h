#pragma once

#include "platform/CString.h"
#include "platform/gui/CComboBox.h"

#include <memory>
#include <vector>

// A drop-down list whose items carry check boxes; the closed box shows the
// texts of the checked items joined by the user's list separator. Each
// toggle tells the parent with a WM_COMMAND (the control id, code 0). In the
// open list a click on an item's check box toggles it and keeps the list
// open; a click on its text selects and closes.
class CCheckComboBox : public CComboBox {
public:
    CCheckComboBox();
    ~CCheckComboBox() override;

    // The style gets CBS_DROPDOWNLIST and CBS_OWNERDRAWVARIABLE.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // 1 for a checked item; std::invalid_argument for an index outside the
    // items.
    int GetCheck(int index) const;
    // The previous state; only a change repaints.
    int SetCheck(int index, int check);
    void CheckAll(int check);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void RecalcText();

private:
    class ListTakeover;
    friend class ListTakeover;

    void checkIndex(int index) const;
    // Toggles the item and tells the parent.
    void toggle(int index);
    // The width of the check-box strip in the context's font.
    static int checkStripWidth(CDC& dc);
    LRESULT onGetText(WPARAM wParam, LPARAM lParam);
    void takeOverList(HWND list);

    std::vector<unsigned char> m_checks;
    CString m_text;
    HWND m_listBox = nullptr;
    bool m_textValid = false;
    bool m_itemHeightSet = false;
    std::unique_ptr<ListTakeover> m_takeover;
};
