/*
 * Finds the thread's queue and posts to it; without a queue, discard is neither moved from nor
 * called.
 */
#include "platform/ThreadMessage.h"

#include "platform/MessageQueue.h"

#include <utility>

namespace platform {

bool postThreadMessage(std::uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam, DiscardHandler discard)
{
    auto queue = MessageQueue::ofThread(threadId);
    return queue && queue->post(MSG{nullptr, message, wParam, lParam}, std::move(discard));
}

} // namespace platform
