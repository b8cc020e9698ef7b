/*
 * Keeps one popup per owner window in a map under a mutex, so that registering, clearing and
 * asking can come from different threads; asking also drops an entry whose window is gone.
 */
#include "platform/gui/EnabledPopup.h"

#include "platform/Window.h"

#include <map>
#include <mutex>

namespace platform::gui {

namespace {

std::mutex g_mutex;
std::map<HWND, EnabledPopup> g_popups;

} // namespace

void setEnabledPopup(HWND owner, const EnabledPopup& popup)
{
    std::lock_guard lock(g_mutex);
    g_popups[owner] = popup;
}

void clearEnabledPopup(HWND owner, HWND popup)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_popups.find(owner);
    // Another popup may have replaced this one under the owner, and its entry must stay.
    if (it != g_popups.end() && it->second.window == popup)
        g_popups.erase(it);
}

std::optional<EnabledPopup> enabledPopup(HWND owner)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_popups.find(owner);
    if (it == g_popups.end())
        return std::nullopt;
    if (!isWindow(it->second.window)) {
        g_popups.erase(it);
        return std::nullopt;
    }
    return it->second;
}

} // namespace platform::gui
