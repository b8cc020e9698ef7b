#pragma once

#include "platform/WinGeometry.h"

#include <memory>

class BalloonTipWindow;
class CTimerWnd;
class CWnd;

// Shows one balloon tooltip with a title, an icon and a text, its stem at a
// screen point, and hides it again after a time. Its windows belong to the
// thread of the first SetToolTip, and every later call must come there.
class CToolTipProvider {
public:
    enum IconType { eIconNone = 0, eIconInfo = 1, eIconWarning = 2, eIconError = 3 };
    static constexpr unsigned kHideTimerId = 8345;
    // Lines wrap at this width in pixels.
    static constexpr int kMaxTipWidth = 1024;

    CToolTipProvider();
    virtual ~CToolTipProvider();
    CToolTipProvider(const CToolTipProvider&) = delete;
    CToolTipProvider& operator=(const CToolTipProvider&) = delete;

    // An empty text hides the balloon.
    void SetToolTip(const wchar_t* text, const wchar_t* title, POINT anchor, IconType icon, unsigned duration);
    // The anchor is the window's lower right corner; a null window changes nothing.
    void SetToolTip(const wchar_t* text, const wchar_t* title, CWnd* window, IconType icon, unsigned duration);
    void CancelToolTip();

    // The balloon on screen, null before the first SetToolTip.
    const BalloonTipWindow* GetToolTipWindow() const { return m_toolTip.get(); }
    // Whether the hide timer runs.
    bool IsTimerRunning() const { return m_timerRunning; }

private:
    bool CreateToolTip();
    void DestroyToolTip();
    void stopTimer();

    std::unique_ptr<BalloonTipWindow> m_toolTip;
    std::unique_ptr<CTimerWnd> m_timerWnd;
    bool m_timerRunning = false;
};
