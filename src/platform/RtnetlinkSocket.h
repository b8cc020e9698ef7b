#pragma once

#include <functional>
#include <string>

namespace platform {

// A route netlink socket for link messages: a dump of the links, or the
// link changes the kernel announces.
class RtnetlinkSocket {
public:
    struct LinkMessage {
        int index = 0;
        std::string name;
        bool carrier = false;
        bool loopback = false;
        bool wireless = false;
        // RTM_DELLINK: the link is gone.
        bool deleted = false;
    };
    using LinkHandler = std::function<void(const LinkMessage&)>;

    // subscribe: join the link multicast group.
    explicit RtnetlinkSocket(bool subscribe);
    ~RtnetlinkSocket();
    RtnetlinkSocket(const RtnetlinkSocket&) = delete;
    RtnetlinkSocket& operator=(const RtnetlinkSocket&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool requestLinkDump();
    // Reads the dump's replies up to its end; false on a socket error.
    bool readLinks(const LinkHandler& handler);
    // Reads what one receive gives, without waiting when dontWait holds;
    // false on an error other than nothing to read.
    bool readOnce(const LinkHandler& handler, bool dontWait);

private:
    // 1: more to read, 0: the dump ended, -1: error.
    int receive(const LinkHandler& handler, int flags);

    int m_fd = -1;
    unsigned m_sequence = 0;
};

} // namespace platform
