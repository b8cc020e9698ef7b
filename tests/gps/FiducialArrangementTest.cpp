/*
 * Exercises the fiducial arrangements for none, one, two and three sensors and the factory that
 * shares one of them. Sensor records go in through SetSensorRecord. BaseToFiducial then stores a
 * point in a mark relative to the arrangement's origin, together with a snapshot of the sensors,
 * and BaseMarkToTransmitter uses that snapshot and the current records to bring the point back to
 * transmitter coordinates. Profile values choose the origin and the two-sensor alignment method,
 * and they take effect on arrangements that already exist.
 */
#include "gps/CFiducialDual.h"
#include "gps/CFiducialNone.h"
#include "gps/CFiducialSingle.h"
#include "gps/CFiducialTriple.h"
#include "gps/FiducialFactory.h"
#include "gps/ProfileScratch.h"
#include "gps/TrackerTestRecords.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using gpstest::Mat;
using gpstest::record;
using gpstest::rotation;
using gpstest::Vec;

class FiducialArrangementTest : public ::testing::Test {
protected:
    // The factory's arrangement outlives a test, so it is dropped here to keep one test's records
    // from reaching the next.
    ~FiducialArrangementTest() override { FiducialFactory::DestroyFiducial(); }

    static void expectNear(const XVector3by1& actual, const XVector3by1& expected, double tolerance = 1e-9)
    {
        const std::wstring a = actual.toString(), e = expected.toString();
        EXPECT_NEAR(actual.Distance(expected), 0.0, tolerance)
            << "actual " << std::string(a.begin(), a.end()) << " expected " << std::string(e.begin(), e.end());
    }

    ProfileScratch profile;
};

TEST_F(FiducialArrangementTest, FactoryKeepsOneArrangementPerCount)
{
    const std::shared_ptr<IFiducial> dual = FiducialFactory::GetFiducial(2);
    ASSERT_TRUE(dual);
    EXPECT_EQ(FiducialFactory::GetFiducial(2), dual);
    dual->SetSensorRecord(0, record({1, 2, 3}, 0, 0, 0, 5));

    const std::shared_ptr<IFiducial> triple = FiducialFactory::GetFiducial(3);
    ASSERT_TRUE(triple);
    EXPECT_NE(triple, dual);
    EXPECT_EQ(triple->GetSensorCount(), 3);
    EXPECT_EQ(triple->GetQuality(), 9999);
    // The replaced arrangement still works for its holders.
    EXPECT_EQ(dual->GetQuality(), 5);

    // An unsupported count returns null and also makes the factory let go of its arrangement. In
    // the first round the factory and triple share it, so one owner remains; in the second,
    // GetFiducial(3) has to build a new one that the factory alone owns, so the count falls to 0.
    for (int unsupported : {4, -1}) {
        const std::weak_ptr<IFiducial> held = FiducialFactory::GetFiducial(3);
        EXPECT_FALSE(FiducialFactory::GetFiducial(unsupported));
        EXPECT_EQ(held.use_count(), unsupported == 4 ? 1 : 0);
    }
    EXPECT_EQ(triple.use_count(), 1);

    EXPECT_TRUE(dynamic_cast<CFiducialNone*>(FiducialFactory::CreateFiducial(0).get()));
    EXPECT_TRUE(dynamic_cast<CFiducialSingle*>(FiducialFactory::CreateFiducial(1).get()));
    EXPECT_FALSE(FiducialFactory::CreateFiducial(4));
    EXPECT_FALSE(FiducialFactory::CreateFiducial(-2));
}

TEST_F(FiducialArrangementTest, SensorRecordsAreCountedPerArrangement)
{
    CFiducialSingle single;
    // A single-sensor arrangement files index 2 as its one record, whereas the dual one ignores
    // index 2 and the triple one index 3.
    single.SetSensorRecord(2, record({7, 8, 9}, 0, 0, 0, 12));
    EXPECT_EQ(single.GetOrigin(), XVector3by1(7, 8, 9));
    EXPECT_EQ(single.GetQuality(), 12);
    EXPECT_EQ(single.ToString().substr(0, 33), L"CFiducialSingle: FiducialData[1] ");

    CFiducialDual dual;
    dual.SetSensorRecord(2, record({7, 8, 9}, 0, 0, 0, 12));
    EXPECT_EQ(dual.GetQuality(), 9999);
    EXPECT_EQ(dual.ToString().substr(0, 31), L"CFiducialDual: FiducialData[0] ");
    dual.SetSensorRecord(0, record({10, 0, 0}, 0, 0, 0, 12));
    EXPECT_EQ(dual.GetQuality(), 12);
    dual.SetSensorRecord(1, record({0, 10, 0}, 90, 0, 0, 30));
    // The larger number wins: 12 and 30 give 30. With no records the answer is 9999.
    EXPECT_EQ(dual.GetQuality(), 30);
    EXPECT_EQ(dual.ToString().substr(0, 31), L"CFiducialDual: FiducialData[2] ");
    // Entry 2 is the generated point: each sensor pushed along its own
    // direction by their distance, then averaged.
    const double d = std::sqrt(200.0);
    CGpsMark probe;
    dual.BaseToFiducial(probe, XVector3by1(), XVector3by1(), 0);
    // d is about 14.142, so the sensors are pushed to (24.142, 0, 0) and (0, 24.142, 0), and their
    // mean is about (12.071, 12.071, 0).
    expectNear(probe.GetFiducial().m_sensors[2].GetPosition(), XVector3by1((10 + d) / 2, (10 + d) / 2, 0));

    CFiducialTriple triple;
    triple.SetSensorRecord(3, record({7, 8, 9}, 0, 0, 0, 12));
    EXPECT_EQ(triple.GetQuality(), 9999);
    triple.SetSensorRecord(2, record({7, 8, 9}, 0, 0, 0, 12));
    // Index 2 alone already makes the listing show 3 entries, yet the quality stays 9999 while
    // indices 0 and 1 are unfed.
    EXPECT_EQ(triple.ToString().substr(0, 33), L"CFiducialTriple: FiducialData[3] ");
    EXPECT_EQ(triple.GetQuality(), 9999);
}

TEST_F(FiducialArrangementTest, MeanOriginOnlyForSeveralSensors)
{
    CFiducialSingle single;
    CFiducialDual dual;
    CFiducialTriple triple;
    // The mean of the first two is (15, 2, 0) and of all three (10, 4, 2). The single arrangement
    // gets positions[0] in each round because it would take the later indices too.
    const Vec positions[3] = {{10, 0, 0}, {20, 4, 0}, {0, 8, 6}};
    for (int i = 0; i < 3; ++i) {
        single.SetSensorRecord(i, record(positions[0], 0, 0, 0));
        dual.SetSensorRecord(i, record(positions[i], 0, 0, 0));
        triple.SetSensorRecord(i, record(positions[i], 0, 0, 0));
    }
    EXPECT_EQ(dual.GetOrigin(), XVector3by1(10, 0, 0));
    EXPECT_EQ(triple.GetOrigin(), XVector3by1(10, 0, 0));
    profile.trackingValue(L"FirstFiducialAsOrigin", 0);
    EXPECT_EQ(single.GetOrigin(), XVector3by1(10, 0, 0));
    EXPECT_EQ(dual.GetOrigin(), XVector3by1(15, 2, 0));
    EXPECT_EQ(triple.GetOrigin(), XVector3by1(10, 4, 2));
}

TEST_F(FiducialArrangementTest, EmptySnapshotLeavesTheMarkAlone)
{
    // With no records there is no origin to subtract, so the position comes back as given, and
    // neither the mark's pose nor its snapshot is written.
    for (int count = 1; count <= 3; ++count) {
        const auto fiducial = FiducialFactory::CreateFiducial(count);
        CGpsMark mark(1, XVector3by1(1, 2, 3));
        mark.SetOrientation(4, 5, 6);
        EXPECT_EQ(fiducial->BaseToFiducial(mark, XVector3by1(7, 8, 9), XVector3by1(10, 11, 12), 1),
                  XVector3by1(7, 8, 9));
        EXPECT_EQ(mark.GetPosition(), XVector3by1(1, 2, 3));
        EXPECT_EQ(mark.GetOrientation(), XVector3by1(4, 5, 6));
        EXPECT_TRUE(mark.GetFiducial().IsEmpty());
    }
}

TEST_F(FiducialArrangementTest, NoSensorsMeansTransmitterCoordinates)
{
    CFiducialNone none;
    none.SetSensorRecord(0, record({7, 8, 9}, 0, 0, 0, 12));
    EXPECT_EQ(none.ToString(), L"CFiducialNone");
    EXPECT_EQ(none.GetQuality(), 0);
    EXPECT_EQ(none.GetSensorCount(), 0);
    EXPECT_EQ(none.GetOrigin(), XVector3by1());

    // The mark carries a snapshot turned by 90 degrees to show that this arrangement neither
    // applies nor replaces it: position and orientation are stored as given, and m_size stays 1.
    CGpsMark mark(1);
    FiducialData stored;
    stored.m_size = 1;
    stored.m_sensors[0] = record({1, 1, 1}, 90, 0, 0);
    mark.SetFiducial(stored);
    EXPECT_EQ(none.BaseToFiducial(mark, XVector3by1(7, 8, 9), XVector3by1(10, 11, 12), 0), XVector3by1(7, 8, 9));
    EXPECT_EQ(mark.GetPosition(), XVector3by1(7, 8, 9));
    EXPECT_EQ(mark.GetOrientation(), XVector3by1(10, 11, 12));
    EXPECT_EQ(mark.GetFiducial().m_size, 1);
    EXPECT_EQ(none.BaseMarkToTransmitter(mark, 1), XVector3by1(7, 8, 9));
    EXPECT_EQ(none.AlignFiducial(mark, CGpsMark()), XVector3by1(7, 8, 9));
}

TEST_F(FiducialArrangementTest, DualThreePointMethodWithCollinearPointsAlignsByIdentity)
{
    profile.trackingValue(L"FiducialDualMethod", 0);
    CFiducialDual dual;
    // Both sensors look along their common line, so the generated point
    // stays on it and no frame can be built.
    FiducialData from, to;
    from.m_size = to.m_size = 2;
    from.m_sensors[0] = record({10, 0, 0}, 0, 0, 0);
    from.m_sensors[1] = record({20, 0, 0}, 0, 0, 0);
    // 25 is where the generated point falls: the sensors are 10 apart, so they are pushed to 20
    // and 30, and the mean is 25.
    from.m_sensors[2].x = 25;
    to.m_sensors[0] = record({0, 10, 0}, 90, 0, 0);
    to.m_sensors[1] = record({0, 20, 0}, 90, 0, 0);
    to.m_sensors[2].y = 25;
    EXPECT_EQ(dual.AlignVector(XVector3by1(1, 2, 3), from, to), XVector3by1(1, 2, 3));

    // The two-matrix method turns with the sensors instead.
    profile.trackingValue(L"FiducialDualMethod", 1);
    // The sensors' azimuth goes from 0 to 90, a quarter turn about the vertical axis, which takes
    // (1, 2, 3) to (-2, 1, 3).
    expectNear(dual.AlignVector(XVector3by1(1, 2, 3), from, to), XVector3by1(-2, 1, 3));
}

TEST_F(FiducialArrangementTest, ConversionsLogTheirStepsOnRequest)
{
    CFiducialSingle single;
    single.SetSensorRecord(0, record({10, 20, 30}, 0, 0, 0));
    CGpsMark mark(1);
    const auto lines = LogLineCapture::during([&] {
        // The last argument asks for the log lines. The sensor at (10, 20, 30) is unturned, so
        // (11, 22, 33) is stored as (1, 2, 3). The final call passes 0 and must add nothing, which
        // is why each count below is 1.
        single.BaseToFiducial(mark, XVector3by1(11, 22, 33), XVector3by1(), 1);
        single.BaseMarkToTransmitter(mark, 1);
        single.BaseMarkToTransmitter(mark, 0);
    });
    EXPECT_EQ(linesWith(lines, L"Pos to xter[11.00 22.00 33.00]").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Pos based to fiducial[1.00 2.00 3.00]").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"gpsMark id[1], name[], location[1.00 2.00 3.00]").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"gPos align up with current fiducial: [1.00 2.00 3.00]").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"gPos based to xter[11.00 22.00 33.00]").size(), 1u);
}

// Sensor positions and rotations of a rigid set of fiducials, moved by the
// rotation q and the translation t.
struct FiducialPose {
    Vec positions[3];
    Mat rotations[3];

    // Applies q·p + t to the positions and q·R to the rotations, as a rigid motion does to sensors
    // fixed to one body.
    FiducialPose moved(const Mat& q, const Vec& t) const
    {
        // The rotations are summed up with +=, so out has to start at zero; the positions start
        // from t instead.
        FiducialPose out{};
        for (int i = 0; i < 3; ++i) {
            for (int r = 0; r < 3; ++r) {
                out.positions[i][r] = t[r];
                for (int k = 0; k < 3; ++k) {
                    out.positions[i][r] += q[r][k] * positions[i][k];
                    for (int c = 0; c < 3; ++c)
                        out.rotations[i][r][c] += q[r][k] * rotations[i][k][c];
                }
            }
        }
        return out;
    }
    // Fills as many records as the arrangement has sensors, so one pose serves the single, dual
    // and triple cases.
    void feed(IFiducial& fiducial) const
    {
        for (int i = 0; i < fiducial.GetSensorCount(); ++i)
            fiducial.SetSensorRecord(i, record(positions[i], rotations[i], 2));
    }
};

TEST_F(FiducialArrangementTest, BaseMarksFollowTheFiducialSensors)
{
    const FiducialPose start{{{12, -40, 150}, {60, -35, 140}, {30, 10, 160}},
                             {rotation(20, 10, -5), rotation(-30, 25, 40), rotation(100, -15, 70)}};
    const XVector3by1 point(45, -5, 120);
    const Vec t{-25, 30, 12};

    struct Setup {
        int count;
        int dualMethod;
        int firstAsOrigin;
        // The generated third point leans by the sensors' elevation mirrored
        // in the transmitter's horizontal plane, so it moves rigidly with
        // turns about the vertical axis only.
        bool turnAboutVertical;
    };
    for (const Setup& s : {Setup{1, 1, 1, false}, Setup{2, 1, 1, false}, Setup{2, 0, 0, true},
                           Setup{3, 1, 1, false}, Setup{3, 1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "sensors " << s.count << " dual method " << s.dualMethod
                                        << " first as origin " << s.firstAsOrigin);
        profile.trackingValue(L"FiducialDualMethod", s.dualMethod);
        profile.trackingValue(L"FirstFiducialAsOrigin", s.firstAsOrigin);
        // The dual three-point case turns by azimuth alone; the other setups get a turn about all
        // three angles.
        const Mat q = s.turnAboutVertical ? rotation(35, 0, 0) : rotation(35, -20, 15);
        const FiducialPose later = start.moved(q, t);
        auto turn = [&](const XVector3by1& v) {
            XVector3by1 out;
            for (int r = 0; r < 3; ++r)
                out.set(r, q[r][0] * v.x + q[r][1] * v.y + q[r][2] * v.z);
            return out;
        };

        const auto fiducial = FiducialFactory::CreateFiducial(s.count);
        start.feed(*fiducial);
        CGpsMark mark(3);
        const XVector3by1 base = fiducial->BaseToFiducial(mark, point, XVector3by1(1, 2, 3), 0);
        // Storing subtracts the origin but does not turn the point into sensor axes; the turn
        // since then is found later from the snapshot.
        expectNear(base, point - fiducial->GetOrigin());
        EXPECT_EQ(mark.GetPosition(), base);
        EXPECT_EQ(mark.GetOrientation(), XVector3by1(1, 2, 3));
        EXPECT_EQ(mark.GetFiducial().m_size, s.count);

        expectNear(fiducial->BaseMarkToTransmitter(mark, 1), point);
        later.feed(*fiducial);
        // With o the old origin, the stored point - o becomes q·(point - o). Adding the new origin
        // q·o + t cancels the o terms and leaves q·point + t.
        expectNear(fiducial->BaseMarkToTransmitter(mark, 0), turn(point) + XVector3by1(t[0], t[1], t[2]));

        // AlignFiducial turns between two stored poses without the origin.
        CGpsMark now(4);
        // This call is made for its snapshot of the later pose; the position it stores in now does
        // not enter the expected value.
        fiducial->BaseToFiducial(now, point, XVector3by1(), 0);
        expectNear(fiducial->AlignFiducial(mark, now), turn(base));
    }
}

}  // namespace
