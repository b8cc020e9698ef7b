#pragma once

#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"

// A combo box of the report pages: a black frame, the drop-down arrow at
// its right, the rest in the page's colour, and the selection of a drop-down
// list in light text. A drop-down box (with an edit field) may carry a small
// "x" button at the field's right that deletes the selected entry. GUI
// thread.
class CCustomCombo : public CComboBox {
public:
    static constexpr UINT kDeleteButtonId = 1;
    static constexpr int kDeleteButtonSize = 13;
    // How much of the edit field the button takes.
    static constexpr int kDeleteButtonRoom = 15;

    explicit CCustomCombo(COLORREF colour);

    // Set before the window is created.
    void SetDeleteButton(bool wanted) { m_deleteWanted = wanted; }
    bool HasDeleteButtonFlag() const { return m_deleteWanted; }
    // The button's window; no window when there is none.
    CButton& GetDeleteButton() { return m_deleteButton; }
    COLORREF GetColour() const { return m_colour; }

protected:
    bool PaintsItself() const override { return true; }
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    void DeleteSelection();

    CButton m_deleteButton;
    bool m_deleteWanted = false;
    COLORREF m_colour;
};
