#include "ShippedDefaults.h"
#include "TestProbes.h"

#include "Presets/CSystemVariableCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/Collector.h"
#include "seqbuild/CineMemory.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedFpga.h"
#include "sysutil/kvzPath.h"
#include "variables/CProbeCollection.h"
#include "variables/CVariable.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <string>

namespace {

using lumbo::LumboState;
using lumbo_test::threadCount;
using lumbo_test::threadCountSettled;
using simulators::PciSimulatedFpga;

class StartUpTest : public ::testing::Test {
protected:
    void TearDown() override { lumboShutdown(); }

    int init(int generation = 3, int systemFlag = 0)
    {
        return lumboInit(0x100000, defaults.firmware().c_str(), defaults.settings().c_str(), "", "", generation, 3,
                         systemFlag, 0, 64);
    }
    int systemInt(const char* name) const
    {
        const CVariable<int>* variable = LumboState::Get().systemVariables->FindIntVariable(name);
        return variable ? variable->GetValue() : -100;
    }

    lumbo_test::ShippedDefaults defaults;
};

TEST_F(StartUpTest, ShutDownBeforeStartUpLeavesNothing)
{
    lumboShutdown();
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);
    EXPECT_EQ(lumboIsConnected(), 0);
    EXPECT_EQ(lumboGetCurrentProbeID(), -1);
}

TEST_F(StartUpTest, StartsOnTheShippedDefaultsAndShutsDownClean)
{
    // The thread checker starts a helper thread of its own with the first
    // thread a program makes: let that happen before counting.
    std::thread([] {}).join();
    const std::size_t threadsBefore = threadCount();
    ASSERT_EQ(init(), 1);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(lumboIsConnected(), 1);
    EXPECT_EQ(driver->getModuleVersion(), 5);
    EXPECT_EQ(driver->getChannelCount(), 64);

    // Folders below the settings root.
    EXPECT_EQ(kvzPath::getPath(kvzPath::Settings, L"probes.xml"),
              std::filesystem::path(defaults.settings() + "config/probes.xml").wstring());
    EXPECT_EQ(kvzPath::getPath(kvzPath::Maps, L""),
              std::filesystem::path(defaults.settings() + "map/").wstring());

    // The connectors' codes, without a strategy or a probe selected.
    EXPECT_EQ(systemInt("probe id 0"), 1);
    EXPECT_EQ(systemInt("probe id 1"), 2);
    EXPECT_EQ(systemInt("probe id 2"), 31);
    EXPECT_EQ(lumboGetCurrentProbeID(), -1);
    EXPECT_EQ(CProbeCollection::getInstance().GetSize(), 3);

    // The mode variables hold the imaging defaults and their names are listed.
    EXPECT_EQ(lumboGetParam("B Image Depth"), 40000);
    EXPECT_GT(lumboGetNumParams(), 50);
    char name[64];
    ASSERT_EQ(lumboGetListParam(name, sizeof name, 0), 1);
    EXPECT_STREQ(name, "b-image rect");

    // The collector's acquisition memory and the firmware on the board.
    EXPECT_EQ(LumboState::Get().collector->GetDmaMemory().getSize(), 0x3000000);
    PciSimulatedFpga& fpga = defaults.board->fpga();
    for (uint32_t bit : {PciSimulatedFpga::kPci, PciSimulatedFpga::kTransmitMaster, PciSimulatedFpga::kReceive,
                         PciSimulatedFpga::kPreprocessing})
        EXPECT_EQ(fpga.loads(bit), 1u) << bit;

    lumboShutdown();
    EXPECT_EQ(lumboIsConnected(), 0);
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);
    EXPECT_EQ(lumboGetCurrentProbeID(), -1);
    EXPECT_EQ(lumboGetNumParams(), 0);
    EXPECT_EQ(LumboState::Get().collector, nullptr);
    // No thread of ours is left; one of an earlier test may have ended since.
    EXPECT_LE(threadCountSettled(threadsBefore), threadsBefore);
}

TEST_F(StartUpTest, InTheProgramsOwnQtApplicationNoThreadOfQtsIsLeft)
{
    // Probe descriptions and presets are read with queries: none starts a
    // networking thread of Qt's in an application the SDK cannot end.
    int argc = 0;
    auto application = std::make_unique<QCoreApplication>(argc, nullptr);
    const std::size_t threadsBefore = lumbo_test::threadCountBefore();
    ASSERT_EQ(init(), 1);
    char preset[256] = {};
    EXPECT_EQ(lumboFindMasterPreset(preset, sizeof preset, 1), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    EXPECT_EQ(lumboLoadMasterPreset(), 1);
    EXPECT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    lumboShutdown();
    EXPECT_EQ(QCoreApplication::instance(), application.get()) << "the program's application is left as it is";
    EXPECT_LE(threadCountSettled(threadsBefore), threadsBefore);
}

TEST_F(StartUpTest, SystemTypeFollowsTheGeneration)
{
    struct Case {
        int generation;
        int flag;
        int systemType;
    };
    for (const Case c : {Case{3, 0, 5}, Case{3, 1, 5}, Case{4, 0, 5}, Case{2, 1, 3}, Case{2, 0, 2}}) {
        init(c.generation, c.flag);
        KvzDriverBase* driver = KvzDriverFactory::getInstance();
        ASSERT_NE(driver, nullptr) << c.generation;
        EXPECT_EQ(driver->getModuleVersion(), c.systemType) << c.generation << " " << c.flag;
    }
}

TEST_F(StartUpTest, AnUnservedGenerationMakesNothing)
{
    EXPECT_EQ(init(5), 0);
    EXPECT_EQ(KvzDriverFactory::getInstance(), nullptr);
    EXPECT_EQ(LumboState::Get().modeVariables, nullptr);
    EXPECT_EQ(LumboState::Get().collector, nullptr);
}

TEST_F(StartUpTest, ASecondStartUpReleasesTheFirst)
{
    ASSERT_EQ(init(), 1);
    const std::size_t threadsOfOne = threadCount();
    ASSERT_EQ(init(), 1);
    EXPECT_LE(threadCountSettled(threadsOfOne), threadsOfOne) << "the first processor thread was joined";
    EXPECT_EQ(lumboIsConnected(), 1);
    EXPECT_EQ(defaults.board->fpga().loads(PciSimulatedFpga::kPci), 2u);
}

TEST_F(StartUpTest, WithoutThePciImageParametersStillAnswer)
{
    std::filesystem::remove(defaults.folder.path() / "firmware" / "pci-3-2.bit");
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(lumboGetParam("B Image Depth"), 40000);
    EXPECT_GT(lumboGetNumParams(), 0);
    EXPECT_EQ(lumboSelectProbe(1), 1);
    EXPECT_EQ(lumboGetCurrentProbeID(), 1);
    // The card is open, but a board without its firmware does not image.
    EXPECT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    EXPECT_EQ(lumboRunImage(), 0);
    EXPECT_EQ(lumboIsImaging(), 0);
}

// A settings file's value outside the range the store declares for it is
// refused by name and range, the variable keeping what it had; the setters
// refuse it as well.
TEST_F(StartUpTest, SettingsOutsideTheirRangesAreRefusedByNameAndRange)
{
    const auto file = defaults.folder.path() / "presets" / "imaging.set.xml";
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"B Line Density\" value=\"128\"",
                              "\"B Line Density\" value=\"1000000000\""));
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"soundvelocity\" value=\"1540\"",
                              "\"soundvelocity\" value=\"99999\""));

    ::testing::internal::CaptureStderr();
    init();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file.string() + ": \"B Line Density\" refuses the value \"1000000000\": outside its range 1 "
                                        "to 768; it takes 768, the nearest allowed"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\"soundvelocity\" refuses the value \"99999\": outside its range 1000 to 2500; it takes "
                        "2500"),
              std::string::npos)
        << said;
    // Read for the first time, neither has an earlier value to keep: each
    // takes the allowed value nearest the one refused, never its empty
    // start value.
    EXPECT_EQ(lumboGetParam("B Line Density"), 768);
    EXPECT_EQ(lumboGetParam("soundvelocity"), 2500);

    EXPECT_EQ(lumboSetParamI("B Line Density", 1000000000), 0);
    EXPECT_EQ(lumboSetParamI("B Line Density", 0), 0);
    EXPECT_EQ(lumboSetParamI("soundvelocity", 2600), 0);
    EXPECT_EQ(lumboSetParamI("B Line Density", 96), 1);
    EXPECT_EQ(lumboGetParam("B Line Density"), 96);
    EXPECT_EQ(lumboGetParam("soundvelocity"), 2500);
}

// The settings' depth is the depth acquired: the image rectangle is fitted
// to it at start-up (80 mm over 19.25 µm samples: 4155.8, 4152 in whole
// blocks of 8), not left at the rectangle of the file.
TEST_F(StartUpTest, TheSettingsDepthSizesTheImageRectangle)
{
    ASSERT_TRUE(defaults.edit("presets/imaging.set.xml", "\"b-depth\" value=\"40\"", "\"b-depth\" value=\"80\""));
    ASSERT_EQ(init(), 1);
    LumboRect rect{};
    ASSERT_EQ(lumboGetParamR("b-image rect", &rect), 1);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 4152);
    EXPECT_EQ(rect.left, 0) << "the lines stay";
    EXPECT_EQ(rect.right, 127);
}

} // namespace
