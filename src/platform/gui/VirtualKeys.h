#pragma once

#include "platform/Message.h"

namespace platform::gui {

// The virtual key of a Qt key; 0 for keys the system has no code for.
WPARAM virtualKeyOf(int qtKey);

} // namespace platform::gui
