#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// One display connector of a DRM card as sysfs shows it
// (/sys/class/drm/card<N>-<connector>).
struct DrmConnector {
    std::string name;         // "card0-HDMI-A-1"
    int card = -1;            // N of card<N>
    int indexInCard = 0;      // position among the card's connectors, by name
    bool connected = false;   // "status" reads "connected"
    std::uint16_t vendor = 0; // PCI vendor of the card (0x10de NVIDIA, 0x1002 AMD)
    int i2cBus = -1;          // N of the connector's DDC bus i2c-N, -1 when it has none
    std::vector<std::uint8_t> edid;
};

namespace drm {

inline constexpr std::uint16_t kVendorNvidia = 0x10de;
inline constexpr std::uint16_t kVendorAmd = 0x1002;

// Every connector under the sysfs folder, ordered by card and then by name.
std::vector<DrmConnector> listConnectors();
// Only the connectors of cards of that vendor.
std::vector<DrmConnector> listConnectors(std::uint16_t vendor);

// Where the connectors are read (default /sys/class/drm); tests point it at
// a tree of their own. An empty path restores the default.
void setSysfsRoot(const std::filesystem::path& root);

} // namespace drm
} // namespace platform
