#pragma once

#include "RaxaTestRecords.h"
#include "TestData.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "platform/ScratchFolder.h"
#include "raxa/raxa.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace raxa_test {

// A board of the module version's generation, acquiring only when the test
// runs passes, with the linear probe on connector 0 and the convex one on 1.
inline simulators::PciSimulatedBoardConfig boardOf(int moduleVersion)
{
    simulators::PciSimulatedBoardConfig config;
    config.generation = moduleVersion;
    config.probeCodes = {1, 2, 31};
    return config;
}

// The simulated board plugged for the SDK's driver, and a firmware folder
// holding the test firmware images and the fixture probes.xml. The SDK is
// shut down and a fresh kit put back at the end.
class RaxaRig {
public:
    explicit RaxaRig(bool plugged = true, simulators::PciSimulatedBoardConfig config = boardOf(3))
    {
        std::filesystem::copy(RAXA_FIRMWARE_FOLDER, folder.path());
        std::filesystem::copy_file(kvztest::dataFolder() / "raxa" / "probes.xml", folder.path() / "probes.xml");
        if (plugged)
            board = kit->plug(config);
        KvzDriverFactory::configure(kit, 0.0);
    }
    ~RaxaRig()
    {
        raxaShutdown();
        KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    }
    RaxaRig(const RaxaRig&) = delete;
    RaxaRig& operator=(const RaxaRig&) = delete;

    std::string firmware() const { return folder.path().string() + "/"; }
    int init(int moduleVersion = 3, int hv = 0, int cineSize = 4, int dmaSize = 16) const
    {
        return raxaInit(firmware().c_str(), 3, moduleVersion, hv, 64, 0, cineSize, dmaSize);
    }

    ScratchFolder folder;
    std::shared_ptr<simulators::PciSimulatedKit> kit = std::make_shared<simulators::PciSimulatedKit>();
    std::shared_ptr<simulators::PciSimulatedBoard> board;
};

// Started on the rig's board with the linear probe selected.
class RaxaStarted : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.init(), 1);
        ASSERT_EQ(raxaSelectProbe(1), 1);
    }

    RaxaRig rig;
};

} // namespace raxa_test
