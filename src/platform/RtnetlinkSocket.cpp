#include "platform/RtnetlinkSocket.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

RtnetlinkSocket::LinkMessage parseLink(const nlmsghdr* header)
{
    RtnetlinkSocket::LinkMessage message;
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(header));
    message.index = info->ifi_index;
    message.deleted = header->nlmsg_type == RTM_DELLINK;
    message.loopback = (info->ifi_flags & IFF_LOOPBACK) != 0;
    message.carrier = (info->ifi_flags & IFF_LOWER_UP) != 0;
    int length = static_cast<int>(IFLA_PAYLOAD(header));
    for (const rtattr* attribute = IFLA_RTA(info); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
        const std::size_t size = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == IFLA_IFNAME)
            message.name.assign(data, strnlen(data, size));
        else if (attribute->rta_type == IFLA_WIRELESS)
            message.wireless = true;
    }
    if (!message.wireless && !message.name.empty()) {
        std::error_code error;
        message.wireless = std::filesystem::exists("/sys/class/net/" + message.name + "/wireless", error);
    }
    return message;
}

} // namespace

RtnetlinkSocket::RtnetlinkSocket(bool subscribe)
{
    m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_fd < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = subscribe ? RTMGRP_LINK : 0;
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RtnetlinkSocket::~RtnetlinkSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RtnetlinkSocket::requestLinkDump()
{
    if (m_fd < 0)
        return false;
    struct {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++m_sequence;
    request.info.ifi_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(m_fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                    sizeof kernel)
           == static_cast<ssize_t>(request.header.nlmsg_len);
}

bool RtnetlinkSocket::readLinks(const LinkHandler& handler)
{
    for (;;) {
        const int result = receive(handler, 0);
        if (result <= 0)
            return result == 0;
    }
}

bool RtnetlinkSocket::readOnce(const LinkHandler& handler, bool dontWait)
{
    return receive(handler, dontWait ? MSG_DONTWAIT : 0) >= 0;
}

int RtnetlinkSocket::receive(const LinkHandler& handler, int flags)
{
    if (m_fd < 0)
        return -1;
    std::vector<char> buffer(32768);
    const ssize_t received = ::recv(m_fd, buffer.data(), buffer.size(), flags);
    if (received < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 1 : -1;
    int length = static_cast<int>(received);
    // NLMSG_OK compares the header's unsigned length with the signed
    // remainder only once it has found the remainder positive, which Clang
    // does not see. The remainder stays signed: NLMSG_NEXT takes the aligned
    // length from it, which may pass below zero on a last short message.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
         header = NLMSG_NEXT(header, length)) {
        if (header->nlmsg_type == NLMSG_DONE)
            return 0;
        if (header->nlmsg_type == NLMSG_ERROR)
            return -1;
        if (header->nlmsg_type != RTM_NEWLINK && header->nlmsg_type != RTM_DELLINK)
            continue;
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            continue;
        handler(parseLink(header));
    }
#pragma GCC diagnostic pop
    return 1;
}

} // namespace platform
