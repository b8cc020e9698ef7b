#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::web {
class BrowserApplication;
}

// Opens web addresses in a separate window of the web browser application
// and keeps that window for the next link. Copies share the browser.
class CHyperlink {
public:
    CHyperlink() = default;
    ~CHyperlink();

    // fullWindow: a maximised window with its bars; otherwise a 640 x 480
    // window at (80, 60) without bars and without minimise and maximise
    // boxes. A browser window that the user has closed is replaced by a new
    // one. False when no browser could be had or the address does not parse.
    bool Navigate(const wchar_t* url, bool fullWindow);
    // Closes the browser window and drops it.
    void Release();

    // While set, links go to this function in place of the browser
    // application (tests record them there); an empty function restores
    // the browser. GUI thread.
    using NavigateHook = std::function<bool(const std::wstring& url, bool fullWindow)>;
    static void SetNavigateHook(NavigateHook hook);

private:
    std::shared_ptr<platform::web::BrowserApplication> m_browser;
};
