#include "SimulatedTrackerSession.h"
#include "TrackerTestRecords.h"

#include "gps/CalibrationFit.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using gpstest::Mat;
using gpstest::Vec;
using kvz::gps::CalibrationFit;
using kvz::gps::Dll;
using Record = tagDOUBLE_ALL_TIME_STAMP_Q_RECORD;

// A calibration with a translation and two perpendicular unit image axes.
const Mat kAxes = gpstest::rotation(25, -10, 40);
const Vec kTranslation{4.0, -7.5, 12.0};
const Vec kTarget{120.0, -35.0, 60.0};

Vec columnOf(int c)
{
    if (c == 0)
        return kTranslation;
    // Depth along -x of the turned frame, lateral along +y, as the start value.
    const double sign = c == 1 ? -1.0 : 1.0;
    const int axis = c == 1 ? 0 : 1;
    return {sign * kAxes[0][axis], sign * kAxes[1][axis], sign * kAxes[2][axis]};
}

// One mark of the target at image point (depth, lateral) seen with the probe
// turned by the angles: the probe sits where the target lands on that point.
struct Mark {
    Record record;
    double depth;
    double lateral;
};

Mark markOfTarget(double a, double e, double r, double depth, double lateral)
{
    const Mat rot = gpstest::rotation(a, e, r);
    Vec inSensor{};
    for (int i = 0; i < 3; ++i)
        inSensor[i] = columnOf(0)[i] + depth * columnOf(1)[i] + lateral * columnOf(2)[i];
    Vec position{};
    for (int i = 0; i < 3; ++i) {
        position[i] = kTarget[i];
        for (int k = 0; k < 3; ++k)
            position[i] -= rot[i][k] * inSensor[k];
    }
    return {gpstest::record(position, rot), depth, lateral};
}

std::vector<Mark> marksFromManyPoses(int count)
{
    std::vector<Mark> marks;
    for (int i = 0; i < count; ++i)
        marks.push_back(markOfTarget(-60 + 11.0 * i, -30 + 7.0 * (i % 9), -45 + 13.0 * (i % 7), 20 + 3.0 * (i % 11),
                                     -15 + 2.5 * (i % 13)));
    return marks;
}

// A mark whose image point does not belong to its pose.
Mark strayMark()
{
    Mark mark = markOfTarget(10, 20, 30, 40, 5);
    mark.depth = 90;
    mark.lateral = -40;
    return mark;
}

// The fit stops once its error changes by 0.001 at most, which leaves the
// translation within 0.05 mm and the unit axes within 0.001.
void expectCalibration(const XMatrix3by3& c)
{
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(c(row, col), columnOf(col)[row], col == 0 ? 0.05 : 1e-3) << "row " << row << " column " << col;
}

TEST(ProbeCalibrationFit, MarksOfOneTargetGiveBackTheCalibration)
{
    const std::vector<Mark> marks = marksFromManyPoses(30);
    std::vector<Record> samples;
    std::vector<std::pair<double, double>> points;
    for (const Mark& m : marks) {
        samples.push_back(m.record);
        points.emplace_back(m.depth, m.lateral);
    }
    const CalibrationFit::ProbeResult fit = CalibrationFit::FitProbe(samples, points, 1, marks.size() - 1);
    expectCalibration(fit.calibration);
    EXPECT_LT(fit.bestError, 1e-3);
    EXPECT_LE(fit.iterations, CalibrationFit::kMaxProbeIterations + 1);
}

TEST(ProbeCalibrationFit, ADegenerateSetNeverRunsPast10001Iterations)
{
    // Every mark from one pose at one image point: nothing to solve for.
    const Mark mark = markOfTarget(10, 20, 30, 40, 5);
    const std::vector<Record> samples(6, mark.record);
    const std::vector<std::pair<double, double>> points(6, {mark.depth, mark.lateral});
    const CalibrationFit::ProbeResult fit = CalibrationFit::FitProbe(samples, points, 1, 5);
    EXPECT_GE(fit.iterations, 1);
    EXPECT_LE(fit.iterations, CalibrationFit::kMaxProbeIterations + 1);
}

class ProbeCalibrationSession : public ::testing::Test {
protected:
    ProbeCalibrationSession()
    {
        sim.tracker->setOpen(true);
        session = Dll::getInstance(false);
    }

    // Marks the poses in order as the tracking zone does: the image point,
    // then the probe sensor's record.
    void collect(const std::vector<Mark>& marks)
    {
        std::vector<Record> records;
        for (const Mark& m : marks)
            records.push_back(m.record);
        sim.tracker->setScript(0, [records](uint64_t n) { return records[n % records.size()]; });
        for (const Mark& m : marks) {
            session->SetPoint(m.lateral, m.depth);
            session->GetSensorPosition(kvz::gps::Sensor0, kvz::gps::Sensor0);
        }
    }

    SimulatedTrackerSession sim;
    Dll* session = nullptr;
};

TEST_F(ProbeCalibrationSession, SampleZeroAndTheTestSamplesStayOutOfTheFit)
{
    std::vector<Mark> marks{strayMark()};
    for (const Mark& m : marksFromManyPoses(20))
        marks.push_back(m);
    marks.push_back(strayMark());
    marks.push_back(strayMark());
    session->InitMemory(static_cast<int>(marks.size()), 0, 0, 2);
    collect(marks);

    EXPECT_EQ(session->CalibrateProbe(), 1);
    expectCalibration(session->GetCaliProbe());
    EXPECT_EQ(session->CalibrateProbe(), 0) << "both vectors were emptied";
}

TEST_F(ProbeCalibrationSession, TooFewSamplesLeaveTheCalibrationAsItWas)
{
    session->InitMemory(10, 0, 0, 0);
    collect(marksFromManyPoses(9));
    const XMatrix3by3 before = session->GetCaliProbe();
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(session->CalibrateProbe(), 0); });
    EXPECT_EQ(linesWith(lines, L"Calibration needs 10 probe samples but has 9").size(), 1u);
    EXPECT_EQ(session->GetCaliProbe(), before);

    // The samples are kept: one more completes the set.
    collect(marksFromManyPoses(1));
    EXPECT_EQ(session->CalibrateProbe(), 1);
}

} // namespace
