/*
 * Checks that the SDK's state answers mode variables by name while modes are installed, and gives
 * the caller's default before that and after Reset.
 */
#include "LumboFixture.h"

#include "lumbo/LumboState.h"

#include <gtest/gtest.h>

using namespace lumbo_test;

class SdkStateTest : public LumboTest {};

TEST_F(SdkStateTest, ModeVariablesAnswerByNameUntilReleased)
{
    lumbo::LumboState& state = lumbo::LumboState::Get();
    EXPECT_EQ(state.ModeInt("b-depth", 7), 7);
    EXPECT_EQ(state.HardwareVersion(), 0);
    EXPECT_EQ(state.CurrentProbeCode(), -1);

    installModes().set("b-depth", 45);
    state.imagingMode = 2;
    state.currentProbe.m_id = 12;
    EXPECT_EQ(state.ModeInt("b-depth", 7), 45);
    EXPECT_EQ(state.ModeInt("no such variable", 7), 7);

    // Reset takes b-depth from 45 back to the default 7, and the probe code from the 12 set above
    // to -1.
    state.Reset();
    EXPECT_EQ(state.modeVariables, nullptr);
    EXPECT_EQ(state.ModeInt("b-depth", 7), 7);
    EXPECT_EQ(state.CurrentProbeCode(), -1);
    EXPECT_EQ(state.imagingMode, 0);
}
