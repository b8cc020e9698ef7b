#pragma once

#include "Eventually.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace raxa_test {

// What the SDK's callback was given, from whichever thread called it; a
// test waits for a count of calls on the event, not by sleeping.
class FrameRecorder {
public:
    struct Call {
        const char* data;
        int frameId;
    };

    static void record(void* user, const char* data, int frameId)
    {
        auto* self = static_cast<FrameRecorder*>(user);
        {
            const std::lock_guard lock(self->m_mutex);
            self->m_calls.push_back({data, frameId});
        }
        self->m_changed.notify_all();
    }

    // True once count calls came, false after ten seconds without them.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kvztest::kPatience, [&] { return m_calls.size() >= count; });
    }
    std::vector<Call> calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const Call& call : calls())
            out.push_back(call.frameId);
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

} // namespace raxa_test
