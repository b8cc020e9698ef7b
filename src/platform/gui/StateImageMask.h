#pragma once

#include "platform/Message.h"

// A state image index (a check box: 1 clear, 2 checked) in the state bits of
// a list or tree item.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index) { return index << 12; }
