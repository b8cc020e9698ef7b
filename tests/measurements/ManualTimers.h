/*
 * Stands in for the timer service under test control: setEvent stores a callback under a new id,
 * fireAll runs the stored callbacks in id order, and killEvent drops one.
 */
#pragma once

#include "platform/MultimediaTimers.h"

#include <gtest/gtest.h>

#include <map>

// Timers fired by the test instead of a clock.
class ManualTimers : public platform::ITimerService {
public:
    unsigned setEvent(unsigned delayMs, unsigned, Callback callback, bool periodic) override
    {
        EXPECT_EQ(delayMs, 1000u);
        EXPECT_TRUE(periodic);
        // Incremented before use, so the first id is 1.
        m_timers[++m_lastId] = std::move(callback);
        return m_lastId;
    }
    bool killEvent(unsigned id) override { return m_timers.erase(id) == 1; }
    void fireAll()
    {
        for (auto& [id, callback] : m_timers)
            callback(id);
    }
    std::size_t running() const { return m_timers.size(); }

private:
    std::map<unsigned, Callback> m_timers;
    unsigned m_lastId = 0;
};
