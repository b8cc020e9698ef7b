#pragma once

#include "platform/gui/CWnd.h"

#include <memory>
#include <string>

namespace platform::web {

class BrowserView;

// Window styles and show commands of a browser application window.
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
inline constexpr DWORD WS_THICKFRAME = 0x00040000u;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
inline constexpr int SW_SHOWMAXIMIZED = 3;

// The web browser application: a top-level window of its own around a
// browser view, driven through its automation members. Created hidden;
// closing it (the user's close box or Quit) destroys its window, after which
// get_HWND answers null.
class BrowserApplication : public CWnd {
public:
    // Null when the window cannot be made.
    static std::shared_ptr<BrowserApplication> create();
    ~BrowserApplication() override;

    // The window's handle; null once it is closed.
    HWND get_HWND() const;
    // Bars the window does not draw; the values are kept and reported back.
    void put_MenuBar(bool on) { m_menuBar = on; }
    void put_StatusBar(bool on) { m_statusBar = on; }
    void put_ToolBar(bool on) { m_toolBar = on; }
    bool get_MenuBar() const { return m_menuBar; }
    bool get_StatusBar() const { return m_statusBar; }
    bool get_ToolBar() const { return m_toolBar; }
    // SW_SHOWMAXIMIZED fills the screen's work area.
    BOOL ShowWindow(int command);
    bool Navigate(const std::wstring& url);
    void put_Visible(bool visible);
    void Quit();
    BrowserView* view() const { return m_view.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    BrowserApplication() = default;
    class CloseWatcher;

    std::unique_ptr<BrowserView> m_view;
    bool m_menuBar = true;
    bool m_statusBar = true;
    bool m_toolBar = true;
};

} // namespace platform::web
