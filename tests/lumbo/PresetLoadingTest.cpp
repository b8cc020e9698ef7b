#include "ShippedDefaults.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedConnectors.h"
#include "variables/CVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using lumbo::LumboState;

// The depth in microns the sequencer reads, computed from "b-depth" in mm.
constexpr const char* kDepth = "B Image Depth";

void countPresetRaw(void* user, void*, int, unsigned) { ++*static_cast<std::atomic<int>*>(user); }

bool framesArrive(const std::atomic<int>& count, int more)
{
    const int target = count + more;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count < target && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return count >= target;
}

int systemInt(const char* name)
{
    const CVariable<int>* variable = LumboState::Get().systemVariables->FindIntVariable(name);
    return variable ? variable->GetValue() : -100;
}

void setDepth(int microns)
{
    CModeVariableCollection& modes = *LumboState::Get().modeVariables;
    ASSERT_TRUE(modes.SetVariable("b-depth", microns / 1000, nullptr, CVariableCollection::UPDATE_NONE));
}

class PresetLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(defaults.startSdk(), 1); }
    void TearDown() override { lumboShutdown(); }

    // A user preset of the presets folder for the codes: the depth, and the
    // image rectangle's samples fitted to it (40 MHz, 1540 m/s).
    std::filesystem::path userPreset(const std::string& name, const std::string& probes, int depth)
    {
        const int samples = static_cast<int>(depth / 19.25) / 8 * 8;
        return defaults.folder.store(
            "presets/imaging/" + name,
            "<preset probe=\"" + probes + "\" app=\"0\" master=\"0\" factory=\"0\" version=\"2\"><variables>" +
                "<variable id=\"b-depth\" value=\"" + std::to_string(depth / 1000) + "\"/>" +
                "<variable id=\"b-image rect\" value=\"[R] 0, " + std::to_string(samples) + ", 0, 127\"/>" +
                "</variables></preset>");
    }
    std::filesystem::path imagingFolder() const { return defaults.folder.path() / "presets" / "imaging"; }
    // Selects the linear probe, sets B mode up and images, counting the
    // frames into the fixture's count.
    void image()
    {
        ASSERT_EQ(lumboSelectProbe(1), 1);
        ASSERT_EQ(lumboInitMode(0), 1);
        lumboSetRawDataCallback(countPresetRaw, &frames);
        ASSERT_EQ(lumboRunImage(), 1);
        ASSERT_TRUE(framesArrive(frames, 3));
    }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    // The raw-data callback's count: a member, not a local of the test body,
    // because the collector goes on calling it after the body ends, until
    // the shut-down in TearDown stops imaging.
    std::atomic<int> frames{0};
};

TEST_F(PresetLoadingTest, ConnectorCodesAreReadAgainOnEveryAsk)
{
    EXPECT_EQ(lumboGetProbeID(0), 1);
    EXPECT_EQ(lumboGetProbeID(2), 31) << "an empty connector";

    // A probe plugged onto connector 2: an ask for no connector still reads it.
    defaults.board->connectors().setCode(2, 3);
    EXPECT_EQ(systemInt("probe id 2"), 31);
    EXPECT_EQ(lumboGetProbeID(3), -1);
    EXPECT_EQ(systemInt("probe id 2"), 3);
    EXPECT_EQ(lumboGetProbeID(-1), -1);
    EXPECT_EQ(lumboGetProbeID(2), 3);

    lumboShutdown();
    EXPECT_EQ(lumboGetProbeID(0), -1) << "no driver";
}

TEST_F(PresetLoadingTest, ActivatingAConnectorSwitchesTheBoard)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    ASSERT_EQ(driver->getActiveConnector(), 0);

    EXPECT_EQ(lumboActivateProbeConnector(1), 1);
    EXPECT_EQ(systemInt("probe connector"), 1);
    EXPECT_EQ(driver->getActiveConnector(), 1) << "the sequencer reloaded onto the connector";

    EXPECT_EQ(lumboActivateProbeConnector(3), 0);
    EXPECT_EQ(lumboActivateProbeConnector(-1), 0);
    EXPECT_EQ(systemInt("probe connector"), 1);

    lumboShutdown();
    EXPECT_EQ(lumboActivateProbeConnector(0), 0);
}

TEST_F(PresetLoadingTest, LoadingWhileImagingRestartsWithThePresetOnTheBoard)
{
    image();
    const int samplesBefore = lumboGetParam("lumbo-bsamples");

    const std::string deep = userPreset("Deep.xml", "1,2", 80000).string();
    ASSERT_EQ(lumboLoadPreset(deep.c_str()), 1);
    EXPECT_EQ(lumboGetParam(kDepth), 80000);
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_GT(lumboGetParam("lumbo-bsamples"), samplesBefore) << "deeper lines on the board";
    EXPECT_TRUE(framesArrive(frames, 3));

    // Frozen: the load keeps it frozen.
    ASSERT_EQ(lumboStopImage(), 1);
    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    EXPECT_EQ(lumboGetParam(kDepth), 40000);
    EXPECT_EQ(lumboIsImaging(), 0);
}

// The probe's master preset loaded while imaging colour: colour goes on,
// its box the mode's, and the mode's own values stay.
TEST_F(PresetLoadingTest, TheMasterPresetLoadedInColourKeepsColour)
{
    ASSERT_EQ(lumboActivateProbeConnector(1), 1);
    ASSERT_EQ(lumboSelectProbe(2), 1);
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_COLOR), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 160, 120), 1);
    ASSERT_EQ(lumboSetParamI("b-depth", 80), 1);
    lumboSetRawDataCallback(countPresetRaw, &frames);
    ASSERT_EQ(lumboRunImage(), 1);
    const int colourMode = lumboGetParam("Color Mode");
    ASSERT_GT(colourMode, 0) << "colour on";

    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), 40) << "the preset's depth";
    EXPECT_EQ(lumboGetCurrentMode(), LUMBO_MODE_COLOR);
    EXPECT_EQ(lumboGetParam("Color Mode"), colourMode);
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_TRUE(framesArrive(frames, 3));
    int x[4] = {}, y[4] = {};
    ASSERT_EQ(lumboGetColorBox(0, x, y), 1);
    EXPECT_GT(*std::max_element(x, x + 4) - *std::min_element(x, x + 4), 10) << "a colour box";
    EXPECT_GT(*std::max_element(y, y + 4) - *std::min_element(y, y + 4), 10) << "a colour box";

    // B, which has no colour, and back: each mode keeps its own.
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    EXPECT_LE(lumboGetParam("Color Mode"), 0);
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_COLOR), 1);
    EXPECT_EQ(lumboGetParam("Color Mode"), colourMode);
}

TEST_F(PresetLoadingTest, BadPresetsChangeNothing)
{
    image();
    const Sequencer* sequencer = LumboState::Get().sequencer.get();
    const std::string otherProbe = userPreset("Convex.xml", "2", 90000).string();
    defaults.folder.write("presets/imaging/Broken.xml", "<preset probe=\"1\"");
    defaults.folder.write("outside.xml",
                          "<preset probe=\"1\" app=\"0\" master=\"0\" factory=\"0\"><variables/></preset>");
    const std::string probes = (defaults.folder.path() / "config" / "probes.xml").string();
    const std::string folder = defaults.settings();

    for (const char* bad : {static_cast<const char*>(nullptr), "", "Missing.xml", "Broken.xml", "../outside.xml",
                            "../outside", "..", otherProbe.c_str(), probes.c_str(), folder.c_str()}) {
        EXPECT_EQ(lumboLoadPreset(bad), 0) << (bad ? bad : "null");
        EXPECT_EQ(lumboGetParam(kDepth), 40000);
    }
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_EQ(LumboState::Get().sequencer.get(), sequencer) << "never stopped and rebuilt";
}

// A preset that gives a depth alone: the image rectangle follows it, so the
// board acquires the depth the display shows (80 mm over 19.25 µm samples:
// 4155.8, 4152 in whole blocks of 8). A value outside its range keeps the
// one loaded before it.
TEST_F(PresetLoadingTest, APresetsDepthIsAcquiredAndItsRefusedValuesKeepTheEarlierOnes)
{
    image();
    const std::string whole = userPreset("Deep.xml", "1", 80000).string();
    ASSERT_EQ(lumboLoadPreset(whole.c_str()), 1);
    const int deepSamples = lumboGetParam("lumbo-bsamples");
    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    ASSERT_LT(lumboGetParam("lumbo-bsamples"), deepSamples);

    const std::string deep = defaults.folder
                                 .store("presets/imaging/DepthOnly.xml",
                                        "<preset probe=\"1\" app=\"0\" master=\"0\" factory=\"0\" version=\"2\">"
                                        "<variables><variable id=\"b-depth\" value=\"80\"/>"
                                        "<variable id=\"B Line Density\" value=\"1000000000\"/></variables></preset>")
                                 .string();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(lumboLoadPreset(deep.c_str()), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("\"B Line Density\" refuses the value \"1000000000\": outside its range 1 to 768; it "
                        "keeps 128"),
              std::string::npos)
        << said;
    EXPECT_EQ(lumboGetParam("B Line Density"), 128);
    EXPECT_EQ(lumboGetParam(kDepth), 80000);
    LumboRect rect{};
    ASSERT_EQ(lumboGetParamR("b-image rect", &rect), 1);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 4152);
    EXPECT_EQ(lumboGetParam("lumbo-bsamples"), deepSamples) << "the board acquires the whole depth";
    EXPECT_TRUE(framesArrive(frames, 3));
}

TEST_F(PresetLoadingTest, ASavedPresetLoadsBackItsValues)
{
    EXPECT_EQ(lumboLoadMasterPreset(), 0) << "no probe selected";
    EXPECT_EQ(lumboSavePreset(nullptr, 1), 0) << "no preset loaded yet";
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    ASSERT_EQ(lumboLoadMasterPreset(), 1);

    setDepth(50000);
    ASSERT_EQ(lumboSavePreset("Mine", 0), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(imagingFolder() / "Mine.xml"));
    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    ASSERT_EQ(lumboGetParam(kDepth), 40000);
    ASSERT_EQ(lumboLoadPreset("Mine"), 1) << "a file name of the presets folder";
    EXPECT_EQ(lumboGetParam(kDepth), 50000);

    // Over the preset loaded last.
    setDepth(60000);
    ASSERT_EQ(lumboSavePreset(nullptr, 1), 1);
    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    ASSERT_EQ(lumboLoadPreset((imagingFolder() / "Mine.xml").c_str()), 1);
    EXPECT_EQ(lumboGetParam(kDepth), 60000);
}

TEST_F(PresetLoadingTest, PresetNamesStayInTheUserFolder)
{
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboLoadMasterPreset(), 1);
    const auto before = std::distance(std::filesystem::recursive_directory_iterator(defaults.folder.path()),
                                      std::filesystem::recursive_directory_iterator());
    for (const char* bad : {static_cast<const char*>(nullptr), "", ".", "..", "../Escaped", "sub/Mine", "sub\\Mine",
                            "/tmp/Mine", "master-probe-1"})
        EXPECT_EQ(lumboSavePreset(bad, 0), 0) << (bad ? bad : "null");
    EXPECT_EQ(lumboIsMasterPreset((imagingFolder() / "master-probe-1.xml").c_str()), 1) << "the master kept";
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(defaults.folder.path()),
                            std::filesystem::recursive_directory_iterator()),
              before);
    EXPECT_FALSE(std::filesystem::exists("/tmp/Mine.xml"));
}

} // namespace
