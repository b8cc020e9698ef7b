#include "platform/NetworkLinks.h"

#include "platform/RtnetlinkSocket.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

std::mutex& rootLock()
{
    static std::mutex lock;
    return lock;
}

std::filesystem::path& rootPath()
{
    static std::filesystem::path root = "/proc";
    return root;
}

struct WirelessEntry {
    std::string name;
    int level = 0;
};

// Two header lines, then "  wlan0: 0000   70.  -40.  -256 ..." per interface.
std::vector<WirelessEntry> wirelessTable()
{
    std::vector<WirelessEntry> entries;
    std::ifstream file(NetworkLinks::procRoot() / "net" / "wireless");
    std::string line;
    for (int header = 0; header < 2 && std::getline(file, line); ++header) {
    }
    while (std::getline(file, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        WirelessEntry entry;
        std::istringstream name(line.substr(0, colon));
        name >> entry.name;
        std::istringstream fields(line.substr(colon + 1));
        std::string status, quality, level;
        if (entry.name.empty() || !(fields >> status >> quality >> level))
            continue;
        try {
            entry.level = std::stoi(level);
        } catch (const std::exception&) {
            continue;
        }
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

void NetworkLinks::setProcRoot(const std::filesystem::path& root)
{
    std::lock_guard<std::mutex> guard(rootLock());
    rootPath() = root.empty() ? std::filesystem::path("/proc") : root;
}

std::filesystem::path NetworkLinks::procRoot()
{
    std::lock_guard<std::mutex> guard(rootLock());
    return rootPath();
}

std::vector<std::string> NetworkLinks::wirelessNames()
{
    std::vector<std::string> names;
    for (const WirelessEntry& entry : wirelessTable())
        names.push_back(entry.name);
    return names;
}

std::optional<int> NetworkLinks::signalDbm(const std::vector<std::string>& names)
{
    for (const WirelessEntry& entry : wirelessTable())
        if (names.empty() || std::find(names.begin(), names.end(), entry.name) != names.end())
            return entry.level;
    return std::nullopt;
}

std::vector<NetworkLinks::Link> NetworkLinks::list()
{
    RtnetlinkSocket socket(false);
    std::vector<Link> links;
    if (!socket.requestLinkDump())
        return links;
    const std::vector<std::string> wireless = wirelessNames();
    socket.readLinks([&](const RtnetlinkSocket::LinkMessage& message) {
        if (message.loopback || message.deleted)
            return;
        const bool isWireless = message.wireless
                                || std::find(wireless.begin(), wireless.end(), message.name) != wireless.end();
        links.push_back({message.index, message.name, message.carrier, isWireless});
    });
    std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.name < b.name; });
    return links;
}

} // namespace platform
