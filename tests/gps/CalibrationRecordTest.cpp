/*
 * Checks how needle and probe calibrations load from XML elements, which defaults stand in for
 * absent items, and which text is thrown when a required child is missing. The XML is built as a
 * string and parsed by an XmlFixture, and its root goes to a constructor whose getters are then
 * compared. The probe tests share kProbeChildren and assemble their elements with probeElement.
 * Sensor matching, the type name tables and copying are covered as well.
 */
#include "gps/CNeedleCalibration.h"
#include "gps/CProbeCalibration.h"
#include "gps/XmlFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs construct and returns the wide text it throws. A run that throws nothing gives a
// placeholder, so the caller's comparison fails with a readable message; an exception of another
// type passes through to the test framework.
std::wstring thrownText(const auto& construct)
{
    try {
        construct();
    } catch (const wchar_t* text) {
        return text;
    }
    return L"(nothing thrown)";
}

TEST(NeedleCalibrationTest, ReadsEveryItemOfAFullElement)
{
    XmlFixture doc("<needle type=\"05mmNerve\" name=\"Nerve 5\" inPlaneCenteredTolerance=\"0.75\">"
                   "<needleTipOffset holeStartDist=\"2.5\" needleWidth=\"0.9\">"
                   "<value0>1.5</value0><value2>-3</value2></needleTipOffset>" +
                   valuesElement("middlePointOffset", {"-40", "0.25", "7"}) + "</needle>");
    ASSERT_TRUE(doc.ok());
    const CNeedleCalibration needle(doc.root());
    EXPECT_EQ(needle.getType(), GpsNeedle05mmNerve);
    EXPECT_EQ(needle.getName(), L"Nerve 5");
    EXPECT_EQ(needle.getInPlaneCenteredTolerance(), 0.75);
    EXPECT_EQ(needle.getInPlaneYellowTolerance(), 2.5);
    EXPECT_EQ(needle.getHoleStartDist(), 2.5);
    EXPECT_EQ(needle.getHoleEndDist(), -1.0);
    EXPECT_EQ(needle.getNeedleWidth(), 0.9);
    // value1 is left out of the XML, so the middle component is 0 while value0 and value2 keep
    // their own places.
    EXPECT_EQ(needle.getTip(), XVector3by1(1.5, 0, -3));
    EXPECT_EQ(needle.getMiddlePoint(), XVector3by1(-40, 0.25, 7));

    // Type names are case-sensitive: the small b makes the type unknown, but loading still
    // succeeds. Both offset children must exist, though they may be empty.
    XmlFixture unknown("<needle type=\"09mmbiopsy\"><needleTipOffset/><middlePointOffset/></needle>");
    const CNeedleCalibration lowerCase(unknown.root());
    EXPECT_EQ(lowerCase.getType(), GpsNeedleUnknown);
    EXPECT_EQ(lowerCase.getHoleStartDist(), -1.0);
}

TEST(NeedleCalibrationTest, MissingOffsetsThrowTheTipFirst)
{
    XmlFixture noTip("<needle type=\"ETrax\">" + valuesElement("middlePointOffset", {"1"}) + "</needle>");
    EXPECT_EQ(thrownText([&] { CNeedleCalibration n(noTip.root()); }), L"Loading needleTipOffset failed");
    XmlFixture noMiddle("<needle>" + valuesElement("needleTipOffset", {"1"}) + "</needle>");
    EXPECT_EQ(thrownText([&] { CNeedleCalibration n(noMiddle.root()); }), L"Loading middlePointOffset failed");
    XmlFixture neither("<needle/>");
    EXPECT_EQ(thrownText([&] { CNeedleCalibration n(neither.root()); }), L"Loading needleTipOffset failed");
}

// Listed in the order in which a missing child must be reported. The attribute and matrix test
// replaces entries 0, 1 and 6 by index, so reordering this list changes what it feeds.
const std::vector<std::string> kProbeChildren = {"probeCaliMatrix",     "planeOffset",        "planeOffset2",
                                                 "planeRotationAngle",  "planeRotationAngle2", "rightRotationAngle",
                                                 "rightRotationAngle2"};

// attributes is pasted straight after the tag name, so a non-empty value must begin with a space.
std::string probeElement(const std::string& attributes, const std::vector<std::string>& children)
{
    std::string xml = "<probe" + attributes + ">";
    // A bare name stands for an empty child, anything else is the child's XML.
    for (const std::string& child : children)
        xml += child.starts_with('<') ? child : "<" + child + "/>";
    return xml + "</probe>";
}

TEST(ProbeCalibrationTest, EachMissingChildThrowsItsOwnTextInTableOrder)
{
    for (size_t missing = 0; missing < kProbeChildren.size(); ++missing) {
        std::vector<std::string> children = kProbeChildren;
        // For missing 0 to 4 the last child is dropped as well, so two are absent and the earlier
        // one must be reported. For 5 and 6 the size after erase is 6, the condition below fails,
        // and just one child is absent.
        children.erase(children.begin() + missing);
        // A later missing child does not mask the earlier one.
        if (missing + 1 < children.size())
            children.pop_back();
        XmlFixture doc(probeElement("", children));
        const std::wstring expected =
            L"Loading " + std::wstring(kProbeChildren[missing].begin(), kProbeChildren[missing].end()) + L" failed";
        EXPECT_EQ(thrownText([&] { CProbeCalibration p(doc.root()); }), expected);
    }
}

TEST(ProbeCalibrationTest, ElementWithoutAttributesTakesTheFileDefaults)
{
    XmlFixture doc(probeElement("", kProbeChildren));
    const CProbeCalibration probe(doc.root());
    EXPECT_EQ(probe.getProbeId(), -1);
    EXPECT_EQ(probe.getSensorSerialNum(), -1);
    EXPECT_EQ(probe.getAxialOffsetFactor(), 1.0);
    EXPECT_EQ(probe.get21GaAxialOffsetFactor(), 1.0);
    EXPECT_EQ(probe.getNerveNeedleUpOffset(), 0.0);
    EXPECT_EQ(probe.getOtherNeedleUpOffset(), 0.0);
    EXPECT_EQ(probe.getGreenXMarkDist(), 0.0);
    // A default-constructed probe has 1.5 here, whereas one loaded without GreenXMarkDist has 0,
    // so the two sets of defaults must stay separate.
    EXPECT_EQ(CProbeCalibration().getGreenXMarkDist(), 1.5);
    EXPECT_EQ(probe.getUseTransform(), 1);
    EXPECT_EQ(probe.getUseCompensation(), 1);
    EXPECT_TRUE(probe.getBMRTFlag());
    // An empty probeCaliMatrix child satisfies the loader and gives a zero matrix, not an
    // identity.
    EXPECT_TRUE(probe.getCaliMatrix().isZero());
}

TEST(ProbeCalibrationTest, ReadsAttributesMatrixByColumnsAndVectors)
{
    std::vector<std::string> children = kProbeChildren;
    // The values fill the matrix down its columns: value i goes to row i % 3, column i / 3,
    // counting from 0. The 4 has index 3 and so lands at (0, 1).
    children[0] = valuesElement("probeCaliMatrix", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    children[1] = valuesElement("planeOffset", {"0.5", "-1", "2"});
    children[6] = valuesElement("rightRotationAngle2", {"10", "20"});
    XmlFixture doc(probeElement(" id=\"12\" sn_sensor=\"345\" axialFactor=\"1.25\" Ga21AxialFactor=\"0.8\""
                                " Ga21SensorOffset=\"2\" OtherUpOffset=\"-1.5\" GreenXMarkDist=\"3\"",
                                children));
    const CProbeCalibration probe(doc.root());
    EXPECT_EQ(probe.getProbeId(), 12);
    EXPECT_EQ(probe.getSensorSerialNum(), 345);
    EXPECT_EQ(probe.getAxialOffsetFactor(), 1.25);
    EXPECT_EQ(probe.getGa21AxialOffsetFactor(), 0.8);
    // The XML name differs from the getter's: Ga21SensorOffset supplies this offset.
    EXPECT_EQ(probe.getNerveNeedleUpOffset(), 2.0);
    EXPECT_EQ(probe.getOtherNeedleUpOffset(), -1.5);
    EXPECT_EQ(probe.getGreenXMarkDist(), 3.0);
    const XMatrix3by3 m = probe.getCaliMatrix();
    EXPECT_EQ(m(0, 0), 1);
    EXPECT_EQ(m(1, 0), 2);
    EXPECT_EQ(m(2, 0), 3);
    EXPECT_EQ(m(0, 1), 4);
    EXPECT_EQ(m(2, 2), 9);
    EXPECT_EQ(probe.getPlaneOffset(), XVector3by1(0.5, -1, 2));
    EXPECT_EQ(probe.getRightRotationAngle2(), XVector3by1(10, 20, 0));

    children[0] = "<probeCaliMatrix><value1>5</value1></probeCaliMatrix>";
    XmlFixture single(probeElement("", children));
    XMatrix3by3 expected;
    expected.set(1, 0, 5);
    EXPECT_EQ(CProbeCalibration(single.root()).getCaliMatrix(), expected);
}

TEST(ProbeCalibrationTest, SensorMatchBySerialOrInclusiveRange)
{
    struct Case {
        const char* attributes;
        int serial;
        bool strict;
        bool expected;
    };
    // Without a serial the strict flag decides: 1234 matches when it is false and not when it is
    // true. A serial of 77 rejects 1234 even when not strict. Both range ends count, so 1000 and
    // 1234 match while 999 and 1235 do not. A maximum of -1 does not leave the range open, so 1100
    // is refused with a minimum of 1000.
    const Case cases[] = {
        {"", 1234, false, true},
        {"", 1234, true, false},
        {" sn_sensor=\"1234\"", 1234, true, true},
        {" sn_sensor=\"77\"", 1234, false, false},
        {" sn_sensor_min=\"1000\" sn_sensor_max=\"1234\"", 1234, true, true},
        {" sn_sensor_min=\"1000\" sn_sensor_max=\"1234\"", 1000, false, true},
        {" sn_sensor=\"5\" sn_sensor_min=\"1000\" sn_sensor_max=\"1234\"", 1235, false, false},
        {" sn_sensor=\"5\" sn_sensor_min=\"1000\" sn_sensor_max=\"1234\"", 999, false, false},
        {" sn_sensor=\"5\" sn_sensor_min=\"1000\" sn_sensor_max=\"-1\"", 1100, false, false},
    };
    for (const Case& c : cases) {
        XmlFixture doc(probeElement(c.attributes, kProbeChildren));
        EXPECT_EQ(CProbeCalibration(doc.root()).isSensorMatch(c.serial, c.strict), c.expected)
            << c.attributes << " " << c.serial << " " << c.strict;
    }
}

TEST(CalibrationTypeTableTest, NamesMapBothWaysExactly)
{
    EXPECT_EQ(CNeedleCalibration::StringToType(L"09mmBiopsy"), GpsNeedle09mmBiopsy);
    EXPECT_EQ(CNeedleCalibration::StringToType(L"09mmbiopsy"), GpsNeedleUnknown);
    EXPECT_EQ(CNeedleCalibration::StringToType(L""), GpsNeedleUnknown);
    EXPECT_EQ(CNeedleCalibration::StringToType(L"VirtuTRAX"), GpsNeedleVirtuTRAX);
    // EXPECT_STREQ compares the characters; EXPECT_EQ on wide string pointers would compare
    // addresses.
    EXPECT_STREQ(CNeedleCalibration::TypeToString(GpsNeedleFiducial), L"Fiducial");
    EXPECT_STREQ(CNeedleCalibration::TypeToString(static_cast<GpsNeedleType>(13)), L"");
    EXPECT_STREQ(CNeedleCalibration::TypeToString(GpsNeedleUnknown), L"");
    EXPECT_STREQ(CProbeCalibration::TypeToString(GpsProbeTEE), L"TEE");
    EXPECT_EQ(CProbeCalibration::StringToType(L"PRB-C17"), GpsProbePRB_C17);
    EXPECT_EQ(CProbeCalibration::StringToType(L"Fiducial"), GpsProbeFiducial);
    EXPECT_EQ(CProbeCalibration::StringToType(L"tee"), GpsProbeUnknown);
}

TEST(ProbeCalibrationTest, SettersKeepTheirValuesAndCopiesCarryThem)
{
    CProbeCalibration probe;
    // The value passes through a float: widened to double it is about 0.1000000015, so it equals
    // the widened 0.1f and differs from the double 0.1.
    probe.setCompensationValue(0.1f);
    EXPECT_EQ(probe.getCompensationValue(), static_cast<double>(0.1f));
    EXPECT_NE(probe.getCompensationValue(), 0.1);
    probe.setCompEndEValue(70);
    probe.setBMRTFlag(false);
    CProbeCalibration copy;
    copy = probe;
    EXPECT_EQ(copy.getCompEndEValue(), 70);
    EXPECT_FALSE(copy.getBMRTFlag());
}

}  // namespace
