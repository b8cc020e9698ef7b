#pragma once

#include "commonui/CToolTipProvider.h"
#include "foundation/CriticalSection.h"
#include "platform/CString.h"
#include "platform/gui/CWnd.h"

#include <memory>

// The message-only window on the GUI thread that shows the balloon
// messages of every thread through its tooltip provider.
class CMainThreadWnd : public CWnd {
public:
    static constexpr UINT WM_BALLOON = WM_APP + 1000;

    CMainThreadWnd();
    ~CMainThreadWnd() override;

    // The process-wide window, made and destroyed on the GUI thread.
    static bool Create();
    static void Destroy();
    static CMainThreadWnd* Instance();

    // Any thread: to the process-wide window, nothing while there is none.
    static void PostToInstance(const CString& text, const CString& title, int x, int y, int icon,
                               unsigned duration);
    // Any thread; nothing happens once the window is being destroyed.
    void PostBalloon(const CString& text, const CString& title, int x, int y, int icon, unsigned duration);

    const CToolTipProvider& ToolTip() const { return *m_toolTip; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnDiscardedMessage(const MSG& msg) override;

private:
    CriticalSection m_lock;
    // The handle as other threads may use it; null before creation and
    // once destruction has begun.
    HWND m_safeHwnd = nullptr;
    std::unique_ptr<CToolTipProvider> m_toolTip;
};
