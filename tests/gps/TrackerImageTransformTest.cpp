/*
 * Checks the conversions between ultrasound image, tracker and fiducial frame, and the needle
 * figures that Transform works out for each tracking cycle. Calibrations are built from XML and
 * handed over with SetProbeCaliParams, GetNeedleInfo then runs a cycle with the sensor records,
 * and results are read from getGpsParams or the conversion calls. That order matters, because the
 * conversions use state left by the last cycle. ExactFrameTest uses a frame simple enough for
 * results in round numbers, while the later tests compare oblique poses with inverse conversions
 * and independent vector geometry.
 */
#include "gps/CFiducialDual.h"
#include "gps/CFiducialNone.h"
#include "gps/CFiducialSingle.h"
#include "gps/CNeedleCalibration.h"
#include "gps/CProbeCalibration.h"
#include "gps/NeedleGeometryReference.h"
#include "gps/ProfileScratch.h"
#include "gps/Transform.h"
#include "gps/XmlFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gpstest;
using kvz::gps::Params;
using kvz::gps::PosAngOffsets;
using kvz::gps::Transform;

std::string number(double v)
{
    return std::to_string(v);
}

// A probe calibration read from "probes.xml" form: the matrix by columns
// and the rotation angles and second plane offset given.
CProbeCalibration probeCalibration(const Vec& c0, const Vec& c1, const Vec& c2, const Vec& planeRotation2 = {},
                                   const Vec& rightRotation = {}, const Vec& rightRotation2 = {},
                                   const Vec& planeOffset2 = {})
{
    // Six decimals reach the XML, which is enough for the values used here. Vectors left out by
    // the caller are written as zeros.
    auto triple = [](const char* name, const Vec& v) {
        return valuesElement(name, {number(v[0]), number(v[1]), number(v[2])});
    };
    XmlFixture doc("<probe id=\"3\">" +
                   valuesElement("probeCaliMatrix", {number(c0[0]), number(c0[1]), number(c0[2]), number(c1[0]),
                                                     number(c1[1]), number(c1[2]), number(c2[0]), number(c2[1]),
                                                     number(c2[2])}) +
                   "<planeOffset/>" + triple("planeOffset2", planeOffset2) + "<planeRotationAngle/>" +
                   triple("planeRotationAngle2", planeRotation2) + triple("rightRotationAngle", rightRotation) +
                   triple("rightRotationAngle2", rightRotation2) + "</probe>");
    return CProbeCalibration(doc.root());
}

void useProbe(Transform& transform, const CProbeCalibration& calibration)
{
    // The two offsets count only with the first flag set, and 1.0 and 0.0 only with the second,
    // which makes them override the calibration's axial factor and needle offset. The last two
    // flags choose the loaded offsets and the STI kind of probe.
    transform.SetProbeCaliParams(calibration, PosAngOffsets{}, PosAngOffsets{}, false, false, 1.0, 0.0, false,
                                 false);
}

XVector3by1 vec(const Vec& v)
{
    return XVector3by1(v[0], v[1], v[2]);
}

void expectNear(const XVector3by1& actual, const XVector3by1& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Image (w, depth, lateral) maps to tracker (depth, lateral, w) exactly:
// the probe sensor sits at the transmitter with no turn and the image
// plane is z = 1.
class ExactFrameTest : public ::testing::Test {
protected:
    ExactFrameTest()
    {
        // The columns multiply w, depth and lateral in turn: w·(0, 0, 1) + depth·(1, 0, 0) +
        // lateral·(0, 1, 0) is (depth, lateral, w). Compensation is off until a test turns it on.
        calibration = probeCalibration({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
        calibration.setUseCompensation(0);
        calibration.setBMRTFlag(false);
        useProbe(transform, calibration);
        transform.SetImageDimension(40, 80);
        // One cycle runs here, so a test can convert points without running one itself.
        cycle(0, 0, 0);
    }

    void cycle(double a, double e, double r, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD* needle = nullptr,
               const IFiducial* fiducial = nullptr)
    {
        tagDOUBLE_ALL_TIME_STAMP_Q_RECORD probe = record({0, 0, 0}, 0, 0, 0);
        probe.a = a;
        probe.e = e;
        probe.r = r;
        transform.GetNeedleInfo(probe, needle, fiducial);
    }

    // The tracker point of an image point under the sensor at the origin.
    XVector3by1 forward(double depth, double lateral)
    {
        XMatrix3by3 identity;
        // The rotation passed is the identity whatever angles the last cycle had. Those angles
        // therefore act through the compensation alone, and a difference from (depth, lateral, 1)
        // is the compensation itself.
        return transform.UImagePtToTrPt(XVector3by1(1, depth, lateral), identity.identity(), XVector3by1());
    }

    // The roll compensation's azimuth and elevation window.
    void openWindow(int start, int end)
    {
        calibration.setCompStartAValue(start);
        calibration.setCompEndAValue(end);
        calibration.setCompStartEValue(start);
        calibration.setCompEndEValue(end);
    }

    CProbeCalibration calibration;
    Transform transform;
};

TEST_F(ExactFrameTest, RollCompensationTapersNearTheWindowEdges)
{
    calibration.setUseCompensation(1);
    openWindow(0, 100);
    useProbe(transform, calibration);
    struct Case {
        double a, e, r, shift;
    };
    // The shifts are 1.2 times one weight each for azimuth, elevation and roll. Azimuth fades over
    // 20 degrees at both ends of the window, elevation only at the upper end: 10 degrees gives
    // half for azimuth but full weight for elevation. Roll 30 and 150 give half, 180 and -90
    // nothing. The weights multiply: azimuth 5 and elevation 95 give 1.2 · 0.25 · 0.25 = 0.075.
    const Case cases[] = {
        {50, 50, 90, 1.2},  {10, 50, 90, 0.6},  {90, 50, 90, 0.6},  {50, 90, 90, 0.6}, {50, 10, 90, 1.2},
        {0, 50, 90, 0.0},   {50, 100, 90, 0.0}, {50, 50, 30, 0.6},  {50, 50, 60, 1.2}, {50, 50, 120, 1.2},
        {50, 50, 150, 0.6}, {50, 50, 180, 0.0}, {50, 50, -90, 0.0}, {5, 95, 90, 0.075},
    };
    for (const Case& c : cases) {
        cycle(c.a, c.e, c.r);
        expectNear(forward(30, 4), XVector3by1(30, 4 + c.shift, 1), 1e-12);
    }
}

TEST_F(ExactFrameTest, DepthDependentRollCompensationSkipsRollsSixtyAndOneTwenty)
{
    calibration.setUseCompensation(2);
    calibration.setBMRTFlag(true);
    openWindow(0, 100);
    useProbe(transform, calibration);
    struct Case {
        double r, depth, lateral;
    };
    // The lateral shift grows with depth and differs by side: at depth 30, roll 90 adds 30 / 150 ·
    // 3 = 0.6 and roll -90 takes off 30 / 150 · 5 = 1. The depth is divided by 0.99 as well. Rolls
    // 30 and -150 apply half of both corrections, and at 60, 120 and -180 the point stays where it
    // is.
    const Case cases[] = {
        {60, 30, 4},
        {120, 30, 4},
        {-180, 30, 4},
        {90, 30 / 0.99, 4 + 30.0 / 150 * 3},
        {-90, 30 / 0.99, 4 - 30.0 / 150 * 5},
        {30, 30 / (1 - 0.005), 4 + 30.0 / 150 * 3 * 0.5},
        {-150, 30 / (1 - 0.005), 4 - 30.0 / 150 * 5 * 0.5},
    };
    for (const Case& c : cases) {
        cycle(50, 50, c.r);
        expectNear(forward(30, 4), XVector3by1(c.depth, c.lateral, 1), 1e-12);
    }
}

TEST_F(ExactFrameTest, DepthCompensationFollowsTheAzimuthAndTheAxialFactors)
{
    calibration.setCompensationStart(10);
    calibration.setCompensationFull(30);
    calibration.setCompensationValue(2.0f);
    struct Case {
        int mode;
        bool bmrt;
        double azimuth, shift;
    };
    // In mode 1 the shift rises from 0 at azimuth 10 to the full 2 at 30, and the sign of the
    // azimuth does not matter: 20 degrees gives (20 - 10) / (30 - 10) · 2 = 1. Mode 2 without the
    // BMRT flag expects 1.2, and mode 1 without it expects nothing.
    const Case cases[] = {
        {1, true, 40, 2},     {1, true, -40, 2}, {1, true, 20, 1}, {1, true, -20, 1}, {1, true, 5, 0},
        {0, true, 40, 0},     {2, false, 40, 1.2}, {1, false, 40, 0},
    };
    for (const Case& c : cases) {
        calibration.setUseCompensation(c.mode);
        calibration.setBMRTFlag(c.bmrt);
        useProbe(transform, calibration);
        cycle(c.azimuth, 0, 0);
        expectNear(forward(30, 4), XVector3by1(30 + c.shift, 4, 1), 1e-12);
    }

    // A probe of the STI kind is never compensated.
    calibration.setUseCompensation(1);
    calibration.setBMRTFlag(true);
    transform.SetProbeCaliParams(calibration, PosAngOffsets{}, PosAngOffsets{}, false, false, 1, 0, false, true);
    cycle(40, 0, 0);
    expectNear(forward(30, 4), XVector3by1(30, 4, 1), 1e-12);

    calibration.setUseCompensation(0);
    calibration.setAxialOffsetFactor(2);
    calibration.setOtherNeedleUpOffset(1);
    calibration.setGa21AxialOffsetFactor(4);
    calibration.setNerveNeedleUpOffset(2);
    useProbe(transform, calibration);
    // Depth becomes (depth + offset) / factor, here (10 + 1) / 2 = 5.5. The needle flag set in the
    // next step selects the other pair, (10 + 2) / 4 = 3. The override then gives (10 - 1) / 0.5 =
    // 18 even though that flag is still set.
    EXPECT_NEAR(forward(10, 0).x, 5.5, 1e-12);
    transform.SetNeedleCaliParams(CNeedleCalibration(), true);
    EXPECT_NEAR(forward(10, 0).x, 3.0, 1e-12);
    // The session's override replaces both factors and offsets.
    transform.SetProbeCaliParams(calibration, PosAngOffsets{}, PosAngOffsets{}, false, true, 0.5, -1, false, false);
    EXPECT_NEAR(forward(10, 0).x, 18.0, 1e-12);
}

TEST_F(ExactFrameTest, VerticalNeedleProjectionGivesTheLimitAngle)
{
    CNeedleCalibration needle;
    needle.setTip(XVector3by1(10, 0, -5));
    needle.setMiddlePoint(XVector3by1(-10, 0, 5));
    transform.SetNeedleCaliParams(needle, false);
    // With no turn the offsets simply add to the sensor position: the tip is at (40, 10, 5) and
    // the middle point at (20, 10, 15). Both have lateral position 10, so the projected needle has
    // no lateral extent to form a slope with, and the angle has to come out as the limit. A tip
    // deeper than the middle point gives -pi/2, a shallower one pi/2.
    const auto down = record({30, 10, 10}, 0, 0, 0, 2);
    cycle(0, 0, 0, &down);
    Params p = transform.getGpsParams();
    EXPECT_EQ(p.VertRadius, 40);
    EXPECT_EQ(p.VertLineNumber, 10);
    EXPECT_DOUBLE_EQ(p.AngleInPlane, -kPi / 2);

    needle.setTip(XVector3by1(-10, 0, -5));
    needle.setMiddlePoint(XVector3by1(10, 0, 5));
    transform.SetNeedleCaliParams(needle, false);
    cycle(0, 0, 0, &down);
    EXPECT_DOUBLE_EQ(transform.getGpsParams().AngleInPlane, kPi / 2);

    // Level needles: towards smaller lateral positions 0, towards larger pi.
    needle.setTip(XVector3by1(0, 10, -5));
    // The tip is at lateral 20 and the middle point at 0, both at depth 30, and the angle is 0.
    // With the offsets exchanged below it is pi.
    needle.setMiddlePoint(XVector3by1(0, -10, 5));
    transform.SetNeedleCaliParams(needle, false);
    cycle(0, 0, 0, &down);
    EXPECT_DOUBLE_EQ(transform.getGpsParams().AngleInPlane, 0.0);
    needle.setTip(XVector3by1(0, -10, -5));
    needle.setMiddlePoint(XVector3by1(0, 10, 5));
    transform.SetNeedleCaliParams(needle, false);
    cycle(0, 0, 0, &down);
    EXPECT_DOUBLE_EQ(transform.getGpsParams().AngleInPlane, kPi);
}

TEST_F(ExactFrameTest, OffsetsAlongTheImageAndItsNormal)
{
    expectNear(transform.GetOffsetToImagePlane(0, 0, 2.5).GetPosition(), XVector3by1(0, 0, -2.5), 1e-12);
    // The arguments are lateral, depth and normal, while the tracker point has depth first, so (3,
    // 2, 0) becomes (2, 3, 0). A positive normal offset leads to smaller z in this frame. An
    // offset of zero cannot be told from a reset mark.
    expectNear(transform.GetOffsetToImagePlane(3, 2, 0).GetPosition(), XVector3by1(2, 3, 0), 1e-12);
    expectNear(transform.GetOffsetToImagePlane(3, 2, -1).GetPosition(), XVector3by1(2, 3, 1), 1e-12);
    EXPECT_TRUE(transform.GetOffsetToImagePlane(0, 0, 0).IsReset());
    EXPECT_EQ(transform.GetOffsetToImagePlane(1, 0, 0).GetID(), -1);
}

TEST_F(ExactFrameTest, MarksTravelBetweenImageAndFiducialFrame)
{
    // Declared before the fiducial, so the profile already has its own folder when the fiducial is
    // built and is put back only after the fiducial is gone.
    ProfileScratch profile;
    CFiducialSingle fiducial;
    fiducial.SetSensorRecord(0, record({5, 5, 0}, 30, 0, 0, 6));
    cycle(0, 0, 0, nullptr, &fiducial);
    EXPECT_EQ(transform.getGpsParams().fiducialQuality, 6);

    CGpsMark mark(2);
    transform.UsPtToGpsPt(&fiducial, kvz::gps::QRParams{40.5, -7.2}, mark, 1);
    EXPECT_EQ(mark.GetFiducial().m_size, 1);
    // Depth 40.5 and lateral -7.2 are the tracker point (40.5, -7.2, 1), and the sensor at (5, 5,
    // 0) is subtracted. Its azimuth of 30 has no effect: a single sensor contributes its position
    // only.
    expectNear(mark.GetPosition(), XVector3by1(35.5, -12.2, 1), 1e-12);
    const UPoint back = transform.GpsPtToUsPt(&fiducial, mark, 1);
    // Image points are whole numbers with lateral in x and depth in y, rounded to the nearest:
    // -7.2 becomes -7, and 40.5 goes up to 41.
    EXPECT_EQ(back.x, -7);
    EXPECT_EQ(back.y, 41);

    // Off the plane by 3 on the side its normal points away from.
    CGpsMark above(5);
    fiducial.BaseToFiducial(above, XVector3by1(10, 10, 4), XVector3by1(), 0);
    const CValue distance = transform.DistanceToPlane(&fiducial, above);
    EXPECT_NEAR(distance.getValue(), -3.0, 1e-12);
    EXPECT_EQ(distance.getUnit(), CValue::UNIT_MM);

    const CGpsMark centre = transform.GetImagePlaneCenter(&fiducial);
    EXPECT_EQ(centre.GetID(), -1);
    // The centre is given in the fiducial's frame, so it is converted back before it is compared
    // in tracker coordinates.
    expectNear(fiducial.BaseMarkToTransmitter(centre, 0), XVector3by1(40, 0, 1), 1e-12);
    EXPECT_TRUE(transform.GetImagePlaneCenter(nullptr).IsReset());

    // Without a fiducial nothing is stored and nothing comes back.
    CGpsMark untouched(7, XVector3by1(1, 2, 3));
    transform.UsPtToGpsPt(nullptr, kvz::gps::QRParams{10, 10}, untouched, 0);
    EXPECT_EQ(untouched.GetPosition(), XVector3by1(1, 2, 3));
    EXPECT_EQ(transform.BaseToTransmitter(nullptr, untouched, 0), XVector3by1());

    CNeedleCalibration needle;
    needle.setTip(XVector3by1(1, 2, 3));
    transform.SetNeedleCaliParams(needle, false);
    const auto needleRecord = record({10, 0, 0}, 90, 0, 0);
    cycle(0, 0, 0, &needleRecord, &fiducial);
    CGpsMark tip(1);
    transform.MarkNeedleTip(&fiducial, tip, 0);
    // The azimuth of 90 turns the tip offset (1, 2, 3) into (-2, 1, 3), and the sensor position
    // (10, 0, 0) is added.
    expectNear(fiducial.BaseMarkToTransmitter(tip, 0), XVector3by1(8, 1, 3), 1e-12);
}

TEST_F(ExactFrameTest, ProbeSensorOffsetsMoveTheImage)
{
    CFiducialNone none;
    // The cycle comes first so that the centre is read with the settings just handed over. With
    // CFiducialNone the mark's position can be compared as a tracker point.
    auto centre = [&] {
        cycle(0, 0, 0);
        return transform.GetImagePlaneCenter(&none).GetPosition();
    };
    const PosAngOffsets a{1, 1, 1, 0, 0, 0};
    const PosAngOffsets b{1, 1, 6, 90, 0, 0};
    // The sensor sits 5 mm lower and a quarter turn off from where the
    // calibration was made.
    const XVector3by1 offsetCentre(0, 40, 6);
    transform.SetProbeCaliParams(calibration, a, b, true, false, 1, 0, false, false);
    expectNear(centre(), offsetCentre, 1e-12);

    const kvz::gps::StoredOffsets storedA{1, 1, 1, 0, 0, 0};
    const kvz::gps::StoredOffsets storedB{1, 1, 6, 90, 0, 0};
    // The same offsets, now as loaded ones, have to be in place before the calibration is set with
    // the flag that uses them; the result must match the direct way.
    transform.LoadEEPROMParams(storedA, storedB);
    transform.SetProbeCaliParams(calibration, PosAngOffsets{}, PosAngOffsets{}, false, false, 1, 0, true, false);
    expectNear(centre(), offsetCentre, 1e-12);
    EXPECT_EQ(transform.getGpsParams().xEEprom, 1);
    EXPECT_EQ(transform.getGpsParams().baseAEeprom, 90);
    transform.ClearLoadedParams();
    cycle(0, 0, 0);
    // Clearing shows in the parameters after the next cycle. It resets xEEprom, while baseAEeprom
    // keeps the 90 loaded before.
    EXPECT_EQ(transform.getGpsParams().xEEprom, 0);
    EXPECT_EQ(transform.getGpsParams().baseAEeprom, 90);

    transform.SetProbeCaliParams(calibration, a, b, false, false, 1, 0, false, false);
    expectNear(centre(), XVector3by1(40, 0, 1), 1e-12);
    // The calibration's own switch takes precedence: with it at 0 the offsets are ignored although
    // the flag asks for them.
    calibration.setUseTransform(0);
    transform.SetProbeCaliParams(calibration, a, b, true, false, 1, 0, false, false);
    expectNear(centre(), XVector3by1(40, 0, 1), 1e-12);
}

TEST_F(ExactFrameTest, QualitiesStayUnknownWithoutReadings)
{
    const Params fresh;
    EXPECT_EQ(fresh.probeQuality, 9999);
    EXPECT_EQ(fresh.needleQuality, 9999);
    EXPECT_EQ(fresh.fiducialQuality, 9999);

    // A record with zero position and angles counts as no reading, so its quality of 4 must not
    // get through. The dual fiducial has been given no sensor records either.
    const auto atOrigin = record({0, 0, 0}, 0, 0, 0, 4);
    ProfileScratch profile;
    CFiducialDual empty;
    transform.GetNeedleInfo(atOrigin, &atOrigin, &empty);
    Params p = transform.getGpsParams();
    EXPECT_EQ(p.probeQuality, 9999);
    EXPECT_EQ(p.needleQuality, 9999);
    EXPECT_EQ(p.fiducialQuality, 9999);

    const auto probe = record({1, 0, 0}, 0, 0, 0, 4);
    const auto needle = record({0, 0, 2}, 0, 0, 0, 5);
    CFiducialNone none;
    transform.GetNeedleInfo(probe, &needle, &none);
    p = transform.getGpsParams();
    EXPECT_EQ(p.probeQuality, 4);
    EXPECT_EQ(p.needleQuality, 5);
    // Working without a fiducial sensor by choice gives quality 0, whereas no fiducial object at
    // all gives 9999.
    EXPECT_EQ(p.fiducialQuality, 0);
    transform.GetNeedleInfo(probe, nullptr, nullptr);
    EXPECT_EQ(transform.getGpsParams().needleQuality, 9999);
    EXPECT_EQ(transform.getGpsParams().fiducialQuality, 9999);
}

TEST(TrackerImageTransformTest, ImageAndTrackerConversionsAreInverses)
{
    struct Setup {
        int mode;
        bool bmrt;
        double roll;
    };
    const Vec probePosition{80, -40, 210};
    // The six cases combine the modes with rolls on both sides. Azimuth 25 and elevation -15 lie
    // inside the window of -60 to 60, and 25 also lies between the start of 5 and the full value
    // at 40, so compensation is only partly applied there.
    for (const Setup& s : {Setup{0, false, 90}, Setup{1, true, 90}, Setup{2, true, 90}, Setup{2, true, -100},
                           Setup{2, false, 140}, Setup{1, true, 20}}) {
        SCOPED_TRACE(testing::Message() << "mode " << s.mode << " roll " << s.roll);
        CProbeCalibration calibration =
            probeCalibration({4, -2, 30}, {0.1, 0.2, 0.97}, {0.98, -0.1, 0.05}, {5, -10, 20}, {-3, 4, 12},
                             {7, 0, -6}, {1.5, -2, 0.5});
        calibration.setUseCompensation(s.mode);
        calibration.setBMRTFlag(s.bmrt);
        calibration.setCompStartAValue(-60);
        calibration.setCompEndAValue(60);
        calibration.setCompStartEValue(-60);
        calibration.setCompEndEValue(60);
        calibration.setCompensationStart(5);
        calibration.setCompensationFull(40);
        calibration.setCompensationValue(1.5f);
        calibration.setAxialOffsetFactor(1.1);
        calibration.setOtherNeedleUpOffset(0.7);
        Transform transform;
        transform.SetProbeCaliParams(calibration, PosAngOffsets{1, 2, 3, 10, 20, 30},
                                     PosAngOffsets{-2, 0.5, 1, 15, 25, 28}, true, false, 1, 0, false, false);
        const auto probe = record(probePosition, 25, -15, s.roll, 3);
        // The cycle has to run before the conversions, since the compensation follows its angles;
        // both directions then work with the same state.
        transform.GetNeedleInfo(probe, nullptr, nullptr);
        const XMatrix3by3 rotation(probe);
        const XMatrix3by3 inverseRotation = XMatrix3by3::invert(rotation);
        const XMatrix3by3 inverseCalibration = XMatrix3by3::invert(transform.GetCaliProbe());
        // The last point has w = 1.2 and so lies outside the image plane; the way back must
        // recover that too.
        for (const XVector3by1& image :
             {XVector3by1(1, 0, 0), XVector3by1(1, 35, -12), XVector3by1(1, 120, 40), XVector3by1(1.2, 60, 3)}) {
            const XVector3by1 tracker = transform.UImagePtToTrPt(image, rotation, vec(probePosition));
            const XVector3by1 back =
                transform.TrPtToUImagePt(tracker, inverseRotation, vec(probePosition), inverseCalibration);
            expectNear(back, image, 1e-9);
        }
    }
}

TEST(TrackerImageTransformTest, CycleResultsMatchPlainVectorGeometry)
{
    // Tolerance for the comparison, mm and radians.
    constexpr double kTolerance = 1e-8;
    // The depth and lateral columns are perpendicular unit vectors, so image distances are
    // millimetres and their cross product, (0, 0.8, -0.6), already has length 1. No compensation
    // is applied, because the reference geometry has none.
    const ImageFrame frame{rotation(30, 20, -40), {100, -50, 200}, {5, -30, 10}, {0, 0.6, 0.8}, {1, 0, 0}};
    CProbeCalibration calibration = probeCalibration(frame.c0, frame.c1, frame.c2);
    calibration.setUseCompensation(0);
    Transform transform;
    useProbe(transform, calibration);
    transform.SetImageDimension(38, 120);
    CNeedleCalibration needle;
    needle.setTip(XVector3by1(3, 0.5, 0));
    needle.setMiddlePoint(XVector3by1(-60, 1, 0.5));
    transform.SetNeedleCaliParams(needle, false);
    const auto probe = record(frame.position, 30, 20, -40, 3);

    struct Pose {
        Vec tipInImage;  // (normal offset, depth, lateral) of the needle sensor
        double a, e, r;
    };
    const Pose poses[] = {
        {{8, 60, 5}, 10, 40, 0},    {{-8, 60, 5}, 10, 40, 0},   {{5, 30, -10}, 150, -25, 30},
        {{-3, 90, 12}, -70, 65, 80}, {{12, 45, 0}, 95, 5, -60},   {{2, 75, -15}, -160, -50, 10},
    };
    const Vec unitNormal = scale(times(frame.rotation, cross(frame.c1, frame.c2)), 1.0);
    int negativeDistances = 0, negativeSurfaceAngles = 0;
    for (const Pose& pose : poses) {
        SCOPED_TRACE(testing::Message() << "needle angles " << pose.a << " " << pose.e << " " << pose.r);
        // The sensor is placed relative to the image: first the point in the plane at this depth
        // and lateral position, then out along the normal by the signed offset.
        const Vec sensor = add(frame.tracker(1, pose.tipInImage[1], pose.tipInImage[2]),
                               scale(unitNormal, pose.tipInImage[0]));
        const Mat needleRotation = rotation(pose.a, pose.e, pose.r);
        const auto needleRecord = record(sensor, pose.a, pose.e, pose.r, 4);
        // Tip and middle point are worked out with the helper vectors, not with Transform. The
        // needle offsets repeat those given to the calibration above and have to be changed
        // together with them.
        const Vec tip = add(times(needleRotation, {3, 0.5, 0}), sensor);
        const Vec middle = add(times(needleRotation, {-60, 1, 0.5}), sensor);

        transform.GetNeedleInfo(probe, &needleRecord, nullptr);
        const Params p = transform.getGpsParams();
        const ReferenceParams expected = needleReference(frame, 38, tip, middle);
        EXPECT_NEAR(p.InterLineNumber, expected.InterLineNumber, kTolerance);
        EXPECT_NEAR(p.InterRadius, expected.InterRadius, kTolerance);
        EXPECT_NEAR(p.AngleOutPlane, expected.AngleOutPlane, kTolerance);
        EXPECT_NEAR(p.AngleInPlane, expected.AngleInPlane, kTolerance);
        EXPECT_NEAR(p.surfaceAngle, expected.surfaceAngle, kTolerance);
        EXPECT_NEAR(p.Distance, expected.Distance, kTolerance);
        EXPECT_NEAR(p.projectedDistance, expected.projectedDistance, kTolerance);
        EXPECT_NEAR(p.VertLineNumber, expected.VertLineNumber, kTolerance);
        EXPECT_NEAR(p.VertRadius, expected.VertRadius, kTolerance);
        EXPECT_NEAR(p.sideDistance1, expected.sideDistance1, kTolerance);
        EXPECT_NEAR(p.sideDistance2, expected.sideDistance2, kTolerance);
        EXPECT_EQ(p.probeQuality, 3);
        EXPECT_EQ(p.needleQuality, 4);
        // The comparison adds 1 for a negative value. Between 1 and 5 out of six poses must be
        // negative, so a table changed to cover one sign only fails below.
        negativeDistances += expected.Distance < 0;
        negativeSurfaceAngles += expected.surfaceAngle < 0;
    }
    // The table reaches both sides of the plane and both turns of the needle.
    EXPECT_GT(negativeDistances, 0);
    EXPECT_LT(negativeDistances, 6);
    EXPECT_GT(negativeSurfaceAngles, 0);
    EXPECT_LT(negativeSurfaceAngles, 6);
}

TEST(TrackerImageTransformTest, AnglesComeBackFromTheirRotation)
{
    // The angles can be compared directly because elevation stays within 90 degrees and azimuth
    // and roll within 180; beyond that, a different triple could describe the same rotation.
    const Vec cases[] = {
        {0, 0, 0},        {30, 20, -40},   {170, -35, 120}, {-170, 10, -150}, {95, 5, 100},  {-100, -30, -95},
        {45, 75, 10},     {45, -75, 10},   {20, 89.5, -30}, {-60, -89.5, 45}, {10, 89.99, 5}, {135, -89.99, -170},
    };
    const Transform transform;
    for (const Vec& c : cases) {
        XMatrix3by3 m;
        m.rotateZYX(c[0], c[1], c[2]);
        XVector3by1 angles;
        EXPECT_EQ(transform.CalculateAER(angles, m), 1);
        // Close to an elevation of 90, azimuth and roll turn about nearly the same axis and are
        // hard to separate, which costs precision. This concerns the cases at 89.99; those at 89.5
        // still have to meet 1e-8.
        const double tolerance = std::fabs(c[1]) > 89.9 ? 1e-5 : 1e-8;
        expectNear(angles, vec(c), tolerance);
    }
}

}  // namespace
