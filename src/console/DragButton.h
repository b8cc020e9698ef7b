#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "widgets/INonActivatableWnd.h"

#include <memory>

class ButtonItem;
class CTouchButton;
class DragHighlight;
class IDragParent;
struct ButtonInfo;

// The window that carries a copy of a touched button while the operator
// drags it over a user page: a top-most layered pop-up three times the
// button's size with the copy in its middle, whose black is see-through.
// It follows the pointer from the grab point, reports every move and the
// drop to its page, and shows the drop mark where the page places it.
class DragButton : public INonActivatableWnd<CWnd> {
public:
    explicit DragButton(IDragParent* parent);
    ~DragButton() override;

    // Shows the window over the source button with a copy of it (and of
    // the item's cell, name, icon, grey and check state when given), and
    // captures the mouse. A live window moves there with a new copy and
    // a new mark.
    void StartDrag(CTouchButton* source, ButtonItem* item);
    // The drop mark at the screen rectangle, or hidden for an empty one.
    // The show call's result; false without a mark window.
    BOOL ShowHighlight(const CRect& screen);
    // The copy's description, or null without a copy.
    ButtonInfo* GetDraggedItem();

    CPoint GetGrabPoint() const { return m_grab; }
    CTouchButton* GetDraggedCopy() const { return m_copy.get(); }
    DragHighlight* GetHighlight() const { return m_highlight.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnPaint() override;

private:
    void copySource(CTouchButton& source, ButtonItem* item, const CRect& place);

    CPoint m_grab{0, 0};
    std::unique_ptr<CTouchButton> m_copy;
    IDragParent* m_parent;
    std::unique_ptr<DragHighlight> m_highlight;
};
