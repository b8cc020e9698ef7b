#pragma once

#include "platform/gui/CDockBar.h"
#include "platform/gui/CFrameWnd.h"

// The small top-level frame that holds a floating control bar in its own
// floating dock bar (id AFX_IDW_DOCKBAR_FLOAT), sized to what the bar asks.
class CMiniDockFrameWnd : public CFrameWnd {
public:
    CMiniDockFrameWnd();
    ~CMiniDockFrameWnd() override;

    // A tool window belonging to the frame parent; barStyle's alignment
    // (CBRS_ALIGN_ bits) orients the dock bar inside.
    virtual BOOL Create(CWnd* parent, DWORD barStyle);
    CDockBar& GetFloatingDockBar() { return m_wndDockBar; }
    // The frame whose bars this one floats.
    CFrameWnd* GetDockSite() const { return m_dockSite; }
    void RecalcLayout(BOOL notify = true) override;

protected:
    CDockBar m_wndDockBar{true};
    CFrameWnd* m_dockSite = nullptr;
    // The first bar of the floating dock bar, or null.
    CControlBar* floatingBar() const;
};
