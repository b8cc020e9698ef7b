#pragma once

// The tick counter lives with the message layer, which stamps its posts from it.
#include "platform/TickCount.h"
