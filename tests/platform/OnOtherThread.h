#pragma once

#include <thread>

// Runs f on a new thread, waits for it and returns its result.
template <typename F>
auto onOtherThread(F f)
{
    decltype(f()) result{};
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}
