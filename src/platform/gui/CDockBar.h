#pragma once

#include "platform/gui/CControlBar.h"

#include <vector>

// One side of a frame (or the inside of a floating frame): the control
// bars docked there, in rows. The list holds the bars in order, each row
// ended by a null entry, and starts with one.
class CDockBar : public CControlBar {
public:
    explicit CDockBar(bool floating = false) : m_bFloating(floating) {}
    ~CDockBar() override;

    // A child of the frame with a CBRS_ALIGN_ style and a dock bar id.
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    bool IsDockBar() const override { return true; }
    bool IsFloatingDock() const { return m_bFloating; }
    bool IsHorizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }

    std::vector<CControlBar*>& GetBarList() { return m_arrBars; }
    const std::vector<CControlBar*>& GetBarList() const { return m_arrBars; }
    int FindBar(const CControlBar* bar) const;
    // Makes the bar a child of this dock bar: in the row that the rectangle
    // (screen coordinates; the bar keeps its own size) lies over, before the first bar that starts
    // after it, or in a new last row without a rectangle or beside every row.
    void DockControlBar(CControlBar* bar, const RECT* rect = nullptr);
    // Takes the bar out of the list, with its row when it was alone there.
    bool RemoveControlBar(CControlBar* bar);
    int GetDockedVisibleCount() const;

    // The area the frame offers this dock bar in its client coordinates.
    void SetLayoutRect(const CRect& rect) { m_rectLayout = rect; }
    const CRect& GetLayoutRect() const { return m_rectLayout; }

    // Places the docked bars row by row at the size each asks for and
    // answers the thickness of all rows (with the whole offered length when
    // stretched).
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;

private:
    void dropEmptyRows();

    bool m_bFloating;
    std::vector<CControlBar*> m_arrBars{nullptr};
    CRect m_rectLayout;
};
