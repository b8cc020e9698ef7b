#include "platform/DrmConnectors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>

namespace platform::drm {
namespace {

namespace fs = std::filesystem;

// EDID blocks are 128 bytes and a monitor has at most a few; anything larger
// is not an EDID.
constexpr std::size_t kMaxEdidBytes = 32768;

std::mutex& drmRootLock()
{
    static std::mutex lock;
    return lock;
}

fs::path& drmRoot()
{
    static fs::path root = "/sys/class/drm";
    return root;
}

std::string firstLineOf(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<std::uint8_t> edidOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    char c;
    while (bytes.size() < kMaxEdidBytes && in.get(c))
        bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

// The number after a prefix ("card12" -> 12); nothing when the rest is not
// all digits.
std::optional<int> numberAfter(const std::string& text, const std::string& prefix)
{
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0 || text.size() > prefix.size() + 6)
        return std::nullopt;
    const std::string digits = text.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::atoi(digits.c_str());
}

std::uint16_t vendorOf(const fs::path& cardFolder)
{
    const std::string text = firstLineOf(cardFolder / "device" / "vendor");
    if (text.empty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (errno != 0 || end == text.c_str() || value > 0xFFFF)
        return 0;
    return static_cast<std::uint16_t>(value);
}

// The connector's DDC bus: its "ddc" link names the adapter; DisplayPort
// connectors carry the AUX channel's adapter as an i2c-N child instead.
int busOf(const fs::path& connectorFolder)
{
    std::error_code error;
    const fs::path link = fs::read_symlink(connectorFolder / "ddc", error);
    if (!error) {
        if (auto number = numberAfter(link.filename().string(), "i2c-"))
            return *number;
    }
    for (fs::directory_iterator it(connectorFolder, error), end; !error && it != end; it.increment(error)) {
        if (auto number = numberAfter(it->path().filename().string(), "i2c-"))
            return *number;
    }
    return -1;
}

} // namespace

std::vector<DrmConnector> listConnectors()
{
    fs::path root;
    {
        std::lock_guard guard(drmRootLock());
        root = drmRoot();
    }
    std::vector<DrmConnector> connectors;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto dash = name.find('-');
        if (dash == std::string::npos)
            continue;
        const auto card = numberAfter(name.substr(0, dash), "card");
        if (!card)
            continue;
        DrmConnector connector;
        connector.name = name;
        connector.card = *card;
        connector.connected = firstLineOf(it->path() / "status") == "connected";
        connector.vendor = vendorOf(root / ("card" + std::to_string(*card)));
        connector.i2cBus = busOf(it->path());
        connector.edid = edidOf(it->path() / "edid");
        connectors.push_back(std::move(connector));
    }
    std::sort(connectors.begin(), connectors.end(), [](const DrmConnector& a, const DrmConnector& b) {
        return a.card != b.card ? a.card < b.card : a.name < b.name;
    });
    for (std::size_t i = 0; i < connectors.size(); ++i)
        connectors[i].indexInCard = (i > 0 && connectors[i - 1].card == connectors[i].card)
                                        ? connectors[i - 1].indexInCard + 1
                                        : 0;
    return connectors;
}

std::vector<DrmConnector> listConnectors(std::uint16_t vendor)
{
    std::vector<DrmConnector> all = listConnectors();
    std::vector<DrmConnector> chosen;
    std::copy_if(std::make_move_iterator(all.begin()), std::make_move_iterator(all.end()), std::back_inserter(chosen),
                 [vendor](const DrmConnector& c) { return c.vendor == vendor; });
    return chosen;
}

void setSysfsRoot(const std::filesystem::path& root)
{
    std::lock_guard guard(drmRootLock());
    drmRoot() = root.empty() ? fs::path("/sys/class/drm") : root;
}

} // namespace platform::drm
