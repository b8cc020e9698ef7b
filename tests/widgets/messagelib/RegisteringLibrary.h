#pragma once

#include "platform/Message.h"

// A library of its own that registers a name of its own and then one of the
// widgets library's message names while it loads, as a library that never
// links the widgets would.
UINT RegisteringLibraryOwnMessage();
UINT RegisteringLibraryEscapeMessage();
