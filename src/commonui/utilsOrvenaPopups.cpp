#include "commonui/utilsOrvena.h"

#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/InputMessages.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <list>
#include <mutex>
#include <thread>

namespace {

constexpr int kRounds = 5;
constexpr int kAttempts = 9;
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr auto kRoundWait = std::chrono::milliseconds(5000);

HWND ownerOrMain(HWND owner)
{
    if (owner)
        return owner;
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

HWND currentPopup(HWND owner)
{
    const auto popup = platform::gui::enabledPopup(owner);
    return popup && popup->window != owner ? popup->window : nullptr;
}

// The popup workers; each ends once no popup is left, and whatever still
// runs when the library unloads is waited for.
class PopupWorkers {
public:
    ~PopupWorkers()
    {
        std::lock_guard lock(m_mutex);
        for (Worker& worker : m_workers)
            worker.thread.join();
    }
    void start(HWND owner)
    {
        std::lock_guard lock(m_mutex);
        m_workers.remove_if([](Worker& worker) {
            if (!*worker.done)
                return false;
            worker.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_workers.push_back({std::thread([owner, done] {
                                 for (int attempt = 0; attempt < kAttempts; ++attempt) {
                                     const HWND popup = utilsOrvena::FindPopupWindow(owner);
                                     if (!popup)
                                         break;
                                     utilsOrvena::ClosePopup(popup, owner);
                                 }
                                 *done = true;
                             }),
                             done});
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_mutex;
    std::list<Worker> m_workers;
};

PopupWorkers& workers()
{
    static PopupWorkers all;
    return all;
}

} // namespace

HWND utilsOrvena::FindPopupWindow(HWND owner)
{
    owner = ownerOrMain(owner);
    const auto popup = platform::gui::enabledPopup(owner);
    if (!popup || popup->window == owner)
        return nullptr;
    if (popup->className == L"BalloonHelpClassDS" || popup->toolWindow)
        return nullptr;
    return popup->window;
}

void utilsOrvena::ClosePopup(HWND popup, HWND owner)
{
    owner = ownerOrMain(owner);
    for (int round = 1; round <= kRounds && popup && currentPopup(owner) == popup; ++round) {
        // Widgets belong to their own thread, which shows the popup before
        // it takes the keys.
        CWnd::ShowWindowAsync(popup, SW_SHOW);
        platform::postMessage(popup, WM_SETFOCUS, 0, 0);
        platform::postMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        platform::postMessage(popup, WM_KEYUP, VK_ESCAPE, 0);
        platform::postMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
        platform::postMessage(popup, WM_KEYUP, VK_RETURN, 0);
        const auto until = std::chrono::steady_clock::now() + kRoundWait;
        while (platform::isWindow(popup) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(kPoll);
        if (platform::isWindow(popup))
            return;
    }
}

bool utilsOrvena::ClosePopups(HWND owner)
{
    owner = ownerOrMain(owner);
    if (!FindPopupWindow(owner))
        return false;
    workers().start(owner);
    return true;
}
