#pragma once

#include "platform/Message.h"

// Tells the console's touch-screen window about a dialog (synchronously);
// nothing when there is no such window. The answer, if asked for, is the
// dialog the touch screen showed before.
void notifyTouchWindow(HWND touch, UINT message, WPARAM dialog, int* answer);
