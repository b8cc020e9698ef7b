#pragma once

#include "platform/gui/ThemeApi.h"

class CXThemeHelper;
class CWnd;

// The theme of class "BUTTON" that all check boxes and radio buttons share:
// opened by the first that draws, closed whenever one of them goes, to be
// opened again by the next drawing.
namespace xbox_theme {

// The open handle, opened now for owner through helper when there is none.
HTHEME handleFor(CXThemeHelper& helper, CWnd* owner);
void close(CXThemeHelper& helper);

} // namespace xbox_theme
