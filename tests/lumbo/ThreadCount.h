#pragma once

#include "Eventually.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

namespace lumbo_test {

// The threads of this process.
inline std::size_t threadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The threads of this process before a test starts the SDK. The thread
// checker's run-time starts a thread of its own with the process's first:
// one started and joined here counts it.
inline std::size_t threadCountBefore()
{
    std::thread([] {}).join();
    return threadCount();
}

// The thread count once it came down to at most `expected`, or after a
// test's patience. A joined thread can stay listed for a moment: the join returns
// when the thread's exit clears its id, before the kernel drops the task.
inline std::size_t threadCountSettled(std::size_t expected)
{
    const auto end = std::chrono::steady_clock::now() + kvztest::kPatience;
    std::size_t count = threadCount();
    while (count > expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = threadCount();
    }
    return count;
}

} // namespace lumbo_test
