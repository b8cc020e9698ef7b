/*
 * Puts a text on a reused balloon window and arranges its hiding through a timer on a second,
 * message-only window. When that timer fires, CTimerWnd hands the tick to its provider, which
 * stops the timer and deactivates the balloon but keeps both windows for the next text. Showing
 * goes through CreateToolTip first, so a balloon still up is cancelled before the new one appears.
 */
#include "commonui/CToolTipProvider.h"

#include "commonui/CTimerWnd.h"
#include "platform/gui/BalloonTipWindow.h"

void CTimerWnd::OnTimer(std::uintptr_t id)
{
    if (id == CToolTipProvider::kHideTimerId && m_provider)
        m_provider->CancelToolTip();
}

CToolTipProvider::CToolTipProvider() = default;

CToolTipProvider::~CToolTipProvider()
{
    DestroyToolTip();
}

void CToolTipProvider::SetToolTip(const wchar_t* text, const wchar_t* title, POINT anchor, IconType icon,
                                  unsigned duration)
{
    if (!CreateToolTip())
        return;
    stopTimer();
    const bool show = text && *text;
    if (show) {
        m_toolTip->setMaxTipWidth(kMaxTipWidth);
        m_toolTip->setText(text);
        m_toolTip->setTitle(icon, title ? title : L"");
        m_toolTip->trackPosition(anchor);
        // If the timer cannot be set, the balloon still appears and stays until the next cancel or
        // new text.
        m_timerRunning = m_timerWnd->SetTimer(kHideTimerId, duration) != 0;
    }
    m_toolTip->trackActivate(show);
}

void CToolTipProvider::SetToolTip(const wchar_t* text, const wchar_t* title, CWnd* window, IconType icon,
                                  unsigned duration)
{
    if (!window)
        return;
    RECT rect{};
    window->GetWindowRect(&rect);
    SetToolTip(text, title, POINT{rect.right, rect.bottom}, icon, duration);
}

void CToolTipProvider::stopTimer()
{
    if (m_timerWnd)
        m_timerWnd->KillTimer(kHideTimerId);
    m_timerRunning = false;
}

void CToolTipProvider::CancelToolTip()
{
    stopTimer();
    if (m_toolTip)
        m_toolTip->trackActivate(false);
}

// Rebuilds both windows together when either is missing or the timer window has lost its handle;
// false means that the message-only window could not be created.
bool CToolTipProvider::CreateToolTip()
{
    CancelToolTip();
    if (!m_toolTip || !m_timerWnd || !m_timerWnd->GetSafeHwnd()) {
        DestroyToolTip();
        m_timerWnd = std::make_unique<CTimerWnd>();
        m_timerWnd->m_provider = this;
        if (!m_timerWnd->CreateMessageOnly())
            m_timerWnd.reset();
        m_toolTip = std::make_unique<BalloonTipWindow>();
    }
    return m_toolTip && m_timerWnd;
}

void CToolTipProvider::DestroyToolTip()
{
    // The timer window goes first, so no tick reaches the provider while the balloon is torn down.
    m_timerWnd.reset();
    m_timerRunning = false;
    if (m_toolTip) {
        m_toolTip->trackActivate(false);
        m_toolTip.reset();
    }
}
