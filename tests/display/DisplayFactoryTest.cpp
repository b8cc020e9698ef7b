/*
 * Checks which display class the factory makes for each type number, what it logs on the way, and
 * which variables the made displays ask for. Most creations run through make(), which captures the
 * log lines, and expectFrame() then looks for the begin and end lines that surround a creation,
 * successful or not. Replaced makers are state of the factory itself and outlast a single call, so
 * the test that installs them also takes them back.
 */
#include "DisplayFixture.h"
#include "FailingAllocation.h"

#include "Display/CDisplayB.h"
#include "Display/CDisplayM.h"
#include "Display/CDisplayBColorSplit.h"
#include "Display/CDisplayMColor.h"
#include "Display/CDisplaySpectrum.h"
#include "Display/CDisplayVecDop.h"
#include "Display/CDisplayBOAHexSplit.h"
#include "Display/CDisplayBOAQuadSplit.h"
#include "Display/CDisplayBOASplit.h"
#include "Display/CDisplayBElastoSplit.h"
#include "Display/CDisplayBX.h"
#include "Display/CDisplayContrast.h"
#include "Display/CDisplayFibro.h"
#include "Display/CDisplayPano.h"
#include "Display/CDisplayLive3D.h"
#include "Display/CDisplayReslice3D.h"
#include "Display/DisplayFactory.h"
#include "sysutil/LogLineCapture.h"

#include <set>
#include <string>

namespace {

using namespace display_test;

// The display and the log lines of its creation, kept together so that both can be checked after
// the capture has ended.
struct Made {
    DisplayFactory::DisplayPtr display;
    std::vector<std::wstring> lines;
};

// Takes a plain int so that numbers without an enumerator, such as -1, can be tried as well.
Made make(int type)
{
    Made made;
    made.lines = LogLineCapture::during(
        [&] { made.display = DisplayFactory::CreateDisplayObject(static_cast<EDisplayType>(type)); });
    return made;
}

// Expects exactly one begin and one end line for the type; for type 0 the first is "Display (0)
// creation begin". The ASSERTs protect begin[0], but they leave only this helper, so the calling
// test goes on after a failure.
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
    // Each row pairs a type with a check on the made object. dynamic_cast accepts derived classes
    // too: CDisplayContrast derives from CDisplayBColorSplit, so it would also pass the
    // DISPLAY_B_COLOR check. Where two kinds could be confused in this way, the row has to exclude
    // the other one.
    const struct {
        int type;
        bool (*isKind)(CDisplay*);
    } rows[] = {
        {DISPLAY_B, [](CDisplay* d) { return dynamic_cast<CDisplayB*>(d) != nullptr; }},
        {DISPLAY_M, [](CDisplay* d) { return dynamic_cast<CDisplayM*>(d) != nullptr; }},
        {DISPLAY_B_COLOR, [](CDisplay* d) { return dynamic_cast<CDisplayBColorSplit*>(d) != nullptr; }},
        {DISPLAY_SPECTRUM, [](CDisplay* d) { return dynamic_cast<CDisplaySpectrum*>(d) != nullptr; }},
        {DISPLAY_COLOR_M, [](CDisplay* d) { return dynamic_cast<CDisplayMColor*>(d) != nullptr; }},
        {DISPLAY_VECTOR_DOPPLER, [](CDisplay* d) { return dynamic_cast<CDisplayVecDop*>(d) != nullptr; }},
        {DISPLAY_OA, [](CDisplay* d) { return dynamic_cast<CDisplayBOASplit*>(d) != nullptr; }},
        {DISPLAY_HEX_OA, [](CDisplay* d) { return dynamic_cast<CDisplayBOAHexSplit*>(d) != nullptr; }},
        {DISPLAY_QUAD_OA, [](CDisplay* d) { return dynamic_cast<CDisplayBOAQuadSplit*>(d) != nullptr; }},
        {DISPLAY_COMPOUND, [](CDisplay* d) { return dynamic_cast<CDisplayBX*>(d) != nullptr; }},
        {DISPLAY_FIBRO, [](CDisplay* d) { return dynamic_cast<CDisplayFibro*>(d) != nullptr; }},
        {DISPLAY_ELASTO_OVERLAYED, [](CDisplay* d) {
             // Without the second condition a split display derived from CDisplayElasto would pass
             // as the overlaid one, and a mix-up of the two types would go unnoticed.
             return dynamic_cast<CDisplayElasto*>(d) && !dynamic_cast<CDisplayBElastoSplit*>(d);
         }},
        {DISPLAY_ELASTO, [](CDisplay* d) { return dynamic_cast<CDisplayBElastoSplit*>(d) != nullptr; }},
        {DISPLAY_CONTRAST, [](CDisplay* d) { return dynamic_cast<CDisplayContrast*>(d) != nullptr; }},
        {DISPLAY_PANORAMIC, [](CDisplay* d) { return dynamic_cast<CDisplayPano*>(d) != nullptr; }},
        {DISPLAY_LIVE_3D, [](CDisplay* d) { return dynamic_cast<CDisplayLive3D*>(d) != nullptr; }},
        {DISPLAY_RESLICE_3D, [](CDisplay* d) { return dynamic_cast<CDisplayReslice3D*>(d) != nullptr; }},
    };
    for (const auto& row : rows) {
        const Made made = make(row.type);
        // Fatal, because the lines below dereference the display. The type is printed since all
        // rows share the same source line.
        ASSERT_TRUE(made.display) << row.type;
        EXPECT_TRUE(row.isKind(made.display.get())) << row.type;
        EXPECT_FALSE(made.display->GetSafeHwnd()); // the caller makes the window
        expectFrame(made.lines, row.type);
        // Begin and end are the only lines allowed, so a kind that logs anything else while being
        // constructed fails here.
        EXPECT_EQ(made.lines.size(), 2u);
    }
}

TEST(DisplayFactory, TypesWithoutAKindGiveNothingAndLogOnlyBeginAndEnd)
{
    // Kinds not built yet behave as types outside the table.
    for (int type : {17, -1}) {
        const Made made = make(type);
        EXPECT_FALSE(made.display) << type;
        expectFrame(made.lines, type);
        EXPECT_EQ(made.lines.size(), 2u) << type;
    }
}

TEST(DisplayFactory, AFailedConstructionIsLoggedAndGivesNothing)
{
    const auto lines = LogLineCapture::during([] {
        // The allocation to fail is chosen by its size. sizeof(CDisplayB) picks the display object
        // itself, so the log lines written around it can still be built.
        failNextAllocationOf(sizeof(CDisplayB));
        EXPECT_FALSE(DisplayFactory::CreateDisplayObject(DISPLAY_B));
        failNextAllocationOf(0);
    });
    // DISPLAY_B has the value 0, which is the number found in the log text. Three lines in all:
    // begin, the exception, end. The exception does not leave the factory, and the end line is
    // written even so.
    expectFrame(lines, 0);
    const auto errors = linesWith(lines, L"Exception thrown while creating display type 0: std::bad_alloc");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(lines.size(), 3u);
}

// A kind of the test's own in place of a type's built-in one.
class ReplacedFactoryDisplay : public CDisplay {};

// ReplaceMaker takes the address of a function that returns a raw pointer; the factory puts the
// object into its DisplayPtr, which then owns it.
CDisplay* makeReplacedFactoryDisplay()
{
    return new ReplacedFactoryDisplay();
}

TEST(DisplayFactory, AReplacedMakerMakesItsTypeUntilTheTypeIsGivenBack)
{
    // ReplaceMaker returns the replacement that was in force before, or null if the type still had
    // its built-in maker or none.
    EXPECT_EQ(DisplayFactory::ReplaceMaker(DISPLAY_UNKNOWN, &makeReplacedFactoryDisplay), nullptr);
    // The DisplayPtr is a temporary that lives to the end of the statement, so get() is still
    // valid while the cast looks at the object.
    EXPECT_NE(dynamic_cast<ReplacedFactoryDisplay*>(DisplayFactory::CreateDisplayObject(DISPLAY_UNKNOWN).get()),
              nullptr)
        << "a type without a kind gets one";
    EXPECT_EQ(DisplayFactory::ReplaceMaker(DISPLAY_B, &makeReplacedFactoryDisplay), nullptr);
    EXPECT_NE(dynamic_cast<ReplacedFactoryDisplay*>(DisplayFactory::CreateDisplayObject(DISPLAY_B).get()), nullptr);
    // Passing null gives the type back to its built-in maker, and the return value is the maker
    // just removed. The next line shows a real CDisplayB again.
    EXPECT_EQ(DisplayFactory::ReplaceMaker(DISPLAY_B, nullptr), &makeReplacedFactoryDisplay);
    EXPECT_NE(dynamic_cast<CDisplayB*>(DisplayFactory::CreateDisplayObject(DISPLAY_B).get()), nullptr);
    // Needed for the tests that run later in the same process, as the replacement would otherwise
    // stay.
    DisplayFactory::ReplaceMaker(DISPLAY_UNKNOWN, nullptr);
    EXPECT_FALSE(DisplayFactory::CreateDisplayObject(DISPLAY_UNKNOWN));
}

TEST(DisplayFactory, EachFamilyKindAssignsTheBaseVariablesThenItsOwnReadOnly)
{
    std::vector<varAssignments> base, b;
    // The qualified call bypasses the virtual override, so even an M display yields just the list
    // of the base class.
    DisplayFactory::CreateDisplayObject(DISPLAY_M)->CDisplay::GetVariablesToAssign(base);
    DisplayFactory::CreateDisplayObject(DISPLAY_B)->GetVariablesToAssign(b);
    // own is the number of variables a kind adds, and after the length of the list it adds them
    // to. Contrast adds its 12 to the complete B list, the others add theirs to the base list. A
    // variable added to one of these kinds changes its number here.
    const struct {
        EDisplayType type;
        std::size_t own;
        std::size_t after;
    } rows[] = {{DISPLAY_COMPOUND, 127, base.size()},
                {DISPLAY_ELASTO_OVERLAYED, 79, base.size()},
                {DISPLAY_ELASTO, 79, base.size()},
                {DISPLAY_FIBRO, 14, base.size()},
                {DISPLAY_CONTRAST, 12, b.size()}};
    for (const auto& row : rows) {
        std::vector<varAssignments> list;
        DisplayFactory::CreateDisplayObject(row.type)->GetVariablesToAssign(list);
        ASSERT_EQ(list.size(), row.after + row.own) << row.type;
        std::set<std::string> ids;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // insert reports false for a name already present, so a variable requested by both a
            // base class and a derived one is caught.
            EXPECT_TRUE(ids.insert(list[i].name).second) << row.type << " " << list[i].name;
            // The access of the base variables is left open. For contrast the check also covers
            // the part that B adds, because it starts at base.size() and not at row.after.
            if (i >= base.size()) {
                EXPECT_EQ(list[i].access, ACCESS_READ) << row.type << " " << list[i].name;
            }
        }
    }
}
