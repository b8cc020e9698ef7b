#pragma once

#include "platform/Message.h"
#include "platform/Window.h"

#include <cstdint>

namespace platform {

// Queues a message for a thread itself (no window: msg.hwnd is null), taken
// by that thread's getMessage / peekMessage. A thread has a queue from its
// first look at it (MessageQueue::current) until it ends. False, with the
// parameters left to the caller, when the thread has no open queue. A message
// still waiting when the thread ends goes to discard, so that what its
// parameters hand over can be freed.
bool postThreadMessage(std::uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam,
                       DiscardHandler discard = {});

} // namespace platform
