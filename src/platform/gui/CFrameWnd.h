#pragma once

#include "platform/gui/CWnd.h"
#include "platform/gui/ControlBarTypes.h"

#include <functional>
#include <memory>
#include <vector>

class CControlBar;
class CDockBar;
class CMiniDockFrameWnd;

// A frame window with docking: up to four dock bars along its sides (top
// and bottom take the whole width, left and right the height between
// them), each holding rows of control bars, and small floating frames for
// the bars floated off them. The client area that the bars leave is the
// view's (GetViewRect).
//
// The frame lays its bars out at RecalcLayout, which DelayRecalcLayout
// asks for once the current message is handled, and runs a command-update
// pass over its bars (OnUpdateCmdUI) every kCmdUiPeriod milliseconds.
class CFrameWnd : public CWnd {
public:
    static constexpr unsigned kCmdUiPeriod = 100;

    CFrameWnd();
    ~CFrameWnd() override;

    // A top-level frame (or a child of parent) at the rectangle.
    BOOL Create(const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent = nullptr);

    // Makes the dock bars of the sides in the CBRS_ALIGN_ bits.
    void EnableDocking(DWORD dockStyle);
    // The class of the dock bars that EnableDocking makes.
    template <class Bar>
    void SetDockBarClass()
    {
        m_dockBarFactory = [] { return std::unique_ptr<CDockBar>(new Bar); };
    }
    // The class of the floating frames.
    template <class Frame>
    void SetFloatingFrameClass()
    {
        m_floatingFrameFactory = [] { return std::unique_ptr<CMiniDockFrameWnd>(new Frame); };
    }

    CDockBar* GetDockBar(UINT id) const;
    // Every control bar of the frame, dock bars first, in the order they
    // came.
    const std::vector<CControlBar*>& GetControlBars() const { return m_listControlBars; }
    CControlBar* GetControlBar(UINT id) const;
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);

    // Docks the bar on the dock bar of that id (0: the first side the bar
    // accepts), in the row under the screen rectangle when given.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, const RECT* rect = nullptr);
    // Docks the bar where a drag let it go (screen point): on the dock bar
    // under the point whose side it accepts, else floating there.
    void DropControlBar(CControlBar* bar, CPoint screen);
    // Floats the bar in a floating frame at the screen point.
    void FloatControlBar(CControlBar* bar, CPoint screen, DWORD style = CBRS_ALIGN_TOP);
    // Shows or hides the bar, now or at the next layout.
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

    virtual void RecalcLayout(BOOL notify = true);
    void DelayRecalcLayout(BOOL notify = true);
    bool IsRecalcPending() const { return m_recalcPending; }
    // The client rectangle left once the dock bars have their places.
    CRect GetViewRect() const { return m_viewRect; }
    // A command-update pass: every bar's OnUpdateCmdUI.
    void UpdateControlBars();

    // The frames floating this frame's bars.
    std::vector<CMiniDockFrameWnd*> GetFloatingFrames() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

    bool m_inRecalcLayout = false;

private:
    CDockBar* dockBarFor(const CControlBar* bar, UINT dockBarId) const;
    CMiniDockFrameWnd* takeFloatingFrame();

    std::vector<std::unique_ptr<CDockBar>> m_dockBars;
    std::vector<CControlBar*> m_listControlBars;
    std::vector<std::unique_ptr<CMiniDockFrameWnd>> m_floatingFrames;
    std::function<std::unique_ptr<CDockBar>()> m_dockBarFactory;
    std::function<std::unique_ptr<CMiniDockFrameWnd>()> m_floatingFrameFactory;
    CRect m_viewRect;
    bool m_recalcPending = false;
};
