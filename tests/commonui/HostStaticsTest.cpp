/*
 * Checks the process-wide state that utilsOrvena keeps for its host: console type, full screen
 * flag, research mode callback and print button settings. HostStatics resets the screen state and
 * the callback after each test. PrintButtons gives each test its own profile folder, so defaults
 * can be told from stored values, and the last test shows that the application object reads and
 * writes the same profile.
 */
#include "commonui/CCommonuiApp.h"
#include "commonui/utilsOrvena.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the screen flags the tests change, so the order of tests does
// not matter.
class HostStatics : public ::testing::Test {
protected:
    ~HostStatics() override
    {
        utilsOrvena::SetConsoleType(eConsoleUnknown);
        utilsOrvena::SetFullscreen(false);
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
    }
};

class PrintButtons : public ::testing::Test {
protected:
    // The scratch member is built before this body runs, so its path is ready. The destructor
    // detaches the store before that member is destroyed.
    PrintButtons() { platform::ProfileStore::setFolder(scratch.path()); }
    ~PrintButtons() override { platform::ProfileStore::setFolder({}); }
    ScratchFolder scratch;
};

} // namespace

TEST_F(HostStatics, ConsoleTableIsFilledAtLoad)
{
    const struct {
        EConsoleType type;
        const wchar_t* name;
    } rows[] = {{eConsoleQuarro, L"Quarro"}, {eConsoleVelmora, L"Velmora"}, {eConsoleWQZ, L"WQZ"},
                {eConsoleJXB, L"JXB"},       {eConsoleStelvo, L"Stelvo"},   {eConsoleTellun, L"Tellun"},
                {eConsoleUnknown, L"Unknown"}};
    for (const auto& row : rows) {
        EXPECT_EQ(std::wstring(utilsOrvena::MapConsoleName(row.type)), row.name);
        EXPECT_EQ(utilsOrvena::MapConsoleType(row.name), row.type);
    }
    // A value without a row in the table gives an empty name, not "Unknown". In the other
    // direction, a null name or one in the wrong case gives eConsoleUnknown.
    EXPECT_EQ(std::wstring(utilsOrvena::MapConsoleName(static_cast<EConsoleType>(6))), L"");
    EXPECT_EQ(utilsOrvena::MapConsoleType(L"quarro"), eConsoleUnknown);
    EXPECT_EQ(utilsOrvena::MapConsoleType(nullptr), eConsoleUnknown);
}

TEST_F(HostStatics, ImagingSizeFollowsConsoleAndFullScreen)
{
    // These first checks need the starting state, which holds after other tests because the
    // fixture restores it.
    EXPECT_EQ(utilsOrvena::GetConsoleType(), eConsoleUnknown);
    EXPECT_FALSE(utilsOrvena::IsConsoleOnMainScreen());
    EXPECT_EQ(utilsOrvena::GetImagingSize(), CSize(864, 768));

    const struct {
        EConsoleType type;
        bool onMainScreen;
        // Consoles on the main screen get 800x600 and the others 864x768. Full screen overrides
        // both with 1024x768.
        CSize size;
    } cases[] = {{eConsoleQuarro, false, {864, 768}}, {eConsoleJXB, false, {864, 768}},
                 {eConsoleStelvo, true, {800, 600}},  {eConsoleTellun, true, {800, 600}}};
    for (const auto& c : cases) {
        utilsOrvena::SetConsoleType(c.type);
        EXPECT_EQ(utilsOrvena::IsConsoleOnMainScreen(), c.onMainScreen) << c.type;
        EXPECT_EQ(utilsOrvena::GetImagingSize(), c.size) << c.type;
        utilsOrvena::SetFullscreen(true);
        EXPECT_EQ(utilsOrvena::GetImagingSize(), CSize(1024, 768)) << c.type;
        // The flag has to be off again before the next case, or its first size check would see the
        // full screen size.
        utilsOrvena::SetFullscreen(false);
    }
    EXPECT_EQ(utilsOrvena::GetMainScreenSize(), CSize(1024, 768));
}

TEST_F(HostStatics, NoOemVariantIsBuilt)
{
    // The functions share one signature, so a table of pointers can ask them all in a single loop.
    for (bool (*flag)() : {&utilsOrvena::isTellunBuild, &utilsOrvena::isMorvikBuild, &utilsOrvena::isPemrakBuild,
                           &utilsOrvena::isWoldeBuild, &utilsOrvena::isTarvinBuild, &utilsOrvena::isGosmelBuild,
                           &utilsOrvena::isQuessaBuild, &utilsOrvena::isBrenloBuild, &utilsOrvena::isFadrunBuild,
                           &utilsOrvena::isOEMBuild, &utilsOrvena::isOEMChineseOnlyBuild})
        EXPECT_FALSE(flag());
}

TEST_F(HostStatics, ResearchModeAsksTheHostCallback)
{
    utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
    // With no callback set the answer is false, so a host that never registers one is not in
    // research mode.
    EXPECT_FALSE(utilsOrvena::IsResearchModeActive());
    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    EXPECT_TRUE(utilsOrvena::IsResearchModeActive());
}

TEST_F(HostStatics, HiddenAndMissingProbesAreNotSupported)
{
    KvzProbe probe;
    // A null probe is answered with false and not followed, so callers can pass on an empty
    // selection.
    EXPECT_FALSE(utilsOrvena::IsProbeSupported(nullptr));
    EXPECT_TRUE(utilsOrvena::IsProbeSupported(&probe));
    probe.m_hidden = true;
    EXPECT_FALSE(utilsOrvena::IsProbeSupported(&probe));
}

TEST_F(PrintButtons, DefaultsWithoutStoredValues)
{
    // Buttons 0 to 2 have defaults of their own, while 3 and 9 both give 3.
    const struct {
        unsigned button, flags;
    } cases[] = {{0, 1}, {1, 13}, {2, 64}, {3, 3}, {9, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(utilsOrvena::GetPrintButtonFlags(c.button), c.flags) << c.button;
    EXPECT_EQ(utilsOrvena::GetPrintButtonAction(0), 18u);
}

TEST_F(PrintButtons, StoredValuesWinAndUnknownActionGivesAllBits)
{
    sysutil::WriteProfileInt(L"Settings\\Capture", L"PrintButton2", 5);
    // The stored 5 replaces the default of 64 altogether; the two are not combined.
    EXPECT_EQ(utilsOrvena::GetPrintButtonFlags(2), 5u);
    sysutil::WriteProfileStringW(L"Settings\\Capture", L"PrintButton1_Action", L"no such action");
    // An action text that is not recognised sets every bit. A caller testing single bits would
    // find each of them set, so it has to compare with ~0u first.
    EXPECT_EQ(utilsOrvena::GetPrintButtonAction(1), ~0u);
    // Storing an action for button 1 leaves button 0 at its default.
    EXPECT_EQ(utilsOrvena::GetPrintButtonAction(0), 18u);
}

TEST_F(PrintButtons, ApplicationObjectSharesTheHostProfile)
{
    CCommonuiApp& app = CCommonuiApp::instance();
    EXPECT_EQ(app.appName(), nullptr);
    EXPECT_TRUE(app.WriteProfileInt(L"Settings\\Capture", L"PrintButton3", 77));
    // Written through the application object and read through utilsOrvena, the value shows that
    // both use one store.
    EXPECT_EQ(utilsOrvena::GetPrintButtonFlags(3), 77u);
    sysutil::WriteProfileStringW(L"Settings", L"Institution", L"St. Elsewhere");
    EXPECT_EQ(app.GetProfileString(L"Settings", L"Institution"), L"St. Elsewhere");
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Missing", -4), -4);
    // A null section is refused with false, so the result tells the caller that nothing was
    // stored.
    EXPECT_FALSE(app.WriteProfileString(nullptr, L"x", L"y"));
}
