#include "platform/ThreadBookkeeping.h"

#include <atomic>

namespace platform {

namespace {

// Read by a signal's handler on the same thread: the compiler keeps every
// change where the code puts it.
constinit thread_local int depth = 0;

} // namespace

ThreadBookkeeping::ThreadBookkeeping()
{
    ++depth;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

ThreadBookkeeping::~ThreadBookkeeping()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    --depth;
}

bool ThreadBookkeeping::Interrupted()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return depth > 0;
}

} // namespace platform
