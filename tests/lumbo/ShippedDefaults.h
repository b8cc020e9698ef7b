#pragma once

#include "TestData.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedKit.h"

#include "platform/ScratchFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace lumbo_test {

// A copy of the shipped configuration and firmware in a temporary folder,
// and a simulated board of the third generation the factory's drivers
// reach, with a linear probe on connector 0 and a convex one on connector 1.
class ShippedDefaults {
public:
    explicit ShippedDefaults(simulators::PciSimulatedBoardConfig config = {.probeCodes = {1, 2, 31}})
    {
        std::filesystem::copy(LUMBO_DEFAULTS_FOLDER, folder.path(), std::filesystem::copy_options::recursive);
        kit = std::make_shared<simulators::PciSimulatedKit>();
        board = kit->plug(config);
        KvzDriverFactory::configure(kit, 0.0);
    }
    ~ShippedDefaults() { KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0); }
    ShippedDefaults(const ShippedDefaults&) = delete;
    ShippedDefaults& operator=(const ShippedDefaults&) = delete;

    std::string settings() const { return folder.path().string() + "/"; }
    // Replaces the first `from` in the copy's file (relative to the copy)
    // by `to`; false when the file does not hold it.
    bool edit(const std::string& file, const std::string& from, const std::string& to)
    {
        std::string text = readFileBytes(folder.path() / file);
        const auto at = text.find(from);
        if (at == std::string::npos)
            return false;
        text.replace(at, from.size(), to);
        folder.store(file, text);
        return true;
    }
    std::string firmware() const { return settings() + "firmware/"; }
    // Starts the SDK on this configuration, the third generation, 64 channels.
    int startSdk(int cineSize = 0x2000000) const
    {
        return lumboInit(cineSize, firmware().c_str(), settings().c_str(), "", "", 3, 3, 0, 0, 64);
    }

    ScratchFolder folder;
    std::shared_ptr<simulators::PciSimulatedKit> kit;
    std::shared_ptr<simulators::PciSimulatedBoard> board;
};

} // namespace lumbo_test
