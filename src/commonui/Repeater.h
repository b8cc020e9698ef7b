#pragma once

#include <functional>
#include <memory>

// Calls a function periodically, or once after a delay, on a worker thread
// of its own. The periodic callback receives the number of whole periods
// since its previous call, so a caller that advances per period stays in
// step with real time when a call comes late.
class Repeater {
public:
    // Throws boost::thread_resource_error when the thread cannot be made.
    Repeater();
    Repeater(Repeater&& other) noexcept;
    Repeater& operator=(Repeater&& other) noexcept;
    Repeater(const Repeater&) = delete;
    Repeater& operator=(const Repeater&) = delete;
    ~Repeater();

    // Every interval milliseconds from now; an interval of 0 or less stops.
    // Replaces a running schedule.
    void start(std::function<void(int)> function, int interval) const;
    // Once, delay milliseconds from now; a delay of 0 or less stops.
    void once(std::function<void()> function, int delay) const;
    void stop() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
