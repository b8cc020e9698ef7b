#include "widgets/web/CHyperlink.h"

#include "platform/web/BrowserApplication.h"

namespace {

CHyperlink::NavigateHook& hyperlinkHook()
{
    static CHyperlink::NavigateHook hook;
    return hook;
}

} // namespace

void CHyperlink::SetNavigateHook(NavigateHook hook)
{
    hyperlinkHook() = std::move(hook);
}

CHyperlink::~CHyperlink()
{
    Release();
}

bool CHyperlink::Navigate(const wchar_t* url, bool fullWindow)
{
    using namespace platform::web;
    if (!url)
        return false;
    if (const NavigateHook& hook = hyperlinkHook())
        return hook(url, fullWindow);
    if (!m_browser || !m_browser->get_HWND()) {
        m_browser.reset();
        m_browser = BrowserApplication::create();
        if (!m_browser)
            return false;
    }
    if (!m_browser->get_HWND()) {
        m_browser.reset();
        return false;
    }
    if (fullWindow) {
        m_browser->put_MenuBar(true);
        m_browser->put_StatusBar(true);
        m_browser->put_ToolBar(true);
        m_browser->ShowWindow(SW_SHOWMAXIMIZED);
    } else {
        m_browser->put_MenuBar(false);
        m_browser->put_StatusBar(false);
        m_browser->put_ToolBar(false);
        m_browser->ModifyStyle(WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
        m_browser->MoveWindow(80, 60, 640, 480, false);
    }
    m_browser->BringWindowToTop();
    const bool navigated = m_browser->Navigate(url);
    m_browser->put_Visible(true);
    return navigated;
}

void CHyperlink::Release()
{
    if (!m_browser)
        return;
    m_browser->Quit();
    m_browser.reset();
}
