/*
 * Checks how CModeVariableCollection switches modes, keeps track of the last and base mode, and
 * decides which modes can be used. The fixture loads the imaging variables and their defaults;
 * tests that depend on a probe also call setup. The mode state builds up within a test, so the
 * order of its SetModeID calls matters.
 */
#include "ModeFolders.h"

#include <gtest/gtest.h>

namespace {

constexpr imagingMode kModeB = imagingMode(0), kModeM = imagingMode(1), ColorDoppler = imagingMode(2),
                      PulsedWave = imagingMode(3), Triplex = imagingMode(4), DualB = imagingMode(6),
                      Compound = imagingMode(8), FourD = imagingMode(13);

class ImagingModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(modes.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        ASSERT_TRUE(modes.LoadDefaultValues(SOURCE_IMAGING));
    }
    std::wstring text(const char* id) const { return modes.GetStringVariable(id, L"<missing>"); }
    void setup(int probe)
    {
        // The same file is rewritten for each probe, and the number in the file must match the one
        // passed to LoadSetup.
        mode.setup("Imaging", "GEN-Any", "probe=\"" + std::to_string(probe) + R"(" app="3" master="1" factory="1")");
        ASSERT_TRUE(modes.LoadSetup(L"GEN-Any", probe, 1));
    }

    ModeFolders mode;
    CModeVariableCollection modes;
};

} // namespace

TEST_F(ImagingModeTest, AModeTheSetupDoesNotOfferIsRefused)
{
    ASSERT_TRUE(modes.SetModeID(kModeM));
    // A refused switch changes nothing: the current mode, the last mode and the "mode id" text all
    // stay as the switch to M left them.
    EXPECT_FALSE(modes.SetModeID(PulsedWave));
    EXPECT_EQ(kModeM, modes.GetModeID());
    EXPECT_EQ(kModeB, modes.GetLastModeID());
    EXPECT_EQ(L"M", text("mode id"));
}

TEST_F(ImagingModeTest, MultiImageModesSetTheirBaseMode)
{
    ASSERT_TRUE(modes.SetModeID(kModeB));
    EXPECT_EQ(kModeB, modes.GetLastModeID());
    EXPECT_EQ(kModeB, modes.GetModeID()) << "the same mode again makes both equal";

    ASSERT_TRUE(modes.SetModeID(Triplex));
    EXPECT_EQ(kModeB, modes.GetLastModeID());
    EXPECT_EQ(kModeB, modes.GetBaseMode());
    EXPECT_EQ(Triplex, modes.GetPresetModeID());

    // Compound is its own base, while Triplex and DualB rest on B. The base has to be set on every
    // switch, or DualB would keep "Compound" from the step before.
    ASSERT_TRUE(modes.SetModeID(Compound));
    EXPECT_EQ(L"Compound", text("base mode"));
    ASSERT_TRUE(modes.SetModeID(DualB));
    EXPECT_EQ(L"B", text("base mode"));
    EXPECT_EQ(Compound, modes.GetLastModeID());
}

TEST_F(ImagingModeTest, SupportFollowsTheModeListAndTheSupportsVariables)
{
    EXPECT_TRUE(modes.isModeSupported(kModeM)) << "no supports variable: the list alone";
    EXPECT_FALSE(modes.isModeSupported(PulsedWave));
    EXPECT_TRUE(modes.isModeSupported(ColorDoppler));
    // ColorDoppler is in the mode list, but a supports variable set to false overrules the list.
    modes.SetVariable("supports mode color doppler", false, nullptr, CVariableCollection::UPDATE_NONE);
    EXPECT_FALSE(modes.isModeSupported(ColorDoppler));
    EXPECT_FALSE(modes.IsModeAvailable(ColorDoppler));

    CModeVariableCollection empty(false);
    EXPECT_FALSE(empty.isModeSupported(kModeB)) << "without a mode variable";
}

TEST_F(ImagingModeTest, FourDNeedsAFreeHandOrMotorProbe)
{
    EXPECT_FALSE(modes.IsModeAvailable(FourD)) << "no probe loaded";
    // B mode is available with all three probes, so it is the probe and not the setup file that
    // rules out FourD for 5.
    const std::pair<int, bool> probes[] = {{3, true}, {9, true}, {5, false}};
    for (auto [probe, available] : probes) {
        setup(probe);
        EXPECT_EQ(available, modes.IsModeAvailable(FourD)) << probe;
        EXPECT_TRUE(modes.IsModeAvailable(kModeB)) << probe;
    }
}

TEST_F(ImagingModeTest, ReadersOfRateGainAndPlatform)
{
    EXPECT_EQ(25, modes.GetFrameRate());
    EXPECT_EQ(-1, modes.GetAutoGainMethod());
    // The version is the number after the "V", with all its digits: "V12" gives 12. Without a
    // number, as in "V", "Vx" or empty text, it is 0.
    const std::pair<const wchar_t*, int> platforms[] = {{L"V", 0}, {L"V12", 12}, {L"V4", 4}, {L"", 0}, {L"Vx", 0}};
    for (auto [platform, version] : platforms) {
        modes.SetVariable("hw-platform", std::wstring(platform), nullptr, CVariableCollection::UPDATE_NONE);
        EXPECT_EQ(version, modes.getHWVersion()) << platform;
    }
    EXPECT_EQ(L"Dual B", CModeVariableCollection::GetModeID(DualB));
    EXPECT_EQ(FourD, CModeVariableCollection::GetModeID(std::wstring(L"4D")));
}
