#include "seqbuild/DynamicReceptionFunction.h"

#include "DumpFolder.h"

#include "platform/ScratchFolder.h"
#include "sysutil/UCurve.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Points = std::vector<int32_t>;

struct Case {
    const char* what;
    Points start;
    std::function<void(DynamicReceptionFunction&)> apply;
    Points expected;
};

TEST(ReceptionFunctionTest, BuildsAndReshapesPointLists)
{
    static const int percents[] = {0, 50, 100};
    const Case cases[] = {
        {"linear 0..100 in 5", {}, [](auto& f) { f.CreateLinear(0, 100, 5); }, {0, 25, 50, 75, 100}},
        {"linear falling in 3", {}, [](auto& f) { f.CreateLinear(10, 0, 3); }, {10, 5, 0}},
        {"linear one point", {7}, [](auto& f) { f.CreateLinear(4, 9, 1); }, {4}},
        {"linear no point", {7}, [](auto& f) { f.CreateLinear(4, 9, 0); }, {}},
        {"linear segment appends", {1}, [](auto& f) { f.AddLinearSegment(0, 10, 4); }, {1, 0, 3, 6, 10}},
        {"exp rising", {}, [](auto& f) { f.AddExpSegment(0, 100, 4, 1.0); }, {0, 25, 50, 75}},
        {"exp falling", {}, [](auto& f) { f.AddExpSegment(100, 0, 4, 1.0); }, {100, 75, 50, 25}},
        {"exp square root", {}, [](auto& f) { f.AddExpSegment(0, 100, 4, 2.0); }, {0, 50, 70, 86}},
        {"from percents", {}, [](auto& f) { f.CreateFromPoints(percents, 20, 40, 3, 0, 0); }, {20, 30, 40}},
        {"resample up by 2", {10, 20}, [](auto& f) { f.Resample(4); }, {10, 20, 20, 20}},
        {"resample up by 3", {0, 30}, [](auto& f) { f.Resample(6); }, {0, 15, 30, 30, 30, 30}},
        {"resample 3 to 4", {0, 10, 20}, [](auto& f) { f.Resample(4); }, {0, 10, 17, 20}},
        {"resample down by 2", {1, 2, 3, 4}, [](auto& f) { f.Resample(2); }, {1, 3}},
        {"resample same count", {4, 5}, [](auto& f) { f.Resample(2); }, {4, 5}},
        {"resample to none", {1, 2}, [](auto& f) { f.Resample(0); }, {}},
        {"resample empty", {}, [](auto& f) { f.Resample(3); }, {0, 0, 0}},
        {"copy longer", {1, 2, 3}, [](auto& f) { f.CopyPoints(5); }, {1, 2, 3, 3, 3}},
        {"copy shorter", {1, 2, 3}, [](auto& f) { f.CopyPoints(2); }, {1, 2}},
        {"copy none", {1, 2, 3}, [](auto& f) { f.CopyPoints(-1); }, {}},
        {"copy from empty", {}, [](auto& f) { f.CopyPoints(2); }, {0, 0}},
        {"last to own first", {3, 8, 9}, [](auto& f) { f.SetLastPointTo(nullptr); }, {3, 8, 3}},
        {"last to other's first", {3, 8},
         [](auto& f) {
             const DynamicReceptionFunction other(Points{42, 1});
             f.SetLastPointTo(&other);
         },
         {3, 42}},
        {"last of empty", {}, [](auto& f) { f.SetLastPointTo(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        DynamicReceptionFunction function(c.start);
        c.apply(function);
        EXPECT_EQ(function.GetPoints(), c.expected) << c.what;
    }
}

TEST(ReceptionFunctionTest, CurvesAreDelayedOrRotated)
{
    // A flat curve at 50 % of 0..100 over 4 points, then shifted down below 0.
    const UCurve flat(50, 50, 50, 50);
    DynamicReceptionFunction function;
    function.CreateFromCurve(flat, -60, 40, 4, 1);
    EXPECT_EQ(function.GetPoints(), (Points{-10, 0, 0, 0}));
    function.CreateFromCurve(flat, 0, 100, 3, 5);
    EXPECT_EQ(function.GetPoints(), (Points{50, 50, 50, 50, 50}));

    const UCurve ramp(0, 50, 100, 50);
    DynamicReceptionFunction plain;
    plain.CreateFromCurveWithDelayAdjustment(ramp, 0, 64, 8, 0);
    DynamicReceptionFunction rotated;
    rotated.CreateFromCurveWithDelayAdjustment(ramp, 0, 64, 8, 3);
    Points expected(plain.GetPoints().end() - 3, plain.GetPoints().end());
    expected.insert(expected.end(), plain.GetPoints().begin(), plain.GetPoints().end() - 3);
    EXPECT_EQ(rotated.GetPoints(), expected);
}

TEST(ReceptionFunctionTest, MaxToDistanceLooksAtTheNearPointsOnly)
{
    const DynamicReceptionFunction function(Points{5, 9, 7, 20});
    EXPECT_EQ(function.GetMaxToDistance(150), 9);
    EXPECT_EQ(function.GetMaxToDistance(10000), 20);
    EXPECT_EQ(function.GetMaxToDistance(-500), 0);
    EXPECT_EQ(DynamicReceptionFunction(Points{-4, -2}).GetMaxToDistance(1000), 0);
    EXPECT_EQ(DynamicReceptionFunction().GetMaxToDistance(1000), 0);
}

TEST(ReceptionFunctionTest, CopiesAreDeep)
{
    DynamicReceptionFunction original(Points{1, 2});
    DynamicReceptionFunction copy(original);
    DynamicReceptionFunction fromPointer(&original);
    DynamicReceptionFunction assigned;
    assigned = original;
    original.CreateLinear(0, 0, 1);
    for (const auto* f : {&copy, &fromPointer, &assigned})
        EXPECT_EQ(f->GetPoints(), (Points{1, 2}));
    EXPECT_TRUE(DynamicReceptionFunction(static_cast<const DynamicReceptionFunction*>(nullptr)).GetPoints().empty());
}

TEST(ReceptionFunctionTest, DumpsPointsWithoutLineEnd)
{
    ScratchFolder folder;
    const DynamicReceptionFunction function(Points{3, -1, 70});
    function.dump(folder.path().wstring() + L"/", L"gain");
    EXPECT_EQ(readAll(folder.path() / "gain_dynamicreceptionfunction_.csv"), "3,-1,70,");

    ScratchFolder unnamed;
    const DynamicReceptionFunction empty;
    empty.dump(unnamed.path().wstring());
    const auto files = filesIn(unnamed.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // "<seconds>_dynamicreceptionfunction_<8 hex digits>.csv"
    const size_t mark = name.find("_dynamicreceptionfunction_");
    ASSERT_NE(mark, std::string::npos) << name;
    EXPECT_GT(std::stoll(name.substr(0, mark)), 1600000000);
    EXPECT_EQ(name.size(), mark + 26 + 8 + 4) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".csv");
    EXPECT_EQ(readAll(files[0]), "");

    // A folder that cannot be written is skipped.
    function.dump(L"/nonexistent/folder", L"gain");
}

} // namespace
