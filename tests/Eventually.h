#pragma once

#include <chrono>
#include <thread>

namespace kvztest {

// How long a test waits for what a thread, a timer or a peer must do. Only a
// hang takes this long: a test that waits for an event passes as soon as the
// event comes, so a slow or loaded machine does not fail it.
inline constexpr std::chrono::seconds kPatience{60};
inline constexpr int kPatienceMs = 60000;

// Polls condition every poll until it holds or timeout has passed; whether
// it held.
template<class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = kPatience,
                std::chrono::milliseconds poll = std::chrono::milliseconds(1))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(poll);
    }
    return true;
}

} // namespace kvztest
