/*
 * Finds the button of a page that a knob turn or a screen point falls on, scanning in page order
 * and stopping at the first match.
 */
#include "console/TouchPageKnob.h"

#include "console/ConsoleDestroy.h"
#include "console/TouchButton.h"
#include "platform/CRect.h"

namespace touchknob {

CTouchButton* TurnedButton(const Buttons& buttons, int knob)
{
    for (const auto& button : buttons)
        if (button && button->IsWindowVisible() && button->GetCheck() && button->GetRadioGroup() == knob &&
            button->IsWindowEnabled())
            return button.get();
    return nullptr;
}

CTouchButton* ButtonAt(const Buttons& buttons, POINT screenPoint)
{
    for (const auto& button : buttons) {
        // GetWindowRect needs a window, so a button that has none yet is passed over.
        if (!button || !button->GetSafeHwnd())
            continue;
        CRect place;
        button->GetWindowRect(&place);
        if (place.PtInRect(screenPoint))
            return button.get();
    }
    return nullptr;
}

} // namespace touchknob
