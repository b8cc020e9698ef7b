#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The network links of the calling thread's network namespace, read over
// rtnetlink, and the wireless signal from the kernel's wireless table.
class NetworkLinks {
public:
    struct Link {
        int index = 0;
        std::string name;
        // The carrier is up (the medium is connected).
        bool carrier = false;
        bool wireless = false;
    };

    // Every link but loopback; empty when rtnetlink cannot be asked.
    static std::vector<Link> list();
    // The interfaces that the wireless table lists.
    static std::vector<std::string> wirelessNames();
    // The signal level in dBm of the first interface of the wireless table
    // whose name is among names (any when names is empty); none when the
    // table cannot be read or lists no such interface.
    static std::optional<int> signalDbm(const std::vector<std::string>& names = {});

    // The folder that holds "net/wireless" ("/proc"; empty restores it).
    static void setProcRoot(const std::filesystem::path& root);
    static std::filesystem::path procRoot();
};

} // namespace platform
