#include "LumboFixture.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "sysutil/kvzPath.h"
#include "variables/VariableReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" int lumboProbeInfoFromC(int* elements, int* halfSteps, int* sensor);

namespace {

const char kProbes[] = R"(<?xml version="1.0"?>
<probes>
  <probe id="4" name="L40 Linear">
    <type>2</type><numElements>128</numElements><pitch>300</pitch><radius>0</radius>
    <transmitoffset>0</transmitoffset><pinOffset>3</pinOffset>
    <frequency><center>7500000</center><bandwidth>60</bandwidth></frequency>
    <support><tempAngleSensor>1</tempAngleSensor></support>
  </probe>
  <probe id="9" name="M3 Motor">
    <type>0</type><numElements>192</numElements><pitch>245</pitch><radius>40000</radius>
    <motor><FOV>60000</FOV><radius>25000</radius><steps>120</steps><homeMethod>1</homeMethod></motor>
  </probe>
  <probe id="12" name="">
    <numElements>64</numElements>
  </probe>
</probes>
)";

class ProbeAndPresetTest : public lumbo_test::LumboTest {
protected:
    void SetUp() override
    {
        settings.write("probes.xml", kProbes);
        kvzPath::setPath(kvzPath::Settings, settings.path().wstring() + L"/");
        kvzPath::setPath(kvzPath::Imaging, presets.path().wstring() + L"/");
    }
    void TearDown() override
    {
        kvzPath::setPath(kvzPath::Settings, L"");
        kvzPath::setPath(kvzPath::Imaging, L"");
        VariableReader::m_probe = nullptr;
        LumboTest::TearDown();
    }
    std::string preset(const std::string& name, const std::string& attributes)
    {
        return std::filesystem::path(presets.write(name, "<preset " + attributes + "><variables/></preset>"))
            .string();
    }

    ScratchFolder settings;
    ScratchFolder presets;
};

TEST_F(ProbeAndPresetTest, SelectingReadsTheDescriptionIntoAnEmptyProbe)
{
    EXPECT_EQ(lumboGetCurrentProbeID(), -1);
    LumboProbeInfo info{};
    info.elements = 77;
    EXPECT_EQ(lumboGetProbeInfo(&info), 0);
    EXPECT_EQ(info.elements, 77) << "left alone without a probe";

    ASSERT_EQ(lumboSelectProbe(9), 1);
    EXPECT_EQ(lumboGetCurrentProbeID(), 9);
    ASSERT_EQ(lumboGetProbeInfo(&info), 1);
    EXPECT_EQ(info.elements, 192);
    EXPECT_EQ(info.pitch, 245);
    EXPECT_EQ(info.radius, 40000);
    EXPECT_EQ(info.motorized, 1);
    EXPECT_EQ(info.motorFov, 60000);
    EXPECT_EQ(info.motorRadius, 25000);
    EXPECT_EQ(info.motorHalfSteps, 240);
    EXPECT_EQ(info.motorSensor, 1);
    EXPECT_EQ(info.temperatureSensor, 0);
    EXPECT_EQ(VariableReader::m_probe, &lumbo::LumboState::Get().currentProbe);

    // The linear probe names no motor: it must not keep the motor probe's.
    ASSERT_EQ(lumboSelectProbe(4), 1);
    ASSERT_EQ(lumboGetProbeInfo(&info), 1);
    EXPECT_EQ(info.elements, 128);
    EXPECT_EQ(info.motorized, 0);
    EXPECT_EQ(info.motorHalfSteps, 0);
    EXPECT_EQ(info.temperatureSensor, 1);
    const KvzProbe& current = lumbo::LumboState::Get().currentProbe;
    EXPECT_EQ(current.m_pinOffset, 3);
    EXPECT_EQ(current.m_centerFrequency, 7500000);
    EXPECT_EQ(current.m_frequencyBandwidth, 60);
    EXPECT_EQ(current.getName(), L"L40 Linear");

    // An unknown code, or no probes.xml: refused, the probe kept.
    EXPECT_EQ(lumboSelectProbe(5), 0);
    kvzPath::setPath(kvzPath::Settings, presets.path().wstring() + L"/");
    EXPECT_EQ(lumboSelectProbe(9), 0);
    EXPECT_EQ(lumboGetCurrentProbeID(), 4);
}

TEST_F(ProbeAndPresetTest, ProbeNamesFitTheBufferWithTheirZero)
{
    const std::string name = "L40 Linear";
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lumboGetProbeName(buffer, static_cast<int>(name.size()), 4), 0) << "no room for the zero";
    EXPECT_EQ(buffer[0], '#');
    ASSERT_EQ(lumboGetProbeName(buffer, static_cast<int>(name.size()) + 1, 4), 1);
    EXPECT_EQ(std::string(buffer), name);
    EXPECT_EQ(lumboGetProbeName(buffer, sizeof buffer, 12), 0) << "empty name";
    EXPECT_EQ(lumboGetProbeName(buffer, sizeof buffer, 5), 0) << "unknown code";
    EXPECT_EQ(lumboGetCurrentProbeID(), -1) << "naming selects nothing";
}

TEST_F(ProbeAndPresetTest, PresetProbeCodesAndMasters)
{
    const std::string single = preset("single.xml", R"(probe="4" master="1")");
    const std::string triple = preset("triple.xml", R"(probe="4, 9,12" master="0")");
    int a = -7, b = -7, c = -7;
    ASSERT_EQ(lumboGetPresetProbeID(single.c_str(), &a, &b, &c), 1);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, -7) << "a single code writes only the first";
    EXPECT_EQ(c, -7);
    ASSERT_EQ(lumboGetPresetProbeID(triple.c_str(), &a, &b, &c), 1);
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({4, 9, 12}));
    EXPECT_EQ(lumboIsMasterPreset(single.c_str()), 1);
    EXPECT_EQ(lumboIsMasterPreset(triple.c_str()), 0);

    const std::string broken = std::filesystem::path(presets.write("broken.xml", "<preset probe=\"4\"")).string();
    EXPECT_EQ(lumboGetPresetProbeID(broken.c_str(), &a, &b, &c), 0);
    EXPECT_EQ(lumboGetPresetProbeID((single + ".missing").c_str(), &a, &b, &c), 0);
    EXPECT_EQ(lumboIsMasterPreset(broken.c_str()), 0);
}

TEST_F(ProbeAndPresetTest, FindMasterPresetByAnyOfItsCodes)
{
    preset("A-not-master.xml", R"(probe="7" master="0")");
    preset("b-master.xml", R"(probe="3,5,7" master="1")");
    preset("C-master.xml", R"(probe="7" master="1")");
    presets.write("a-broken.xml", "<preset");
    char buffer[64];
    ASSERT_EQ(lumboFindMasterPreset(buffer, sizeof buffer, 7), 1) << "the third code, in name order ignoring case";
    EXPECT_STREQ(buffer, "b-master.xml");
    ASSERT_EQ(lumboFindMasterPreset(buffer, sizeof buffer, 5), 1) << "the second code";
    EXPECT_STREQ(buffer, "b-master.xml");
    EXPECT_EQ(lumboFindMasterPreset(buffer, static_cast<int>(std::strlen("b-master.xml")), 5), 0);
    EXPECT_EQ(lumboFindMasterPreset(buffer, sizeof buffer, 8), 0);
}

TEST_F(ProbeAndPresetTest, ProbeInfoReadsTheSameFromC)
{
    ASSERT_EQ(lumboSelectProbe(9), 1);
    int elements = 0, halfSteps = 0, sensor = 0;
    ASSERT_EQ(lumboProbeInfoFromC(&elements, &halfSteps, &sensor), 1);
    EXPECT_EQ(elements, 192);
    EXPECT_EQ(halfSteps, 240);
    EXPECT_EQ(sensor, 1);
}

} // namespace
