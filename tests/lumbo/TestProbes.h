#pragma once

#include "ShippedDefaults.h"
#include "ThreadCount.h"

#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>

namespace lumbo_test {

// The shipped linear and convex probes, a TEE probe (7), and two motor
// probes of 60 degrees over 120 steps each way: one homing on its sensor
// (9), one without a sensor (10).
inline constexpr char kTestProbes[] = R"(<?xml version="1.0"?>
<settings><probes>
  <probe id="1" name="L128 Linear"><type>2</type><numElements>128</numElements><pitch>300</pitch></probe>
  <probe id="2" name="C128 Convex"><type>0</type><numElements>128</numElements><pitch>475</pitch><radius>60000</radius></probe>
  <probe id="7" name="T64 TEE">
    <type>1</type><numElements>64</numElements><pitch>200</pitch><support><tempAngleSensor>1</tempAngleSensor></support>
  </probe>
  <probe id="9" name="M3 Motor">
    <type>0</type><numElements>192</numElements><pitch>245</pitch><radius>40000</radius>
    <motor><FOV>60000</FOV><radius>25000</radius><steps>120</steps><homeMethod>0</homeMethod></motor>
  </probe>
  <probe id="10" name="M3 Motor Unsensed">
    <type>0</type><numElements>128</numElements><pitch>245</pitch><radius>40000</radius>
    <motor><FOV>60000</FOV><radius>25000</radius><steps>120</steps><homeMethod>2</homeMethod></motor>
  </probe>
</probes></settings>
)";

inline void writeTestProbes(const ShippedDefaults& defaults)
{
    std::ofstream(defaults.folder.path() / "config" / "probes.xml") << kTestProbes;
}

// Started on the shipped defaults with the test probes, shut down after.
class StartedOnTestProbes : public ::testing::Test {
protected:
    explicit StartedOnTestProbes(simulators::PciSimulatedBoardConfig config = {.probeCodes = {1, 2, 31}})
        : defaults(config)
    {
    }
    void SetUp() override
    {
        writeTestProbes(defaults);
        ASSERT_EQ(defaults.startSdk(), 1);
    }
    void TearDown() override { lumboShutdown(); }

    ShippedDefaults defaults;
};

// Started on a board that images, the linear probe on connector 0 selected
// and B set up on display 0 of kWidth x kHeight; imaging stopped after.
class BModeOnTestProbes : public StartedOnTestProbes {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

protected:
    BModeOnTestProbes() : StartedOnTestProbes({.autoRun = true, .probeCodes = {1, 2, 31}}) {}
    void SetUp() override
    {
        StartedOnTestProbes::SetUp();
        ASSERT_EQ(lumboSelectProbe(1), 1);
        ASSERT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
        ASSERT_EQ(lumboSetDisplayDimensions(0, kWidth, kHeight), 1);
    }
    void TearDown() override
    {
        lumboStopImage();
        StartedOnTestProbes::TearDown();
    }
};

} // namespace lumbo_test
