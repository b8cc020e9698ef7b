#pragma once

#include "platform/Message.h"
#include "platform/ResourceModules.h"
#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

// The console library's key clicks, WAVE resources of its module.
inline constexpr UINT kConsoleReleaseClick = 6012; // a touch button released, an LCD key
inline constexpr UINT kConsolePressClick = 6015;   // a touch button pressed
inline constexpr UINT kConsolePagePressClick = 6020;
inline constexpr UINT kConsolePageReleaseClick = 6019;

// The handle of the console library's resource module, its clicks in it.
HINSTANCE GetConsoleModule();
// Plays the module's WAVE resource; flags 0 mean SND_RESOURCE | SND_NOWAIT |
// SND_NOSTOP | SND_ASYNC (a playing click is not cut, nothing waits).
BOOL PlayConsoleResourceSound(HINSTANCE module, UINT resourceId, DWORD flags);
// False while the profile value Settings\SilentTouch is non-zero; read at
// every call, so a change takes effect at once.
bool IsTouchSoundOn();
// The console's click, when touch sounds are on.
void PlayTouchSound(UINT resourceId, DWORD flags);
