/*
 * Sends a message to a window and waits for its result.
 */
#include "widgets/TouchScreenNotice.h"

#include "platform/Window.h"

void notifyTouchWindow(HWND touch, UINT message, WPARAM dialog, int* answer)
{
    // Without a window answer is left unwritten, so a caller should preset it.
    if (!touch || !platform::isWindow(touch))
        return;
    LRESULT result = 0;
    platform::sendMessage(touch, message, dialog, 0, &result);
    if (answer)
        *answer = static_cast<int>(result);
}
