#pragma once

#include "platform/OaLinkRecords.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Hands opto-acoustic frames from the controller's thread to the display's
// processing thread.
class OAQueue {
public:
    OAQueue() = default;
    ~OAQueue();
    OAQueue(const OAQueue&) = delete;
    OAQueue& operator=(const OAQueue&) = delete;

    // The queue owns the frame from now on; null is ignored.
    void push(OAData* frame);
    void push(std::unique_ptr<OAData> frame);
    // Every queued frame, in push order.
    std::vector<std::unique_ptr<OAData>> pull();
    // Returns once a combined-colour frame with this id is queued or pushed,
    // or after about a second. A frame pushed during the wait counts even
    // when another thread pulls it before this one looks.
    void waitForOAFrame(int64_t id);

private:
    struct Waiter {
        int64_t id;
        bool seen = false;
    };

    static bool matches(const OAData& frame, int64_t id);

    std::mutex m_lock;
    std::condition_variable m_pushed;
    std::vector<std::unique_ptr<OAData>> m_frames;
    std::vector<Waiter*> m_waiters;
};
