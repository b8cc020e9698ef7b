#include "commonui/CMainThreadWnd.h"

#include "commonui/BalloonRequest.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/Window.h"

#include <mutex>
#include <utility>

namespace {

// Guards the pointer against a post racing the window's destruction.
std::mutex g_windowMutex;
CMainThreadWnd* g_window = nullptr;

std::unique_ptr<BalloonRequest> takeRequest(WPARAM wParam)
{
    return std::unique_ptr<BalloonRequest>(reinterpret_cast<BalloonRequest*>(wParam));
}

} // namespace

CMainThreadWnd::CMainThreadWnd() : m_toolTip(std::make_unique<CToolTipProvider>()) {}

CMainThreadWnd::~CMainThreadWnd()
{
    // Here, while the discard handler can still free what is pending.
    DestroyWindow();
}

bool CMainThreadWnd::Create()
{
    std::lock_guard guard(g_windowMutex);
    if (g_window)
        return true;
    auto window = std::make_unique<CMainThreadWnd>();
    if (!window->CreateMessageOnly())
        return false;
    {
        CriticalSectionLock lock(window->m_lock);
        window->m_safeHwnd = window->GetSafeHwnd();
    }
    g_window = window.release();
    return true;
}

void CMainThreadWnd::Destroy()
{
    std::lock_guard guard(g_windowMutex);
    delete std::exchange(g_window, nullptr);
}

CMainThreadWnd* CMainThreadWnd::Instance()
{
    std::lock_guard guard(g_windowMutex);
    return g_window;
}

void CMainThreadWnd::PostToInstance(const CString& text, const CString& title, int x, int y, int icon,
                                    unsigned duration)
{
    std::lock_guard guard(g_windowMutex);
    if (g_window)
        g_window->PostBalloon(text, title, x, y, icon, duration);
}

void CMainThreadWnd::PostBalloon(const CString& text, const CString& title, int x, int y, int icon,
                                 unsigned duration)
{
    CriticalSectionLock lock(m_lock);
    if (!m_safeHwnd || !platform::isWindow(m_safeHwnd))
        return;
    auto request = std::make_unique<BalloonRequest>(BalloonRequest{text, title, x, y, icon, duration});
    if (platform::postMessage(m_safeHwnd, WM_BALLOON, reinterpret_cast<WPARAM>(request.get()), 0))
        request.release();
}

LRESULT CMainThreadWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_BALLOON)
        return CWnd::WindowProc(message, wParam, lParam);
    if (const auto request = takeRequest(wParam))
        m_toolTip->SetToolTip(request->text, request->title, POINT{request->x, request->y},
                              static_cast<CToolTipProvider::IconType>(request->icon), request->duration);
    return 0;
}

void CMainThreadWnd::OnDestroy()
{
    CriticalSectionLock lock(m_lock);
    m_safeHwnd = nullptr;
}

void CMainThreadWnd::OnDiscardedMessage(const MSG& msg)
{
    if (msg.message == WM_BALLOON)
        takeRequest(msg.wParam);
}
