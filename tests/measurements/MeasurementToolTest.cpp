// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "TestTool.h"

#include "platformgui/DrawingProbe.h"
#include "MeasurementScratch.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <memory>

namespace {

class MeasurementToolTest : public ::testing::Test {
protected:
    MeasurementToolTest()
    {
        qtTestApp();
        zone.CreateEx(0, nullptr, nullptr, 0, CRect(100, 200, 300, 400), nullptr, 0);
        CMeasurementDescriptor descriptor(L"Dist", L"Distance", static_cast<eMmtType>(21), true);
        descriptor.getItems().push_back(CToolItem(L"D", L"D", CValue::UNIT_MM, true));
        tool.Create(descriptor);
        tool.SetZoneHandle(zone.GetSafeHwnd());
    }
    ~MeasurementToolTest() override
    {
        tool.Reset();
        CMeasurementsApp::instance().m_valueStack.clear();
    }

    void place(const UPoint& first, const UPoint& second)
    {
        tool.AddCaliper(first);
        tool.AddCaliper(second);
    }
    void pixelSize(int micronsX, int micronsY)
    {
        MeasurementVar variables;
        variables.SetValue(mvMicronsX, micronsX);
        variables.SetValue(mvMicronsY, micronsY);
        tool.SetVariables(variables);
    }

    MeasurementScratch scratch;
    CWnd zone;
    TestTool tool;
};

TEST_F(MeasurementToolTest, NewToolStartsEmptyWithAGuidAsUniqueId)
{
    TestTool fresh;
    EXPECT_EQ(fresh.GetCaliperCount(), 0u);
    EXPECT_EQ(fresh.GetCalMoving(), -1);
    EXPECT_EQ(fresh.GetCurrentPt(), UPoint(-1, -1));
    EXPECT_EQ(fresh.IsVisible(), 1);
    EXPECT_EQ(fresh.GetColumnId(), -1);
    EXPECT_EQ(fresh.GetType(), MMT_UNKNOWN);
    const std::wstring& id = fresh.getUniqueId();
    ASSERT_EQ(id.size(), 36u);
    for (const std::size_t dash : {8u, 13u, 18u, 23u})
        EXPECT_EQ(id[dash], L'-');
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (id[i] == L'-')
            continue;
        EXPECT_TRUE(std::iswxdigit(id[i])) << i;
        const bool thirdGroup = i > 13 && i < 18;
        if (std::iswalpha(id[i])) {
            EXPECT_EQ(std::iswlower(id[i]) != 0, thirdGroup) << i;
        }
    }
    EXPECT_NE(TestTool().getUniqueId(), id);
}

TEST_F(MeasurementToolTest, CreateTakesThePreferredUnitOfItemsNotSetByTheOperator)
{
    auto& units = CMeasurementsApp::instance().m_unitMap;
    units[CValue::UNIT_MM] = CValue::UNIT_CM;
    TestTool preferred;
    preferred.Create(tool.getDescriptor());
    units.clear();
    EXPECT_EQ(preferred.GetToolItem(L"D").getUnit(), CValue::UNIT_CM);
    EXPECT_EQ(tool.GetToolItem(L"D").getUnit(), CValue::UNIT_MM);
    EXPECT_EQ(tool.GetToolItem(L"none").getId(), L"");
}

TEST_F(MeasurementToolTest, LabelsGoToTheFirstCaliperOnTheFarSideOfTheSecond)
{
    struct Case {
        int count;
        UPoint second;
        bool right, above;
    };
    // Three calipers or more: left and above, wherever the others lie.
    for (const Case& c : {Case{2, {50, 80}, false, true}, Case{2, {10, 20}, true, false},
                          Case{3, {10, 90}, false, true}}) {
        TestTool labelled;
        labelled.Create(tool.getDescriptor());
        labelled.SetZoneHandle(zone.GetSafeHwnd());
        labelled.AddCaliper(UPoint(30, 40));
        for (int i = 1; i < c.count; ++i)
            labelled.AddCaliper(c.second);
        labelled.Finish();
        const CCaliper& first = labelled.GetCalipers()[0];
        EXPECT_EQ(first.GetText(), L"D") << c.count;
        EXPECT_EQ(first.IsTextRight(), c.right) << c.count << " " << c.second.x;
        EXPECT_EQ(first.IsTextAbove(), c.above) << c.count << " " << c.second.y;
        EXPECT_EQ(labelled.GetCalipers()[1].GetText(), L"");
    }
    // With connection lines off the second caliper is labelled too, facing away.
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"DrawLines", 0);
    TestTool unlinked;
    unlinked.Create(tool.getDescriptor());
    unlinked.SetZoneHandle(zone.GetSafeHwnd());
    unlinked.AddCaliper(UPoint(30, 40));
    unlinked.AddCaliper(UPoint(50, 80));
    unlinked.Finish();
    EXPECT_EQ(unlinked.GetCalipers()[1].GetText(), L"D");
    EXPECT_TRUE(unlinked.GetCalipers()[1].IsTextRight());
    EXPECT_FALSE(unlinked.GetCalipers()[1].IsTextAbove());
}

TEST_F(MeasurementToolTest, CalipersCloserThanFiftyPixelsDrawAtHalfSize)
{
    place(UPoint(100, 100), UPoint(120, 140));
    EXPECT_TRUE(tool.GetCalipers()[0].IsHalfSize());
    EXPECT_TRUE(tool.GetCalipers()[1].IsHalfSize());
    EXPECT_TRUE(tool.MoveCaliper(1, UPoint(160, 100)));
    EXPECT_FALSE(tool.GetCalipers()[0].IsHalfSize());
    EXPECT_FALSE(tool.GetCalipers()[1].IsHalfSize());
}

TEST_F(MeasurementToolTest, MovesOutsideTheCalipersChangeNothing)
{
    place(UPoint(10, 10), UPoint(90, 90));
    EXPECT_FALSE(tool.MoveCaliper(-1, UPoint(1, 1)));
    EXPECT_FALSE(tool.MoveCaliper(2, UPoint(1, 1)));
    SignalCounter moves(tool.m_moveSignal);
    tool.Move(UPoint(33, 44));
    EXPECT_EQ(moves.count, 0);
    EXPECT_EQ(tool.GetCurrentPt(), UPoint(33, 44));
    tool.SetCalMoving(1);
    tool.Move(UPoint(70, 80));
    EXPECT_EQ(moves.count, 1);
    EXPECT_EQ(moves.last, &tool);
    EXPECT_EQ(tool.GetCaliperPt(1), UPoint(70, 80));
    EXPECT_EQ(tool.GetCaliperPt(5), UPoint(0, 0));
}

TEST_F(MeasurementToolTest, NearestCaliperDistanceAndLockingMoveTheCursor)
{
    EXPECT_EQ(tool.GetNearestCaliperDistance(UPoint(5, 5)), 999999999.0);
    EXPECT_FALSE(tool.LockToNearestCaliper());
    place(UPoint(10, 10), UPoint(60, 50));
    EXPECT_DOUBLE_EQ(tool.GetNearestCaliperDistance(UPoint(63, 54)), 5.0);
    tool.SetCurrentPt(UPoint(55, 45));
    ASSERT_TRUE(tool.LockToNearestCaliper());
    EXPECT_EQ(tool.GetCalMoving(), 1);
    EXPECT_EQ(tool.GetCurrentPt(), UPoint(60, 50));
    POINT expected{60, 50};
    zone.ClientToScreen(&expected);
    const POINT cursor = platform::gui::lastCursorPos();
    EXPECT_EQ(cursor.x, expected.x);
    EXPECT_EQ(cursor.y, expected.y);
}

TEST_F(MeasurementToolTest, PixelSizeFollowsLayoutQuadrantAndPanoramicZoom)
{
    struct Case {
        int layout;
        UPoint point;
        int pano;
        int zoom;
        int x, y;
    };
    MeasurementVar variables;
    for (int i = 1; i <= 15; ++i)
        variables.SetValue(i, i * 100 + 1);
    // The zone's client area is 200 by 200: halves at 100.
    for (const Case& c : {Case{4, {10, 150}, 0, 0, 1201, 1301}, Case{4, {150, 10}, 0, 0, 1001, 1101},
                          Case{4, {150, 150}, 0, 0, 1401, 1501}, Case{4, {10, 10}, 0, 0, 101, 201},
                          Case{2, {100, 10}, 0, 0, 1001, 1101}, Case{2, {99, 10}, 0, 0, 101, 201},
                          Case{1, {150, 150}, 1, 200, 50, 100}, Case{1, {10, 10}, 1, 50, 202, 402},
                          Case{1, {10, 10}, 1, 0, 101, 201}}) {
        variables.SetValue(mvLayout, c.layout);
        variables.SetValue(mvPanoView, c.pano);
        variables.SetValue(mvPanoZoom, c.zoom);
        tool.SetVariables(variables);
        tool.SetCurrentPt(c.point);
        EXPECT_EQ(tool.GetVariable(mvMicronsX), c.x) << c.layout << " " << c.point.x << "," << c.point.y;
        EXPECT_EQ(tool.GetVariable(mvMicronsY), c.y) << c.layout << " " << c.point.x << "," << c.point.y;
    }
    variables.SetValue(mvLayout, 2);
    tool.SetVariables(variables);
    tool.SetCurrentPt(UPoint(150, 10));
    EXPECT_EQ(tool.DeterminePrp(), 801);
    tool.SetCurrentPt(UPoint(50, 10));
    EXPECT_EQ(tool.DeterminePrp(), 701);
    EXPECT_EQ(tool.GetVariable(static_cast<tMeasurementVariable>(23)), 0);
}

TEST_F(MeasurementToolTest, DotRowsAreSpacedByMillimetresOfThePixelSize)
{
    for (const auto& [microns, spacing] : {std::pair{100, 10}, {200, 25}, {0, 5}}) {
        pixelSize(microns, microns);
        DrawingProbe probe(120, 40);
        tool.DrawLine(&probe.dc, UPoint(0, 20), UPoint(110, 20), false, 0, false, false);
        // A dot covers its pixel and the one to its upper left.
        EXPECT_TRUE(probe.drawn(spacing, 20)) << microns;
        EXPECT_TRUE(probe.drawn(2 * spacing, 20)) << microns;
        EXPECT_FALSE(probe.drawn(spacing + spacing / 2, 20)) << microns;
        EXPECT_FALSE(probe.drawn(spacing - 2, 20)) << microns;
        EXPECT_EQ(probe.at(spacing, 20), 0xFFFF00u);
    }
}

TEST_F(MeasurementToolTest, PenLinesAndSwitchedOffLines)
{
    pixelSize(100, 100);
    DrawingProbe dots(120, 40), pen(120, 40);
    tool.DrawLine(&dots.dc, UPoint(0, 20), UPoint(110, 20), false, 0, false, false);
    tool.DrawLine(&pen.dc, UPoint(0, 20), UPoint(110, 20), false, 0, true, false);
    EXPECT_GT(pen.drawnCount(), dots.drawnCount()) << "a pen line is more than a dot every millimetre";
    ASSERT_TRUE(pen.drawnBox());
    EXPECT_EQ(pen.drawnBox()->top, 20);
    EXPECT_EQ(pen.drawnBox()->bottom, 20);

    sysutil::WriteProfileInt(L"Settings\\Measurements", L"DrawLines", 0);
    TestTool unlinked;
    MeasurementVar variables;
    variables.SetValue(mvMicronsX, 100);
    unlinked.SetVariables(variables);
    DrawingProbe off(120, 40), forced(120, 40);
    unlinked.DrawLine(&off.dc, UPoint(0, 20), UPoint(110, 20), false, 0, false, false);
    unlinked.DrawLine(&forced.dc, UPoint(20, 0), UPoint(20, 39), false, 0, false, true);
    EXPECT_EQ(off.drawnCount(), 0);
    EXPECT_TRUE(forced.drawn(20, 10)) << "always draws, here a column of dots";
    EXPECT_FALSE(forced.drawn(20, 15));
}

TEST_F(MeasurementToolTest, DistancesAndAreasUseThePixelSize)
{
    pixelSize(100, 200);
    EXPECT_DOUBLE_EQ(tool.CalcDistance(UPoint(0, 0), UPoint(3, 2)).getValue(), 500.0);
    const std::vector<UPoint> two{UPoint(0, 0), UPoint(3, 0)};
    EXPECT_DOUBLE_EQ(tool.CalcCircumference(two, true).getValue(), 300.0);
    const std::vector<UPoint> triangle{UPoint(0, 0), UPoint(3, 0), UPoint(3, 2)};
    EXPECT_NEAR(tool.CalcCircumference(triangle, true).getValue(), 300 + 400 + 500, 1e-9);
    EXPECT_DOUBLE_EQ(tool.CalcCircumference(triangle, false).getValue(), 700.0);

    const std::vector<UPoint> square{UPoint(0, 0), UPoint(10, 0), UPoint(10, 10), UPoint(0, 10)};
    const CValue area = tool.CalcArea(square);
    EXPECT_EQ(area.getUnit(), CValue::UNIT_UM2);
    EXPECT_DOUBLE_EQ(area.getValue(), 100 * 100.0 * 200.0);
    const CValue none = tool.CalcArea(std::vector<UPoint>{UPoint(1, 1)});
    EXPECT_EQ(none.getValue(), 0.0);
    EXPECT_EQ(none.getUnit(), CValue::UNIT_NONE);
}

TEST_F(MeasurementToolTest, FetusIsTakenOnlyInRangeAndWhenSupported)
{
    tool.SetFetus(3);
    EXPECT_EQ(tool.GetFetus(), 3);
    for (const int refused : {8, -1})
        tool.SetFetus(refused);
    EXPECT_EQ(tool.GetFetus(), 3);
    TestTool single;
    single.Create(CMeasurementDescriptor(L"S", L"S", static_cast<eMmtType>(21), false));
    single.SetFetus(3);
    EXPECT_EQ(single.GetFetus(), -1);
}

TEST_F(MeasurementToolTest, EditedValueHidesTheTool)
{
    place(UPoint(10, 10), UPoint(60, 10));
    pixelSize(100, 100);
    tool.CalcValue();
    ASSERT_TRUE(tool.hasValue());
    tool.GetSubMeasurements().front()->setModifiedByUser(true);
    EXPECT_EQ(tool.IsVisible(), 0);
    DrawingProbe probe(80, 40);
    tool.Draw(&probe.dc, false);
    EXPECT_EQ(probe.drawnCount(), 0);
}

TEST_F(MeasurementToolTest, ValuesCannotBeDeletedOnceTheStackWasEmptied)
{
    EXPECT_TRUE(tool.CanDelete());
    place(UPoint(10, 10), UPoint(60, 10));
    tool.CalcValue();
    EXPECT_TRUE(tool.CanDelete());
    auto& stack = CMeasurementsApp::instance().m_valueStack;
    auto held = std::move(stack);
    stack.clear();
    EXPECT_FALSE(tool.CanDelete());
    stack = std::move(held);
}

TEST_F(MeasurementToolTest, DeleteRemovesTheToolsValuesFromTheStack)
{
    auto* doomed = new TestTool;
    doomed->Create(tool.getDescriptor());
    doomed->AddCaliper(UPoint(1, 1));
    doomed->AddCaliper(UPoint(5, 1));
    doomed->CalcValue();
    ASSERT_EQ(CMeasurementsApp::instance().m_valueStack.size(), 1u);
    SignalCounter destroyed(doomed->m_destroySignal);
    doomed->Delete();
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_TRUE(CMeasurementsApp::instance().m_valueStack.empty());
}

TEST_F(MeasurementToolTest, FinishLabelsTheCalipersAndEndsMovingWithoutACollection)
{
    place(UPoint(100, 100), UPoint(40, 150));
    tool.SetCalMoving(1);
    SignalCounter finished(tool.m_deactivateSignal);
    tool.Finish();
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(finished.last, &tool);
    EXPECT_EQ(tool.GetCalMoving(), -1);
    const CCaliper& first = tool.GetCalipers()[0];
    EXPECT_EQ(first.GetText(), L"D");
    EXPECT_TRUE(first.IsTextRight()); // the second lies to its left
    EXPECT_TRUE(first.IsTextAbove()); // and lower
    EXPECT_EQ(tool.GetCalipers()[1].GetText(), L"");

    TestTool incomplete;
    incomplete.SetZoneHandle(zone.GetSafeHwnd());
    SignalCounter none(incomplete.m_deactivateSignal);
    incomplete.Finish();
    EXPECT_EQ(none.count, 0);
}

TEST_F(MeasurementToolTest, VelocityPairIsLabelledPsvAndEdv)
{
    TestTool velocity;
    velocity.Create(CMeasurementDescriptor(L"V", L"Velocity", static_cast<eMmtType>(4), false));
    velocity.SetZoneHandle(zone.GetSafeHwnd());
    velocity.AddCaliper(UPoint(10, 10));
    velocity.AddCaliper(UPoint(90, 90));
    velocity.Finish();
    EXPECT_EQ(velocity.GetCalipers()[0].GetText(), L"PSV");
    EXPECT_EQ(velocity.GetCalipers()[1].GetText(), L"EDV");
    EXPECT_FALSE(velocity.GetCalipers()[1].IsTextRight());
    EXPECT_TRUE(velocity.GetCalipers()[1].IsTextAbove());
}

TEST_F(MeasurementToolTest, TriggerClearsLabelsAndHighlightAndSignals)
{
    place(UPoint(10, 10), UPoint(90, 90));
    tool.Highlight(true);
    EXPECT_EQ(tool.GetCalipers()[1].GetThickness(), 2u);
    SignalCounter triggers(tool.m_triggerSignal);
    tool.Trigger();
    EXPECT_EQ(triggers.count, 1);
    EXPECT_EQ(tool.GetCalipers()[1].GetThickness(), 1u);
    EXPECT_EQ(tool.GetCalipers()[0].GetText(), L"");
}

TEST_F(MeasurementToolTest, ClearLeavesTheLiveListWithARefresh)
{
    auto& tools = CMeasurementsApp::instance().m_tools;
    SignalCounter refresh(tool.m_refreshSignal);
    tool.Clear();
    EXPECT_EQ(refresh.count, 0);
    tools.push_back(&tool);
    tool.Clear();
    EXPECT_EQ(refresh.count, 1);
    EXPECT_TRUE(std::find(tools.begin(), tools.end(), &tool) == tools.end());
}

void expectAttributes(const kvzXMLNode& node, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> expected)
{
    for (const auto& [name, value] : expected)
        EXPECT_EQ(node.getAttribute(name, L"(missing)"), value) << std::wstring(name).size();
}

TEST_F(MeasurementToolTest, FinishedToolIsWrittenAsATestCaseOnlyWhenAsked)
{
    const std::filesystem::path dump = scratch.folder.path() / "Dump";
    std::filesystem::create_directories(dump / "tests");
    kvzPath::setPath(kvzPath::Dump, dump.wstring());
    const std::string before = "<measurementtests><measurementtest id=\"7\"/><measurementtest id=\"x\"/></measurementtests>";
    const std::wstring file = scratch.folder.write("Dump/tests/measurements-tests.xml", before);

    auto finishTool = [&] {
        TestTool recorded;
        recorded.Create(tool.getDescriptor());
        recorded.SetZoneHandle(zone.GetSafeHwnd());
        MeasurementVar variables;
        variables.SetValue(mvMicronsX, 100);
        variables.SetValue(mvMicronsY, 100);
        variables.SetValue(mvPRP, 250);
        recorded.SetVariables(variables);
        recorded.SetCurrentPt(UPoint(10, 10));
        recorded.AddCaliper(UPoint(10, 10));
        recorded.AddCaliper(UPoint(40, 50));
        recorded.CalcValue();
        recorded.Finish();
        recorded.Reset();
    };
    finishTool();
    {
        kvzXMLFile unchanged;
        ASSERT_TRUE(unchanged.open(file, false));
        EXPECT_EQ(unchanged.getRootElement().getChildCount(), 2);
    }

    sysutil::WriteProfileInt(L"Settings\\Measurements", L"GenerateTestCases", 1);
    finishTool();
    kvzXMLFile written;
    ASSERT_TRUE(written.open(file, false));
    kvzXMLNode node = written.getRootElement().getFirstChild();
    EXPECT_EQ(node.getAttribute(L"id", L""), L"001");
    ++node;
    EXPECT_EQ(node.getAttribute(L"id", L""), L"002");
    ++node;
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(node.getName(), L"measurementtest");
    expectAttributes(node, {{L"id", L"003"}, {L"type", L"21"}, {L"micronsX", L"100"}, {L"PRP", L"250"},
                            {L"clientWidth", L"200"}});
    EXPECT_FALSE(node.hasAttribute(L"PWPRP")) << "Doppler values belong to Doppler tools";
    kvzXMLNode action = node.getFirstChild();
    EXPECT_EQ(action.getName(), L"move");
    expectAttributes(action, {{L"x", L"10"}, {L"y", L"10"}});
    ++action;
    EXPECT_EQ(action.getName(), L"trigger");
    ++action;
    expectAttributes(action, {{L"x", L"40"}, {L"y", L"50"}});
    ++action;
    EXPECT_EQ(action.getName(), L"trigger");
    ++action;
    EXPECT_EQ(action.getName(), L"item");
    expectAttributes(action, {{L"id", L"D"}, {L"index", L"0"}, {L"unit", L"mm"}, {L"valueLow", L"4.9950"},
                              {L"valueHigh", L"5.0050"}});
}

} // namespace
