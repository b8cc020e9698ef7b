#include "platform/LinkMonitor.h"

#include "platform/RtnetlinkSocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

namespace platform {

namespace {

// What the monitor knows of each link, to turn link messages into changes.
class LinkTable {
public:
    void seed(const RtnetlinkSocket::LinkMessage& message)
    {
        if (!message.loopback && !message.deleted)
            m_links[message.index] = toLink(message);
    }

    void apply(const RtnetlinkSocket::LinkMessage& message, std::vector<LinkMonitor::Event>& events)
    {
        if (message.loopback)
            return;
        const auto known = m_links.find(message.index);
        if (message.deleted) {
            if (known == m_links.end())
                return;
            events.push_back({LinkMonitor::Change::Removal, known->second});
            m_links.erase(known);
            return;
        }
        NetworkLinks::Link link = toLink(message);
        if (known == m_links.end()) {
            events.push_back({LinkMonitor::Change::Arrival, link});
            if (link.carrier)
                events.push_back({LinkMonitor::Change::MediaConnect, link});
        } else if (known->second.carrier != link.carrier) {
            events.push_back({link.carrier ? LinkMonitor::Change::MediaConnect : LinkMonitor::Change::MediaDisconnect,
                              link});
        }
        m_links[message.index] = link;
    }

private:
    NetworkLinks::Link toLink(const RtnetlinkSocket::LinkMessage& message) const
    {
        const std::vector<std::string> wireless = NetworkLinks::wirelessNames();
        const bool isWireless = message.wireless
                                || std::find(wireless.begin(), wireless.end(), message.name) != wireless.end();
        return {message.index, message.name, message.carrier, isWireless};
    }

    std::map<int, NetworkLinks::Link> m_links;
};

} // namespace

LinkMonitor::LinkMonitor(Handler handler) : m_handler(std::move(handler))
{
    auto socket = std::make_unique<RtnetlinkSocket>(true);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!socket->isOpen() || m_wakeFd < 0)
        return;
    // The socket is made here so that it belongs to this thread's namespace.
    m_thread = std::thread([this, socket = std::move(socket)]() mutable {
        LinkTable table;
        RtnetlinkSocket dump(false);
        if (dump.requestLinkDump())
            dump.readLinks([&](const RtnetlinkSocket::LinkMessage& message) { table.seed(message); });
        for (;;) {
            pollfd fds[2] = {{socket->fd(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if (!fds[0].revents)
                continue;
            std::vector<Event> events;
            const bool ok = socket->readOnce(
                [&](const RtnetlinkSocket::LinkMessage& message) { table.apply(message, events); }, true);
            if (!events.empty())
                m_handler(events);
            if (!ok)
                return;
        }
    });
}

LinkMonitor::~LinkMonitor()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

} // namespace platform
