#pragma once

// Marks a listener as busy for the length of one call, so that a change that
// comes back to it through a ring of variables ends there instead of going
// round for ever.
class ReentryGuard {
public:
    explicit ReentryGuard(bool& busy) : m_busy(busy) { m_busy = true; }
    ~ReentryGuard() { m_busy = false; }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

private:
    bool& m_busy;
};
