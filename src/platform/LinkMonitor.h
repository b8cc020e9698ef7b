#pragma once

#include "platform/NetworkLinks.h"

#include <functional>
#include <thread>
#include <vector>

namespace platform {

// Watches the links of the namespace it was made in, on a thread of its
// own, and hands each batch of changes the kernel sends to the handler.
class LinkMonitor {
public:
    enum class Change { MediaConnect, MediaDisconnect, Arrival, Removal };
    struct Event {
        Change change;
        NetworkLinks::Link link;
    };
    using Handler = std::function<void(const std::vector<Event>&)>;

    // The links present now raise no event. false from isRunning when the
    // kernel's link messages cannot be had.
    explicit LinkMonitor(Handler handler);
    ~LinkMonitor();
    LinkMonitor(const LinkMonitor&) = delete;
    LinkMonitor& operator=(const LinkMonitor&) = delete;

    bool isRunning() const { return m_thread.joinable(); }

private:
    Handler m_handler;
    int m_wakeFd = -1;
    std::thread m_thread;
};

} // namespace platform
