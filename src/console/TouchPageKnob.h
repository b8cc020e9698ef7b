#pragma once

#include "platform/WinGeometry.h"

#include <memory>
#include <vector>

class CTouchButton;
struct ConsoleDestroy;

// Which button of a page a knob or the mouse wheel acts on.
namespace touchknob {

using Buttons = std::vector<std::unique_ptr<CTouchButton, ConsoleDestroy>>;

// The first button, in the page's order, that is visible, checked, enabled
// and bound to the knob (its radio group); null when none is.
CTouchButton* TurnedButton(const Buttons& buttons, int knob);

// The first button whose window holds the screen point; null when none.
CTouchButton* ButtonAt(const Buttons& buttons, POINT screenPoint);

} // namespace touchknob
