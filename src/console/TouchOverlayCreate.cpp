#include "console/TouchOverlay.h"

#include "actions/ActionState.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleLog.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/DisplayDevices.h"
#include "platform/gui/WindowClass.h"
#include "sysutil/sysutil.h"

#include <cmath>

namespace {

constexpr const wchar_t* kOverlayClassName = L"KvzTouchOverlay";
constexpr const wchar_t* kSettings = L"Settings";

// The area of the main window that mouse and trackball input is kept to:
// with the touch screen on the main screen, the main screen's size centred
// in the main window.
CRect mouseCaptureArea(EResolution resolution)
{
    CRect area;
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return area;
    main->GetClientRect(&area);
    if (resolution == eResolution1024x768) {
        const CSize screen = utilsOrvena::GetMainScreenSize();
        const int left = area.left + (area.Width() - screen.cx) / 2;
        const int top = area.top + (area.Height() - screen.cy) / 2;
        area = CRect(left, top, left + screen.cx, top + screen.cy);
    }
    POINT topLeft{area.left, area.top};
    POINT bottomRight{area.right, area.bottom};
    main->ClientToScreen(&topLeft);
    main->ClientToScreen(&bottomRight);
    return CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

} // namespace

void CTouchOverlay::startTiming()
{
    m_timer.clear();
    m_timer.start();
}

void CTouchOverlay::endTiming(const wchar_t* name)
{
    m_timer.end();
    CONSOLE_LOG(LOG_TRACE)(L"***%s time elapse %dmsec", name ? name : L"",
                           static_cast<int>(std::trunc(m_timer.getLastTime())));
}

int CTouchOverlay::CreateOverlay(EResolution resolution, InputType input)
{
    startTiming();
    m_resolution = resolution;
    const CSize size = CConsole::GetScreenSize(resolution);
    const std::wstring wanted = sysutil::GetProfileStringW(kSettings, L"TouchScreenDisplayName", L"");
    ActionState::Signal(ActionStateInfo(L"Edit Mode", ActionStateType(2)),
                        sysutil::GetProfileIntW(kSettings, L"EditLayouts", 1));
    MouseCapture::Initialize(mouseCaptureArea(resolution), input);

    const bool onMainScreen = resolution == eResolution1024x768;
    const platform::gui::DisplayDevice* found = nullptr;
    const std::vector<platform::gui::DisplayDevice> devices = platform::gui::displayDevices();
    for (const platform::gui::DisplayDevice& device : devices) {
        // On the main screen only the primary desktop will do; otherwise the
        // touch screen is a secondary one.
        if (device.primary != onMainScreen || device.mirroring)
            continue;
        const bool taken = (onMainScreen && device.width >= size.cx && device.height >= size.cy) ||
                           (wanted.empty() && device.width == size.cx && device.height == size.cy) ||
                           (!wanted.empty() && device.name == wanted);
        if (taken) {
            found = &device;
            break;
        }
        CONSOLE_LOG(LOG_INFO)(L"Skipping %dx%d (%s) desktop at %d,%d, must be %dx%d (or %s).", device.width,
                              device.height, device.name.c_str(), device.x, device.y, static_cast<int>(size.cx),
                              static_cast<int>(size.cy), wanted.c_str());
    }
    if (!found) {
        CONSOLE_LOG(LOG_WARN)(L"Unable to find %dx%d desktop (or %s).", static_cast<int>(size.cx),
                              static_cast<int>(size.cy), wanted.c_str());
        endTiming(L"CTouchOverlay::CreateOverlay2");
        return 0;
    }
    CONSOLE_LOG(LOG_INFO)(L"Found a %dx%d desktop at %d,%d.", static_cast<int>(size.cx), static_cast<int>(size.cy),
                          found->x, found->y);
    // The halvings round toward minus infinity, as shifts do.
    const int x = sysutil::GetProfileIntW(kSettings, L"TouchScreenXPos", found->x + ((found->width - size.cx) >> 1));
    const int y =
        sysutil::GetProfileIntW(kSettings, L"TouchScreenYPos", found->y + ((found->height - size.cy) >> 1));
    const int width = sysutil::GetProfileIntW(kSettings, L"TouchScreenWidth", size.cx);
    const int height = sysutil::GetProfileIntW(kSettings, L"TouchScreenHeight", size.cy);
    m_displayName = CString(found->name);

    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpszClassName = kOverlayClassName;
    if (!GetClassInfoW(nullptr, kOverlayClassName, &windowClass))
        RegisterClassW(windowClass);
    const DWORD exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (onMainScreen ? WS_EX_LAYERED : 0);
    const BOOL created =
        GetSafeHwnd() || CreateEx(exStyle, kOverlayClassName, L"", WS_POPUP, CRect(x, y, x + width, y + height),
                                  nullptr, 0);
    if (created) {
        // On the main screen it waits for the operator's login.
        if (!onMainScreen)
            ShowWindow(SW_SHOWNA);
        m_touchOrigin = CPoint(x, y);
        CONSOLE_LOG(LOG_INFO)(L"Created touch screen on the desktop at %dx%d.", x, y);
    } else {
        CONSOLE_LOG(LOG_ERROR)(L"Failed to create the touch screen window on the desktop at %d,%d.", x, y);
    }
    endTiming(L"CTouchOverlay::CreateOverlay1");
    return created ? 1 : 0;
}
