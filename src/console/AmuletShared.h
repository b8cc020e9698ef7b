#pragma once

#include "actions/ActionEnums.h"
#include "console/CConsole.h"
#include "console/OrvenaParams.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"

#include <cstdint>

// What the Amulet pages share: their timers, the action type of their zone
// commands, and the host they read and post to.
namespace amulet {

inline constexpr std::uintptr_t kProbeTimer = 1;
inline constexpr std::uintptr_t kBodyRefreshTimer = 2;
inline constexpr int kNoProbe = 31;
inline constexpr ActionType kZoneActions = ActionType(1);
inline constexpr UINT kHostCommand = WM_APP + 2;

inline const _orvenaParams& Host() { return CConsole::GetParams(); }

// Posts an application command to the host's main window.
inline void PostToHost(WPARAM command)
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(kHostCommand, command, 0);
}

} // namespace amulet
