#pragma once

#include "platform/CPoint.h"
#include "platform/Message.h"

// The mouse buttons of the consoles whose touch screen is pointed at with
// the main screen's mouse: in the measurements user mode a left press sets
// the caliper and moves to the next one; a right press updates the buttons.
// Both carry the point, y in the high 16 bits and x in the low 16 bits.
void SendConsoleMouseActions(UINT message, const CPoint& point, int userMode);
