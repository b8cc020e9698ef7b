#include "DisplayFixture.h"
#include "FailingAllocation.h"

#include "Display/CDisplayB.h"
#include "Display/CDisplayM.h"
#include "Display/CDisplayBColorSplit.h"
#include "Display/CDisplayLive3D.h"
#include "Display/CDisplayReslice3D.h"
#include "Display/DisplayFactory.h"
#include "sysutil/LogLineCapture.h"

namespace {

using namespace display_test;

struct Made {
    DisplayFactory::DisplayPtr display;
    std::vector<std::wstring> lines;
};

Made make(int type)
{
    Made made;
    made.lines = LogLineCapture::during(
        [&] { made.display = DisplayFactory::CreateDisplayObject(static_cast<EDisplayType>(type)); });
    return made;
}

void expectFrame(const std::vector<std::wstring>& lines, int type)
{
    const auto begin = linesWith(lines, L"Display (" + std::to_wstring(type) + L") creation begin");
    const auto end = linesWith(lines, L"Display (" + std::to_wstring(type) + L") creation end");
    ASSERT_EQ(begin.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_NE(begin[0].find(L"displayfactory.CreateDisplayObject"), std::wstring::npos) << begin[0];
}

} // namespace

TEST(DisplayFactory, MakesTheKindOfEachTableRow)
{
    const struct {
        int type;
        bool (*isKind)(CDisplay*);
    } rows[] = {
        {DISPLAY_B, [](CDisplay* d) { return dynamic_cast<CDisplayB*>(d) != nullptr; }},
        {DISPLAY_M, [](CDisplay* d) { return dynamic_cast<CDisplayM*>(d) != nullptr; }},
        {DISPLAY_B_COLOR, [](CDisplay* d) { return dynamic_cast<CDisplayBColorSplit*>(d) != nullptr; }},
        {DISPLAY_LIVE_3D, [](CDisplay* d) { return dynamic_cast<CDisplayLive3D*>(d) != nullptr; }},
        {DISPLAY_RESLICE_3D, [](CDisplay* d) { return dynamic_cast<CDisplayReslice3D*>(d) != nullptr; }},
    };
    for (const auto& row : rows) {
        const Made made = make(row.type);
        ASSERT_TRUE(made.display) << row.type;
        EXPECT_TRUE(row.isKind(made.display.get())) << row.type;
        EXPECT_FALSE(made.display->GetSafeHwnd()); // the caller makes the window
        expectFrame(made.lines, row.type);
        EXPECT_EQ(made.lines.size(), 2u);
    }
}

TEST(DisplayFactory, TypesWithoutAKindGiveNothingAndLogOnlyBeginAndEnd)
{
    // Kinds not built yet behave as types outside the table.
    for (int type : {17, -1, int(DISPLAY_QUAD_OA)}) {
        const Made made = make(type);
        EXPECT_FALSE(made.display) << type;
        expectFrame(made.lines, type);
        EXPECT_EQ(made.lines.size(), 2u) << type;
    }
}

TEST(DisplayFactory, AFailedConstructionIsLoggedAndGivesNothing)
{
    const auto lines = LogLineCapture::during([] {
        failNextAllocationOfAtLeast(sizeof(CDisplayB));
        EXPECT_FALSE(DisplayFactory::CreateDisplayObject(DISPLAY_B));
        failNextAllocationOfAtLeast(0);
    });
    expectFrame(lines, 0);
    const auto errors = linesWith(lines, L"Exception thrown while creating display type 0: std::bad_alloc");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(lines.size(), 3u);
}
