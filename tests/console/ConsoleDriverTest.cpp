/*
 * Checks on CDevDriver, run without a board, how GetStatus fits its text to the caller's buffer
 * and what Connect logs and leaves in the sliders.
 */
#include "ConsoleTestBench.h"
#include "sysutil/LogLineCapture.h"

#include "commonui/LocalizedText.h"
#include "console/ConsoleDriver.h"
#include "console/DevDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ConsoleDriverTest, TheDefaultStatusIsTheNoReportTextCutToTheBuffer)
{
    CDevDriver driver;
    const std::wstring text = GetStr("console.nostatusreport").str();
    const UINT full = static_cast<UINT>(text.size()) + 1;
    EXPECT_EQ(full, driver.GetStatus(nullptr, 0));

    // Two characters beyond the stated size show whether anything is written after the terminator.
    std::vector<wchar_t> exact(full + 2, L'#');
    EXPECT_EQ(full, driver.GetStatus(exact.data(), full));
    EXPECT_EQ(text, std::wstring(exact.data()));
    EXPECT_EQ(L'#', exact[full]);

    // Room for 3 means two characters of text and the terminator, and the call then returns 3
    // instead of the full size.
    std::vector<wchar_t> small(3, L'#');
    EXPECT_EQ(3u, driver.GetStatus(small.data(), 3));
    EXPECT_EQ(text.substr(0, 2), std::wstring(small.data()));
    EXPECT_EQ(0, driver.SetLED(nullptr, 0));
}

TEST(ConsoleDriverTest, TheDevelopmentDriverConnectsWithoutHardwareAndCentresTheSliders)
{
    CDevDriver driver;
    int connected = 0;
    const auto lines = LogLineCapture::during([&] { connected = driver.Connect(); });
    EXPECT_EQ(1, connected);
    EXPECT_EQ(1u, linesWith(lines, L"Using development console driver emulator").size());
    EXPECT_EQ(1, driver.IsOpened());
    // None of the starting values is 127, so a slider left unwritten would show.
    unsigned char tgc[8] = {0, 1, 2, 3, 4, 5, 6, 255};
    driver.GetTGC(tgc);
    for (unsigned char value : tgc)
        EXPECT_EQ(127, value);
}
