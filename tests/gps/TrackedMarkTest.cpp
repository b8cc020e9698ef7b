/*
 * Checks how tracker records become sensor samples, marks and fiducial snapshots, and what
 * survives saving to XML attributes and loading again. A SensorRecord takes over one tracker
 * record; FiducialData holds three of them with a count, and a CGpsMark carries such a snapshot
 * beside its own position, ID and name. The value 9999 stands for an unknown quality throughout,
 * and a reset sample has zero position and angles but an identity matrix.
 */
#include "foundation/CEntity.h"
#include "gps/CGpsMark.h"
#include "gps/FiducialData.h"
#include "gps/SensorRecord.h"
#include "gps/TrackerTestRecords.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

namespace {

using gpstest::record;

TEST(SensorRecordTest, TakesTheRecordsArrayTransposedAndDropsNothingElse)
{
    tagDOUBLE_ALL_TIME_STAMP_Q_RECORD r = record({1, 2, 3}, 10, 20, 30, 7);
    const double rows[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.s[i][j] = rows[i][j];
    SensorRecord s;
    s = r;
    // The record's array holds the transposed matrix: rows[1][0] is 4 and has to turn up at
    // matrix(0, 1). Nine different values make a forgotten transposition visible.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(s.matrix(i, j), rows[j][i]) << i << "," << j;
    EXPECT_EQ(s.GetPosition(), XVector3by1(1, 2, 3));
    EXPECT_EQ(s.GetOrientation(), XVector3by1(10, 20, 30));
    EXPECT_EQ(s.quality, 7);
    EXPECT_TRUE(s.IsValid());
    s.Reset();
    EXPECT_TRUE(s.IsReset());
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.matrix, XMatrix3by3().identity());
}

TEST(TrackedMarkTest, ResetMarkTextIsExact)
{
    const std::wstring zeroSample = L"SensorRecord [quality 9999] [0.00 0.00 0.00, 0.000 0.000 0.000]";
    EXPECT_EQ(CGpsMark().ToString(), L"id[-1], name[], location[0.00 0.00 0.00]\nFiducialData[0] \n0: " +
                                         zeroSample + L"\n1: " + zeroSample + L"\n2: " + zeroSample);

    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
    CGpsMark named(4, XVector3by1(1.005, -2.5, 300));
    named.SetName(L"target");
    const std::wstring head = L"id[4], name[target], location[1.00 -2.50 300.00]\nFiducialData[0] \n0: ";
    EXPECT_EQ(named.ToString().substr(0, head.size()), head);
}

TEST(TrackedMarkTest, ResetMeansAllSixNumbersZero)
{
    EXPECT_TRUE(CGpsMark(tagDOUBLE_POSITION_ANGLES{0, 0, 0, 0, 0, 0}).IsReset());
    // The comparison with zero is exact; even 1e-300 in the last angle makes the mark count as
    // set.
    EXPECT_FALSE(CGpsMark(tagDOUBLE_POSITION_ANGLES{0, 0, 0, 0, 0, 1e-300}).IsReset());
    EXPECT_FALSE(CGpsMark(3, XVector3by1(0, 1, 0)).IsReset());
}

TEST(TrackedMarkTest, AssigningARecordKeepsIndexAndNameAndEmptiesTheSnapshot)
{
    CGpsMark mark(5, XVector3by1(1, 1, 1));
    mark.SetName(L"landmark");
    FiducialData snapshot;
    snapshot.m_size = 2;
    snapshot.m_sensors[0] = record({1, 2, 3}, 0, 0, 0);
    mark.SetFiducial(snapshot);

    mark = record({4, 5, 6}, 10, 20, 30);
    EXPECT_EQ(mark.GetID(), 5);
    EXPECT_EQ(mark.GetName(), L"landmark");
    EXPECT_EQ(mark.GetPosition(), XVector3by1(4, 5, 6));
    EXPECT_EQ(mark.GetOrientation(), XVector3by1(10, 20, 30));
    EXPECT_TRUE(mark.GetFiducial().IsEmpty());
    EXPECT_TRUE(mark.GetFiducial().m_sensors[0].IsReset());

    CGpsMark copy(9);
    // Unlike a record, another mark brings its ID along, so 9 is replaced by 5.
    copy = mark;
    EXPECT_EQ(copy.GetID(), 5);
    EXPECT_TRUE(CGpsMark(2) < CGpsMark(3));
}

TEST(FiducialDataTest, QualityIsTheWorstOfTheCountedSamples)
{
    struct Case {
        uint16_t size;
        bool valid[3];
        uint16_t expected;
    };
    // A larger number is a worse quality. Size 2 with two valid samples gives 55, the larger of 40
    // and 55, and the third sample is ignored. One invalid sample within the count, or a count of
    // 0 or 4, makes the whole quality 9999.
    const Case cases[] = {
        {0, {true, true, true}, 9999},  {1, {true, false, false}, 40}, {1, {false, true, true}, 9999},
        {2, {true, false, true}, 9999}, {2, {true, true, false}, 55},  {3, {true, true, true}, 60},
        {3, {true, true, false}, 9999}, {4, {true, true, true}, 9999},
    };
    const uint16_t qualities[3] = {40, 55, 60};
    for (const Case& c : cases) {
        FiducialData data;
        for (int i = 0; i < 3; ++i) {
            // The x of 1.0 + i keeps the record from being all zeros. An invalid sample gets only
            // its quality number and otherwise stays reset.
            if (c.valid[i])
                data.m_sensors[i] = record({1.0 + i, 0, 0}, 0, 0, 0, qualities[i]);
            else
                data.m_sensors[i].quality = qualities[i];
        }
        data.m_size = c.size;
        EXPECT_EQ(data.GetQuality(), c.expected) << "size " << c.size;
    }
}

FiducialData twoSensorSnapshot()
{
    FiducialData data;
    data.m_sensors[0] = record({10.5, -20.25, 30}, 15, 25, 35, 3);
    data.m_sensors[1] = record({40, 50, 60.125}, -45, 10, 5, 4);
    // This sample lies beyond the count of 2. Its conspicuous position shows whether loading took
    // the stored third point or generated a new one.
    data.m_sensors[2] = record({111, 222, 333}, 1, 2, 3, 5);
    data.m_size = 2;
    return data;
}

TEST(FiducialDataTest, SaveWritesNineteenAttributesAndLoadRegeneratesTheThirdPoint)
{
    const FiducialData saved = twoSensorSnapshot();
    CEntity element(L"marker");
    ASSERT_TRUE(saved.Save(element));

    CEntity::AttributeMap attributes;
    element.GetAttributes(attributes, true);
    // Three samples with six numbers each and the count make 19. The third sample is written
    // although only two count.
    EXPECT_EQ(attributes.size(), 19u);
    EXPECT_EQ(attributes[L"fiducial_x0"], L"10.500000");
    EXPECT_EQ(attributes[L"fiducial_y0"], L"-20.250000");
    EXPECT_EQ(attributes[L"fiducial_z1"], L"60.125000");
    EXPECT_EQ(attributes[L"fiducial_a1"], L"-45.000000");
    EXPECT_EQ(attributes[L"fiducial_x2"], L"111.000000");
    EXPECT_EQ(attributes[L"fiducial_size"], L"2");

    FiducialData loaded;
    ASSERT_TRUE(loaded.Load(element));
    EXPECT_EQ(loaded.m_size, 2);
    const XVector3by1 third = saved.m_sensors[0].generateThirdPoint(saved.m_sensors[1]);
    EXPECT_NEAR(loaded.m_sensors[2].GetPosition().Distance(third), 0.0, 1e-9);
    EXPECT_NE(loaded.m_sensors[2].x, 111.0);
    // Matrices come back from the angles, qualities stay unknown.
    EXPECT_EQ(loaded.m_sensors[0].matrix, XMatrix3by3(15, 25, 35));
    EXPECT_EQ(loaded.m_sensors[1].matrix, XMatrix3by3(-45, 10, 5));
    EXPECT_EQ(loaded.GetQuality(), 9999);
}

TEST(FiducialDataTest, LoadKeepsQualitiesAndRebuildsTheThirdMatrixOnlyForThree)
{
    for (uint16_t size = 1; size <= 3; ++size) {
        FiducialData saved = twoSensorSnapshot();
        saved.m_size = size;
        CEntity element(L"marker");
        saved.Save(element);
        FiducialData loaded;
        loaded.Load(element);
        EXPECT_EQ(loaded.m_size, size);
        EXPECT_EQ(loaded.GetQuality(), 9999) << size;
        // With a count of 3 the third sample is a real reading and its matrix is rebuilt from the
        // stored angles 1, 2, 3; with fewer it is not.
        EXPECT_EQ(loaded.m_sensors[2].matrix == XMatrix3by3(1, 2, 3), size == 3) << size;
    }
}

TEST(FiducialDataTest, CountsBeyondThreeLoadAsAnEmptySnapshot)
{
    // Cut to 16 bits, 65539 would become 3 and pass as a full snapshot, so the count has to be
    // checked at its full width. Loading still succeeds but empties the snapshot, which is filled
    // beforehand to make that visible.
    for (const wchar_t* size : {L"4", L"-1", L"65539"}) {
        CEntity element(L"marker");
        twoSensorSnapshot().Save(element);
        element.SetAttribute(L"fiducial_size", size);
        FiducialData loaded = twoSensorSnapshot();
        ASSERT_TRUE(loaded.Load(element));
        EXPECT_TRUE(loaded.IsEmpty()) << size;
        EXPECT_TRUE(loaded.m_sensors[0].IsReset()) << size;
        EXPECT_EQ(loaded.GetQuality(), 9999);
    }
}

TEST(FiducialDataTest, EmptyHandlesReadAndWriteNothing)
{
    FiducialData data = twoSensorSnapshot();
    EXPECT_FALSE(data.Save(CEntity()));
    EXPECT_FALSE(data.Load(CEntity()));
    EXPECT_EQ(data.m_sensors[2].x, 111.0);

    // An element without attributes is not an empty handle: loading succeeds and clears the data,
    // where the handle left it as it was.
    CEntity bare(L"marker");
    ASSERT_TRUE(data.Load(bare));
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.m_sensors[0].GetPosition() == 0.0);
}

TEST(SensorRecordTest, CollinearThirdPointIsLoggedOnceAndStillReturned)
{
    SensorRecord first, second;
    first = record({0, 0, 0}, 0, 0, 0);
    second = record({10, 0, 0}, 0, 0, 0);
    XVector3by1 p3;
    const auto lines = LogLineCapture::during([&] { p3 = first.generateThirdPoint(second); });
    // The third point lies 5 from the second along that sensor's x axis. Unturned, this is (15, 0,
    // 0), in line with both sensors; with an azimuth of 90 it is (10, 5, 0), off the line, and
    // nothing is logged.
    EXPECT_EQ(p3, XVector3by1(15, 0, 0));
    const auto warnings = linesWith(lines, L"p3 (15.00 0.00 0.00) falls in line (0.00 0.00 0.00) - (10.00 0.00 0.00)");
    EXPECT_EQ(warnings.size(), 1u);

    second = record({10, 0, 0}, 90, 0, 0);
    const auto quiet = LogLineCapture::during([&] { p3 = first.generateThirdPoint(second); });
    EXPECT_EQ(p3, XVector3by1(10, 5, 0));
    EXPECT_TRUE(linesWith(quiet, L"falls in line").empty());
}

}  // namespace
