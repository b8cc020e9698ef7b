/*
 * Drives the needle calibration steps of a session on a simulated tracker and compares the
 * resulting vectors with ones computed here from known poses. InitMemory sets up the sample store,
 * samples arrive on channel 2, and CalibrateNeedleTip solves for the tip. Later steps read one
 * pose at a time and carry a recorded tracker point into the sensor's frame. A pose maps a
 * sensor-frame vector v to R·v + p, so the expected middle point is turnBack applied to the
 * recorded point minus p.
 */
#include "SimulatedTrackerSession.h"
#include "TrackerTestRecords.h"

#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gpstest::Mat;
using gpstest::Vec;
using kvz::gps::Dll;
using Record = tagDOUBLE_ALL_TIME_STAMP_Q_RECORD;

// m·v, or its inverse (the transpose) times v.
Vec turn(const Mat& m, const Vec& v, bool back = false)
{
    Vec out{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            out[i] += (back ? m[k][i] : m[i][k]) * v[k];
    return out;
}

Vec turnBack(const Mat& m, const Vec& v)
{
    return turn(m, v, true);
}

Vec minus(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec plus(const Vec& a, const Vec& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

void expectNear(const XVector3by1& got, const Vec& want, double tolerance)
{
    EXPECT_NEAR(got.x, want[0], tolerance);
    EXPECT_NEAR(got.y, want[1], tolerance);
    EXPECT_NEAR(got.z, want[2], tolerance);
}

// A sensor pose: its rotation and position.
struct Pose {
    Mat rotation;
    Vec position;
    Record record() const { return gpstest::record(position, rotation); }
};

class NeedleCalibration : public ::testing::Test {
protected:
    NeedleCalibration()
    {
        sim.tracker->setOpen(true);
        session = Dll::getInstance(false);
    }

    // Channel 2 answers the records in turn, and each is taken as a sample.
    void sample(const std::vector<Record>& records)
    {
        // The script holds its own copy of records, so it stays valid after a temporary list
        // passed by the caller is gone. The index wraps round by the list's size, so the list must
        // not be empty.
        sim.tracker->setScript(2, [records](uint64_t n) { return records[n % records.size()]; });
        for (size_t i = 0; i < records.size(); ++i)
            session->GetSensorPosition(kvz::gps::Sensor2, kvz::gps::Sensor2);
    }

    void place(uint16_t channel, const Pose& pose) { sim.tracker->setRecord(channel, pose.record()); }

    SimulatedTrackerSession sim;
    // Obtained from Dll::getInstance and not freed by the fixture.
    Dll* session = nullptr;
};

const Vec kTip{3.0, -2.0, 150.0};
const Vec kDimple{10.0, 20.0, 30.0};

// The needle turned about its tip resting in the dimple.
Record pivoting(double a, double e, double r)
{
    // The position is chosen so that R·kTip + p equals kDimple for any angles. With no rotation it
    // is (10 - 3, 20 + 2, 30 - 150) = (7, 22, -120).
    const Mat rot = gpstest::rotation(a, e, r);
    return gpstest::record(minus(kDimple, turn(rot, kTip)), rot);
}

TEST_F(NeedleCalibration, PivotingAboutTheTipGivesTheTipBack)
{
    // The three angles range over 99, 30 and 32 degrees. Turning like this is what makes the tip
    // solvable, as the test with one rotation shows.
    std::vector<Record> records;
    for (int i = 0; i < 12; ++i)
        records.push_back(pivoting(-50 + 9.0 * i, -25 + 5.0 * (i % 7), 30 - 8.0 * (i % 5)));
    // Two test samples that do not pivot about the dimple.
    records.push_back(gpstest::record({500, 0, 0}, 0, 0, 0));
    records.push_back(gpstest::record({0, 500, 0}, 90, 0, 0));
    // Of the 14 records 2 are set aside for testing, so the fit rests on the 12 pivoting ones and
    // the outliers do not disturb the tip.
    session->InitMemory(0, static_cast<int>(records.size()), 2, 0);
    sample(records);

    EXPECT_EQ(session->CalibrateNeedleTip(), 1);
    expectNear(session->GetNeedleTipVector(), kTip, 1e-6);
    EXPECT_EQ(session->CalibrateNeedleTip(), 0) << "the samples were used up";
}

TEST_F(NeedleCalibration, SamplesOfOneRotationLeaveTheStartValue)
{
    // With one shared rotation, R·tip is the same in all samples and drops out of their
    // differences, so they say nothing about the tip. The step still returns 1 and gives its start
    // value.
    std::vector<Record> records;
    for (int i = 0; i < 5; ++i)
        records.push_back(gpstest::record({10.0 * i, -3.0 * i, 7.0 + i}, 30, 15, -20));
    session->InitMemory(0, 5, 0, 0);
    sample(records);
    EXPECT_EQ(session->CalibrateNeedleTip(), 1);
    expectNear(session->GetNeedleTipVector(), {10.0, 30.0, -10.0}, 1e-9);
}

TEST_F(NeedleCalibration, TooFewSamplesLeaveTheTipAsItWas)
{
    // 6 samples less 1 for testing leaves 5 needed, so 4 are refused and a fifth is enough without
    // the sixth.
    session->InitMemory(0, 6, 1, 0);
    sample({pivoting(0, 0, 0), pivoting(40, 10, 0), pivoting(-30, 20, 10), pivoting(10, -20, 30)});
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(session->CalibrateNeedleTip(), 0); });
    EXPECT_EQ(linesWith(lines, L"Calibration needs 5 needle samples but has 4").size(), 1u);
    EXPECT_EQ(session->GetNeedleTipVector(), XVector3by1());
    sample({pivoting(5, 5, 5)});
    EXPECT_EQ(session->CalibrateNeedleTip(), 1) << "the samples were kept";
    expectNear(session->GetNeedleTipVector(), kTip, 1e-6);
}

// In the canal: the tip's tracker point at the first pose lies on the
// needle's axis at the second, and becomes the middle point there.
TEST_F(NeedleCalibration, CanalStepsCarryTheTipPointIntoTheNextPose)
{
    std::vector<Record> records;
    for (int i = 0; i < 8; ++i)
        records.push_back(pivoting(-40 + 11.0 * i, 10.0 * (i % 3), -5.0 * i));
    session->InitMemory(0, 8, 0, 0);
    sample(records);
    ASSERT_EQ(session->CalibrateNeedleTip(), 1);

    const Pose inCanal{gpstest::rotation(20, 5, 0), {50, 60, 70}};
    const Pose pushed{gpstest::rotation(22, 3, 10), {48, 61, 90}};
    place(2, inCanal);
    // Uses the tip found above, so the tip calibration has to come first. Step 3 then needs the
    // point recorded here.
    EXPECT_EQ(session->CalibrateNeedleStep2(), 1);
    place(2, pushed);
    EXPECT_EQ(session->CalibrateNeedleStep3(), 1);
    const Vec recorded = plus(turn(inCanal.rotation, kTip), inCanal.position);
    expectNear(session->GetMiddlePointVector(), turnBack(pushed.rotation, minus(recorded, pushed.position)), 1e-6);
}

TEST_F(NeedleCalibration, FixtureStepsUseTheFixedPointAndOffsetOnChannel1)
{
    // The expected values rest on these constants with no fitted tip in them, so the tolerance can
    // be 1e-9 instead of the canal's 1e-6.
    const Vec fixturePoint{140.11095187744138, 31.250421557617184, 20.372712009277365};
    const Vec fixtureOffset{10.70903667629787, -0.8097259566124837, -0.8935186997651636};
    const Pose first{gpstest::rotation(-35, 12, 60), {80, -10, 40}};
    const Pose second{gpstest::rotation(15, -8, -20), {95, 5, 25}};
    const Pose third{gpstest::rotation(40, 25, 5), {70, 12, 33}};

    place(1, first);
    EXPECT_EQ(session->CalibrateNeedleMethod2Step1(), 1);
    expectNear(session->GetMiddlePointVector(), turnBack(first.rotation, minus(fixturePoint, first.position)), 1e-9);

    place(1, second);
    EXPECT_EQ(session->CalibrateNeedleMethod2Step2(), 1);
    place(1, third);
    EXPECT_EQ(session->CalibrateNeedleMethod2Step3(), 1);
    // Step 2 of this method puts the fixed offset, not the calibrated tip, through the second
    // pose; step 3 brings that point into the third.
    const Vec recorded = plus(turn(second.rotation, fixtureOffset), second.position);
    expectNear(session->GetMiddlePointVector(), turnBack(third.rotation, minus(recorded, third.position)), 1e-9);

    // The two methods share what the second step recorded: the canal's third
    // step carries the fixture's point as well.
    place(2, first);
    EXPECT_EQ(session->CalibrateNeedleStep3(), 1);
    expectNear(session->GetMiddlePointVector(), turnBack(first.rotation, minus(recorded, first.position)), 1e-9);
    EXPECT_EQ(sim.tracker->countOf("GetErrorText"), 0u);
}

TEST_F(NeedleCalibration, AFailedReadIsReportedAndTheStepGoesOn)
{
    sim.tracker->failReads(1, simulators::TrackerSimulated::kReadFailure);
    // The step returns 1 although its read failed, so the return value does not tell a caller
    // about the failure; the log line does.
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(session->CalibrateNeedleMethod2Step1(), 1); });
    EXPECT_EQ(linesWith(lines, L"Simulated tracker error 0x80000010").size(), 1u);
}

} // namespace
