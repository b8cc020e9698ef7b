/*
 * Runs the GPS tracking settings and calibration files through the code that interprets them. The
 * port tests write settings to a profile, build a GpsPortConfig from it and ask which port serves
 * a probe, needle or fiducial; -1 stands for none. The file tests put small XML lists in a scratch
 * folder and look entries up by sensor serial number, and one reads back a parameter file that was
 * written. The last test feeds named integers to the overrides and checks how they arrive, scaled,
 * in a calibration. Profile and paths are process-wide, so the fixture redirects them before each
 * test and restores them afterwards.
 */
#include "Zones/GpsCalibrationFiles.h"
#include "Zones/GpsCalibrationOverrides.h"
#include "Zones/GpsPortConfig.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <map>

#include <regex>
#include <string>
#include <vector>

namespace {

using Kind = GpsPortConfig::ProbeKind;

class GpsTrackingConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the first setting() call, or the values would go to whatever folder
        // the store used before.
        platform::ProfileStore::setFolder(folder.path());
        // The two folder names must agree with the relative names that the tests pass to
        // folder.write, since the lookups find their XML through these paths.
        kvzPath::setPath(kvzPath::TovixGps, folder.wide(L"/TovixGps/"));
        kvzPath::setPath(kvzPath::UserSettings, folder.wide(L"/UserSettings/"));
    }
    void TearDown() override
    {
        // Undoes both redirections while the scratch folder still exists; as a fixture member it
        // is destroyed only after TearDown.
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }
    static void setting(const wchar_t* name, const wchar_t* value)
    {
        // Port names and active flags share this one section, and fromProfile finds them by these
        // exact names.
        sysutil::WriteProfileStringW(L"Settings\\GPSTracking", name, value);
    }
    static void setting(const wchar_t* name, int value)
    {
        sysutil::WriteProfileInt(L"Settings\\GPSTracking", name, value);
    }

    ScratchFolder folder;
};

}  // namespace

TEST_F(GpsTrackingConfigTest, ProbePortFollowsTheProbeKindAndName)
{
    // One row holds the names and active flags of both probe ports, the probe looked for, and the
    // port expected.
    struct Case {
        const wchar_t* port0;
        const wchar_t* port1;
        int active0, active1;
        Kind kind;
        const wchar_t* name;
        int port;
    };
    // Linear probes go with "PRB-A41" and Other ones with "TEE". A Convex probe depends on its
    // name: "PRB-C1-5" and "PRB-C17" go to the "PRB-C17" port, but "C5-2" needs "PRB-B62" and gets
    // -1 when only "PRB-C17" and "PRB-A41" are there. When both ports carry the right name, an
    // inactive port 0 gives way to port 1.
    const Case cases[] = {
        {L"PRB-A41", L"PRB-B62", 1, 1, Kind::Linear, L"L12", 0},
        {L"PRB-B62", L"PRB-A41", 1, 1, Kind::Linear, L"L12", 1},
        {L"PRB-A41", L"PRB-A41", 0, 1, Kind::Linear, L"L12", 1},
        {L"PRB-A41", L"PRB-A41", 0, 0, Kind::Linear, L"L12", -1},
        {L"PRB-B62", L"PRB-C17", 1, 1, Kind::Convex, L"PRB-C1-5", 1},
        {L"PRB-B62", L"PRB-C17", 1, 1, Kind::Convex, L"PRB-C17", 1},
        {L"PRB-B62", L"PRB-C17", 1, 1, Kind::Convex, L"C5-2", 0},
        {L"PRB-C17", L"PRB-A41", 1, 1, Kind::Convex, L"C5-2", -1},
        {L"PRB-A41", L"TEE", 1, 1, Kind::Other, L"TEE7", 1},
        {L"Fiducial", L"PRB-A41", 1, 1, Kind::Other, L"TEE7", -1},
    };
    // Every row writes all four values, so nothing from the row before can decide the result.
    for (const auto& c : cases) {
        setting(L"ProbePort0", c.port0);
        setting(L"ProbePort1", c.port1);
        setting(L"ActivePort0", c.active0);
        setting(L"ActivePort1", c.active1);
        EXPECT_EQ(c.port, GpsPortConfig::fromProfile().probePort(c.kind, c.name))
            << c.port0 << " " << c.port1 << " " << c.name;
    }
    // Without settings: port 0 carries "PRB-A41", port 1 "PRB-B62".
    sysutil::DeleteProfileValue(L"Settings\\GPSTracking", L"ProbePort0");
    sysutil::DeleteProfileValue(L"Settings\\GPSTracking", L"ProbePort1");
    // The last row left both active flags at 1, so only the port names fall back to defaults here.
    EXPECT_EQ(0, GpsPortConfig::fromProfile().probePort(Kind::Linear, L"L12"));
    EXPECT_EQ(1, GpsPortConfig::fromProfile().probePort(Kind::Convex, L"C5-2"));
}

TEST_F(GpsTrackingConfigTest, NeedlePortFallsBackToAnActiveNeedle)
{
    struct Case {
        const wchar_t* needle2;
        const wchar_t* needle3;
        int active2, active3, lastUsed, port;
    };
    // The last used port wins if it is active and carries a needle: with biopsy needles on both, 3
    // gives 3. If it holds a fiducial, the other port is taken. A last used port of -1 or 7 names
    // no needle port, so the first active needle is taken, port 2 before port 3. Fiducials never
    // count as needles, hence -1 in the third and fourth rows.
    const Case cases[] = {
        {L"09mmBiopsy", L"09mmBiopsy", 1, 1, 3, 3},
        {L"09mmBiopsy", L"Fiducial", 1, 1, 3, 2},
        {L"Fiducial", L"Fiducial", 1, 1, 3, -1},
        {L"09mmBiopsy", L"Fiducial", 0, 1, 3, -1},
        {L"Fiducial", L"ETrax", 1, 1, 2, 3},
        {L"ETrax", L"ETrax", 1, 0, -1, 2},
        {L"ETrax", L"ETrax", 0, 1, -1, 3},
        {L"ETrax", L"ETrax", 1, 1, 7, 2},
    };
    for (const auto& c : cases) {
        setting(L"NeedlePort2", c.needle2);
        setting(L"NeedlePort3", c.needle3);
        setting(L"ActivePort2", c.active2);
        setting(L"ActivePort3", c.active3);
        const auto config = GpsPortConfig::fromProfile();
        EXPECT_EQ(c.port, config.needlePort(c.lastUsed)) << c.needle2 << " " << c.needle3 << " " << c.lastUsed;
    }
    setting(L"NeedlePort2", L"05mmNerve");
    setting(L"NeedlePort3", L"VirtuTRAX");
    const auto config = GpsPortConfig::fromProfile();
    EXPECT_EQ(GpsNeedle05mmNerve, config.needleTypeOn(2));
    EXPECT_EQ(GpsNeedleVirtuTRAX, config.needleTypeOn(3));
    // needlePort answers -1 when there is no needle, and that answer can be passed straight on: it
    // gives the unknown type.
    EXPECT_EQ(GpsNeedleUnknown, config.needleTypeOn(-1));
}

TEST_F(GpsTrackingConfigTest, FiducialPortsInPortOrder)
{
    setting(L"ProbePort0", L"Fiducial");
    setting(L"ProbePort1", L"Fiducial");
    setting(L"NeedlePort2", L"Fiducial");
    setting(L"NeedlePort3", L"Fiducial");
    // No active flag has been written in this test, so this also checks that a port without a flag
    // counts as active.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), GpsPortConfig::fromProfile().fiducialPorts());
    // Port 1 now drops out by its flag although its name is still "Fiducial", and port 2 drops out
    // by its name although it is active. That leaves 0 and 3.
    setting(L"ActivePort1", 0);
    setting(L"NeedlePort2", L"ETrax");
    EXPECT_EQ((std::vector<int>{0, 3}), GpsPortConfig::fromProfile().fiducialPorts());
    setting(L"ProbePort0", L"TEE");
    setting(L"ActivePort3", 0);
    EXPECT_TRUE(GpsPortConfig::fromProfile().fiducialPorts().empty());
}

TEST_F(GpsTrackingConfigTest, SensorListsMatchTheSerialNumber)
{
    // Serial 12 is listed twice to show that the first entry wins: 1.25 is expected below, not 9.
    // Serial 13 has no attributes besides its number, so it must come back as found with factor 1
    // and offset 0.
    folder.write("TovixGps/ConvexOldProbeList.xml",
                 R"(<list><probe sn_sensor="12" axialFactor="1.25" UpOffset="3.5"/><probe sn_sensor="13"/>)"
                 R"(<probe sn_sensor="12" axialFactor="9"/></list>)");
    // The second probe has no serial number at all; the query for -1 below must not match it.
    folder.write("TovixGps/probeLists.xml", R"(<list><probe sn_sensor="40"/><probe/></list>)");

    auto old = GpsCalibrationFiles::oldConvexEntry(12);
    EXPECT_TRUE(old.found);
    EXPECT_DOUBLE_EQ(1.25, old.axialFactor);
    EXPECT_DOUBLE_EQ(3.5, old.upOffset);
    old = GpsCalibrationFiles::oldConvexEntry(13);
    EXPECT_TRUE(old.found);
    EXPECT_DOUBLE_EQ(1, old.axialFactor);
    EXPECT_DOUBLE_EQ(0, old.upOffset);
    // An unlisted sensor still gets the neutral factor 1, so multiplying by it changes nothing.
    old = GpsCalibrationFiles::oldConvexEntry(14);
    EXPECT_FALSE(old.found);
    EXPECT_DOUBLE_EQ(1, old.axialFactor);

    EXPECT_TRUE(GpsCalibrationFiles::needsNoOffsets(40));
    EXPECT_FALSE(GpsCalibrationFiles::needsNoOffsets(-1));
    EXPECT_FALSE(GpsCalibrationFiles::needsNoOffsets(12));
}

TEST_F(GpsTrackingConfigTest, StoredOffsetsWithAndWithoutBase)
{
    EXPECT_FALSE(GpsCalibrationFiles::storedOffsets(5).found);  // no file
    // Sensor 5 has offsets only, while sensor 6 has a base too and appears twice. The later entry
    // with 99 must be ignored, so x stays 1.
    folder.write("UserSettings/TovixGPSProbeCalibration.xml", R"(<probe_params>
<probe sn_sensor="5"><offsets><valueX>1.5</valueX><valueY>2</valueY><valueZ>3</valueZ><valueA>4</valueA>
<valueE>5</valueE><valueR>6</valueR></offsets></probe>
<probe sn_sensor="6"><offsets><valueX>1</valueX></offsets><base><valueX>7</valueX><valueR>-8.25</valueR></base></probe>
<probe sn_sensor="6"><offsets><valueX>99</valueX></offsets></probe>
</probe_params>)");
    auto stored = GpsCalibrationFiles::storedOffsets(5);
    EXPECT_TRUE(stored.found);
    EXPECT_FALSE(stored.baseFound);
    EXPECT_DOUBLE_EQ(1.5, stored.offsets.x);
    EXPECT_DOUBLE_EQ(6, stored.offsets.r);
    stored = GpsCalibrationFiles::storedOffsets(6);
    EXPECT_TRUE(stored.found);
    EXPECT_TRUE(stored.baseFound);
    EXPECT_DOUBLE_EQ(1, stored.offsets.x);
    EXPECT_DOUBLE_EQ(7, stored.base.x);
    EXPECT_DOUBLE_EQ(-8.25, stored.base.r);
    EXPECT_FALSE(GpsCalibrationFiles::storedOffsets(7).found);
}

TEST_F(GpsTrackingConfigTest, ParamsFileWritesEveryNumberWithFifteenDecimals)
{
    const std::wstring path = folder.file("gps_params.xml");
    // The numbers are exact in binary, so the fifteen decimals end in plain zeros with no rounding
    // digits.
    ASSERT_TRUE(GpsCalibrationFiles::WriteGpsParamsFile(path, XVector3by1(1.5, -2, 0.125), XVector3by1(3, 4, 5)));
    // The layout between elements is the writer's; the elements and numbers are ours.
    const std::string text =
        std::regex_replace(readFileBytes(folder.path() / "gps_params.xml"), std::regex(">\\s+<"), "><");
    EXPECT_NE(std::string::npos, text.find("<gps_params>")) << text;
    EXPECT_NE(std::string::npos, text.find("<middlePointOffset><value0>1.500000000000000</value0>"
                                           "<value1>-2.000000000000000</value1>"
                                           "<value2>0.125000000000000</value2></middlePointOffset>"))
        << text;
    // The closing tag ties this 5 to the needle tip, the second vector passed in.
    EXPECT_NE(std::string::npos, text.find("<value2>5.000000000000000</value2></needleTipOffset>")) << text;
    EXPECT_NE(std::string::npos, text.find("holeStartDist=\"0.000000000000000\"")) << text;
    EXPECT_NE(std::string::npos, text.find("holeEndDist=\"0.000000000000000\"")) << text;
    // Nobody created the folder "missing", so the writer has to report failure instead of making
    // it.
    EXPECT_FALSE(GpsCalibrationFiles::WriteGpsParamsFile(folder.file("missing/gps_params.xml"), XVector3by1(),
                                                         XVector3by1()));
}

TEST_F(GpsTrackingConfigTest, OverridesReplaceTheCalibrationScaledFromTheirVariables)
{
    // The scale factors are in thousandths, so 1250 becomes 1.25. The up offsets and the
    // compensation value are in hundredths: -150 becomes -1.5 and 330 becomes 3.3. Start, full and
    // the A and E values pass through unscaled. The two switches are 0 here because their default
    // is 1.
    const std::map<std::string, int> variables = {
        {"GPS Scale Factor", 1250},     {"GPS 21 Scale Factor", 800},   {"GPS Up Offset", -150},
        {"GPS 21 Up Offset", 25},       {"GPS Use Compensation", 0},    {"Use Transform Matrix", 0},
        {"GPS Compensation Value", 330}, {"GPS Compensation Start", 80}, {"GPS Compensation Full", 110},
        {"GPS Comp Start A Value", 1},  {"GPS Comp Start E Value", 2},  {"GPS Comp End A Value", 3},
        {"GPS Comp End E Value", 4},
    };
    // The overrides get their numbers only through this callback, which must hand back the
    // fallback for a name it does not know.
    const auto overrides = GpsCalibrationOverrides::read([&](const char* name, int fallback) {
        const auto found = variables.find(name);
        return found == variables.end() ? fallback : found->second;
    });
    CProbeCalibration calibration;
    // The second argument is what getBMRTFlag returns afterwards.
    overrides.applyTo(calibration, true);
    EXPECT_FLOAT_EQ(1.25f, static_cast<float>(calibration.getAxialOffsetFactor()));
    EXPECT_FLOAT_EQ(0.8f, static_cast<float>(calibration.getGa21AxialOffsetFactor()));
    EXPECT_FLOAT_EQ(-1.5f, static_cast<float>(calibration.getOtherNeedleUpOffset()));
    EXPECT_FLOAT_EQ(0.25f, static_cast<float>(calibration.getNerveNeedleUpOffset()));
    EXPECT_EQ(0, calibration.getUseCompensation());
    EXPECT_EQ(0, calibration.getUseTransform());
    EXPECT_TRUE(calibration.getBMRTFlag());
    EXPECT_FLOAT_EQ(3.3f, static_cast<float>(calibration.getCompensationValue()));
    EXPECT_EQ(80, calibration.getCompensationStart());
    EXPECT_EQ(110, calibration.getCompensationFull());
    EXPECT_EQ(1, calibration.getCompStartAValue());
    EXPECT_EQ(2, calibration.getCompStartEValue());
    EXPECT_EQ(3, calibration.getCompEndAValue());
    EXPECT_EQ(4, calibration.getCompEndEValue());

    // Without variables: factors 1, no offsets, compensation on from 90 to 120.
    const auto defaults = GpsCalibrationOverrides::read([](const char*, int fallback) { return fallback; });
    // The same calibration is used again on purpose: the defaults must overwrite what the first
    // set left, such as the start going from 80 back to 90.
    defaults.applyTo(calibration, false);
    EXPECT_DOUBLE_EQ(1, calibration.getAxialOffsetFactor());
    EXPECT_DOUBLE_EQ(0, calibration.getOtherNeedleUpOffset());
    EXPECT_EQ(1, calibration.getUseCompensation());
    EXPECT_EQ(1, calibration.getUseTransform());
    EXPECT_FALSE(calibration.getBMRTFlag());
    EXPECT_EQ(90, calibration.getCompensationStart());
    EXPECT_EQ(120, calibration.getCompensationFull());
}
