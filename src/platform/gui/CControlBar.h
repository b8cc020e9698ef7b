#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/ControlBarTypes.h"

class CDockBar;
class CFrameWnd;

// A bar that a frame window docks to one of its sides (as a child of that
// side's dock bar) or floats in a small frame of its own. The frame asks
// each bar for its size (CalcFixedLayout, CalcDynamicLayout) and places it;
// the bar hears of the frame's command-update passes (OnUpdateCmdUI).
//
// A docked bar the operator drags by its client area is docked where it is
// let go: on the frame's dock bar under the pointer whose side the bar
// accepts, else floating there.
class CControlBar : public CWnd {
public:
    CControlBar() = default;
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD style) { m_dwStyle = style; }
    // The sides the bar may dock to (CBRS_ALIGN_ bits); 0 keeps it where
    // the program puts it.
    void EnableDocking(DWORD style) { m_dwDockStyle = style & CBRS_ALIGN_ANY; }
    DWORD GetEnabledAlignment() const { return m_dwDockStyle; }

    // Docked in a floating frame's dock bar.
    bool IsFloating() const;
    // Shown, or to be shown at the frame's next layout.
    bool IsVisible() const;
    virtual bool IsDockBar() const { return false; }
    // The frame that lays the bar out and answers its show requests.
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
    CDockBar* GetDockBar() const { return m_pDockBar; }

    // The bar's size: stretched to the whole length 32767 along a side, or
    // its own. The base bar answers its window's size.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    // length -1 with a docking mode: the size for the dock bar's layout.
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    // One command-update pass of the frame.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

    // Shows or hides the bar at the frame's next layout; the bar counts as
    // shown or hidden at once.
    void DelayShow(BOOL show);
    // Applies a pending DelayShow through the batch; true when one was.
    bool ApplyDelayedShow(class DeferredWindowPos& batch);

    // The frame's drag of the bar from a screen point: ends where the left
    // button is let go; a press let go where it began moves nothing.
    void StartDrag(CPoint screen);
    bool IsDragging() const { return m_dragging; }
    // Floats a docked bar at its place; docks a floating one where it was
    // docked last (its first allowed side when never).
    void ToggleDocking();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;

private:
    friend class CDockBar;
    friend class CFrameWnd;
    void endDrag(bool drop);

    enum class PendingShow { None, Show, Hide };
    PendingShow m_pendingShow = PendingShow::None;
    bool m_dragging = false;
    CPoint m_dragStart;
    UINT m_lastDockBarId = 0;
};
