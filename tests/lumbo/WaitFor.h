#pragma once

#include <atomic>
#include <chrono>
#include <thread>

// Waits, up to two minutes, until a counter the imaging threads raise reaches
// target; whether it did.
inline bool waitFor(const std::atomic<int>& count, int target)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (count < target && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return count >= target;
}
