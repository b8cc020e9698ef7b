#include "ZoneFixture.h"

#include "ZoneFeedback.h"

#include "Zones/CZoneMultiParam.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/kvzPath.h"
#include "widgets/web/CHyperlink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using zones_test::ChangeSetWindow;
using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// One listed variable: id, name, type, unit text, category root and sub.
std::string listedVariable(const std::string& id, const std::string& type, const std::string& root,
                           const std::string& sub = "", const std::string& unit = "")
{
    std::string text = "<variable id=\"" + id + "\" name=\"" + id + " name\" type=\"" + type + "\">";
    if (!root.empty())
        text += "<category root=\"" + root + "\" sub=\"" + sub + "\"/>";
    if (!unit.empty())
        text += "<unit>" + unit + "</unit>";
    return text + "<desc>About " + id + "</desc></variable>\n";
}

std::string variableList(const std::string& variables)
{
    return "<list><variables>\n" + variables + "</variables></list>";
}

// The panel's container: the area the zone fills.
class PanelWindow : public CWnd {};

class MultiParamZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        kvzPath::setPath(kvzPath::PresetRoot, folder.path().wstring() + L"/");
        ASSERT_TRUE(panel.CreateEx(0, nullptr, L"panel", WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 410), &host, 0));
        containers[1] = &panel;
        CHyperlink::SetNavigateHook([this](const std::wstring& url, bool full) {
            links.emplace_back(url, full);
            return true;
        });
    }
    void TearDown() override
    {
        CHyperlink::SetNavigateHook({});
        ZoneTest::TearDown();
        kvzPath::clear();
    }

    // The lists of the two sources, and the same variables as mode
    // variables with the given values.
    void lists(const std::string& imaging, const std::string& map = "", const std::string& values = "")
    {
        folder.write("imaging.lst.xml", variableList(imaging));
        folder.write("map.lst.xml", variableList(map));
        modeList.close();
        modeValues.close();
        ASSERT_TRUE(modeList.open(folder.write("modes.lst.xml", variableList(imaging + map)), true));
        ASSERT_TRUE(modes.LoadVariables(modeList.getRootElement(), SOURCE_IMAGING, nullptr));
        ASSERT_TRUE(
            modeValues.open(folder.write("modes.xml", "<preset><variables>" + values + "</variables></preset>"), true));
        ASSERT_TRUE(modes.LoadPresetValues(modeValues.getRootElement(), PresetType(0)));
    }
    CZoneMultiParam* panelZone()
    {
        load(zoneEntry(R"(id="mp" name="Research" type="Multi Param" container="1")", standardVariables()));
        setRect(0, CRect(0, 0, 50, 50));
        auto* zone = make<CZoneMultiParam>(0);
        zone->SetDisplayName(L"Research");
        zone->Update(true);
        return zone;
    }
    // The pointer rests at the point; the first move selects the zone.
    void hover(CZone* zone, const CPoint& at)
    {
        zones_test::movePointer(zone, QPoint(at.x, at.y));
        zones_test::movePointer(zone, QPoint(at.x, at.y));
    }
    void click(CZone* zone, const CPoint& at)
    {
        hover(zone, at);
        zones_test::clickPointer(zone, QPoint(at.x, at.y));
    }
    void wheel(CZone* zone, const CPoint& at, int delta)
    {
        hover(zone, at);
        zones_test::turnWheel(zone, delta, QPoint(at.x, at.y));
    }
    static CPoint inside(const CRect& box) { return box.CenterPoint(); }
    std::unique_ptr<DrawingProbe> drawn(CZoneMultiParam* zone)
    {
        auto probe = std::make_unique<DrawingProbe>(300, 400, RGB(1, 2, 3));
        zone->Draw(&probe->dc);
        return probe;
    }
    static int countIn(const DrawingProbe& probe, const CRect& box, COLORREF colour)
    {
        return countWhere(probe, box, [colour](COLORREF c) { return c == colour; });
    }
    template <typename Test> static int countWhere(const DrawingProbe& probe, const CRect& box, Test test)
    {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += test(probe.at(x, y)) ? 1 : 0;
        return n;
    }
    // Text in the highlight colour, smoothed at its edges: blue well above a
    // red of nearly none (white and grey have both alike).
    static int highlighted(const DrawingProbe& probe, const CRect& box)
    {
        return countWhere(probe, box, [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 40; });
    }
    // A group of count integer parameters.
    static std::string group(const std::string& root, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += listedVariable(root + std::to_string(i), "integer", root);
        return text;
    }

    PanelWindow panel;
    kvzXMLFile modeList;
    kvzXMLFile modeValues;
    std::vector<std::pair<std::wstring, bool>> links;
};

} // namespace

TEST_F(MultiParamZoneTest, VariablesAreGroupedByCategoryInKeyOrder)
{
    lists(listedVariable("a", "integer", "B", "Image") + listedVariable("b", "integer", "B") +
              listedVariable("c", "integer", "") + listedVariable("d", "integer", "Color"),
          listedVariable("e", "boolean", "B", "Image"));
    auto* zone = panelZone();
    std::vector<std::string> keys;
    for (const auto& [key, members] : zone->GetGroups())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "B-Image", "Color"}));
    EXPECT_EQ(zone->GetGroupKey(), "B-Image");
    ASSERT_EQ(zone->GetGroupCount(), 2);
    EXPECT_EQ(zone->GetGroupParameter(0)->GetID(), "a");
    EXPECT_EQ(zone->GetGroupParameter(1)->GetID(), "e");
    EXPECT_EQ(zone->GetGroupParameter(2), nullptr);
    EXPECT_EQ(zone->GetGroupParameter(-1), nullptr);

    // The group box cycles forward on a click, both ways with the wheel.
    click(zone, inside(zone->GetGroupRect()));
    EXPECT_EQ(zone->GetGroupKey(), "Color");
    click(zone, inside(zone->GetGroupRect()));
    EXPECT_EQ(zone->GetGroupKey(), "B");
    wheel(zone, inside(zone->GetGroupRect()), -120);
    EXPECT_EQ(zone->GetGroupKey(), "Color");
    wheel(zone, inside(zone->GetGroupRect()), 120);
    EXPECT_EQ(zone->GetGroupKey(), "B");
}

TEST_F(MultiParamZoneTest, WithoutCategoriesThereAreNoGroupsAndOnlyTheTitle)
{
    lists(listedVariable("a", "integer", "") + listedVariable("b", "integer", ""));
    auto* zone = panelZone();
    EXPECT_TRUE(zone->GetGroups().empty());
    EXPECT_EQ(zone->GetGroupCount(), 0);
    EXPECT_EQ(zone->GetGroupParameter(0), nullptr);
    auto probe = drawn(zone);
    const CRect list(3, zone->GetLineHeight(), 297, zone->GetMoreRect().top);
    EXPECT_EQ(countWhere(*probe, list, [](COLORREF c) { return c != 0; }), 0);
    const CRect title(0, 0, 300, zone->GetLineHeight());
    EXPECT_GT(highlighted(*probe, title), 10);
    const CRect groupInside(3, zone->GetGroupRect().top + 3, 297, zone->GetGroupRect().bottom - 3);
    EXPECT_EQ(countWhere(*probe, groupInside, [](COLORREF c) { return c != 0; }), 0);
}

TEST_F(MultiParamZoneTest, BoxesAreLaidOutFromTheHeightOfTheContainer)
{
    lists(group("G", 1));
    auto* zone = panelZone();
    CRect window;
    zone->GetClientRect(&window);
    EXPECT_EQ(window, CRect(0, 0, 300, 400));
    EXPECT_EQ(zone->GetMoreRect(), CRect(0, 216, 300, 251));
    EXPECT_EQ(zone->GetDescriptionRect(), CRect(0, 251, 300, 331));
    EXPECT_EQ(zone->GetGroupRect(), CRect(0, 331, 300, 366));
    EXPECT_EQ(zone->GetLinkRect(), CRect(0, 366, 300, 401));
    ASSERT_GT(zone->GetLineHeight(), 0);
    EXPECT_EQ(zone->GetRowsPerPage(), 215 / zone->GetLineHeight() - 1);
}

TEST_F(MultiParamZoneTest, MoreParametersOnlyPastAPageAndPagingWraps)
{
    lists(group("G", 1));
    auto* zone = panelZone();
    const int rows = zone->GetRowsPerPage();
    ASSERT_GT(rows, 1);
    const CRect moreFill(3, zone->GetMoreRect().top + 3, 297, zone->GetMoreRect().bottom - 3);
    lists(group("G", rows));
    zone->LoadParameterGroups();
    EXPECT_EQ(countIn(*drawn(zone), moreFill, CZoneMultiParam::kMoreFill), 0);
    lists(group("G", rows + 1));
    zone->LoadParameterGroups();
    EXPECT_GT(countIn(*drawn(zone), moreFill, CZoneMultiParam::kMoreFill), 100);

    const CPoint more = inside(zone->GetMoreRect());
    click(zone, more);
    EXPECT_EQ(zone->GetPageStart(), rows);
    click(zone, more);
    EXPECT_EQ(zone->GetPageStart(), 0);
    wheel(zone, more, 120); // back from the first page: the last one
    EXPECT_EQ(zone->GetPageStart(), rows);
    wheel(zone, more, -120); // forward from the last page: the first one
    EXPECT_EQ(zone->GetPageStart(), 0);
    wheel(zone, more, -120);
    EXPECT_EQ(zone->GetPageStart(), rows);
    // The last page draws its one parameter.
    auto probe = drawn(zone);
    const CRect firstLine(3, zone->GetLineHeight(), 297, 2 * zone->GetLineHeight());
    const CRect secondLine(3, 2 * zone->GetLineHeight(), 297, 3 * zone->GetLineHeight());
    EXPECT_GT(countWhere(*probe, firstLine, [](COLORREF c) { return GetBValue(c) > 150; }), 10);
    EXPECT_EQ(countWhere(*probe, secondLine, [](COLORREF c) { return GetBValue(c) > 150; }), 0);
    // The title is no parameter on a later page either.
    click(zone, CPoint(20, zone->GetLineHeight() / 2));
    EXPECT_EQ(zone->GetStepCount(), 2);
    EXPECT_TRUE(zone->GetDescription().empty());
    zone->ResetRPMenu(0, 0, 0);
    EXPECT_EQ(zone->GetPageStart(), 0);
}

TEST_F(MultiParamZoneTest, TheTitleDoublesTheStepCountAndTheWheelMovesIt)
{
    lists(group("G", 2));
    auto* zone = panelZone();
    const CPoint title(20, zone->GetLineHeight() / 2);
    std::vector<int> counts;
    for (int i = 0; i < 10; ++i) {
        click(zone, title);
        counts.push_back(zone->GetStepCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 4, 8, 16, 32, 64, 128, 256, 512, 1}));
    wheel(zone, title, -120);
    EXPECT_EQ(zone->GetStepCount(), 1);
    wheel(zone, title, 120);
    wheel(zone, title, 120);
    EXPECT_EQ(zone->GetStepCount(), 3);
    for (int i = 0; i < 8; ++i)
        click(zone, title); // 3 doubles past 512 on the eighth click: 768
    EXPECT_EQ(zone->GetStepCount(), 1);
}

TEST_F(MultiParamZoneTest, AClickOnAParameterShowsItsDescriptionAndTheHoveredLineLights)
{
    lists(group("G", 3));
    auto* zone = panelZone();
    const int line = zone->GetLineHeight();
    click(zone, CPoint(20, 2 * line + line / 2));
    EXPECT_EQ(zone->GetHoveredRow(), 1);
    EXPECT_EQ(zone->GetDescription(), L"About G1");
    auto probe = drawn(zone);
    EXPECT_GT(highlighted(*probe, CRect(0, 2 * line, 300, 3 * line)), 10);
    EXPECT_EQ(highlighted(*probe, CRect(0, line, 300, 2 * line)), 0);
    EXPECT_EQ(highlighted(*probe, CRect(0, 0, 300, line)), 0); // the title is grey now
    EXPECT_GT(
        countWhere(*probe, CRect(3, 2, 297, line), [](COLORREF c) { return c != 0 && GetRValue(c) == GetBValue(c); }),
        10);
    const CRect description = zone->GetDescriptionRect();
    EXPECT_GT(countWhere(*probe, CRect(3, description.top + 3, 297, description.bottom - 3),
                         [](COLORREF c) { return GetRValue(c) > 150; }),
              10);
    // Over the description box nothing changes; another group clears it.
    click(zone, inside(zone->GetDescriptionRect()));
    EXPECT_EQ(zone->GetDescription(), L"About G1");
    click(zone, inside(zone->GetGroupRect()));
    EXPECT_TRUE(zone->GetDescription().empty());
}

TEST_F(MultiParamZoneTest, TheLinkChangesOnItsTimerAndOpensMaximised)
{
    lists(group("G", 1));
    auto* zone = panelZone();
    EXPECT_EQ(zone->GetLinkIndex(), 0);
    click(zone, inside(zone->GetLinkRect()));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_TRUE(links[0].second);
    // A window timer of five seconds, whose ticks come as WM_TIMER.
    EXPECT_EQ(zone->TimerElapse(CZoneMultiParam::kLinkTimer), 5000u);
    zone->SendMessage(WM_TIMER, CZoneMultiParam::kLinkTimer, 0);
    EXPECT_EQ(zone->GetLinkIndex(), 1);
    click(zone, inside(zone->GetLinkRect()));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_NE(links[1].first, links[0].first);
    wheel(zone, inside(zone->GetLinkRect()), 120);
    wheel(zone, inside(zone->GetLinkRect()), 120);
    EXPECT_EQ(zone->GetLinkIndex(), 0);
    zone->SendMessage(WM_TIMER, CZoneMultiParam::kLinkTimer + 1, 0);
    EXPECT_EQ(zone->GetLinkIndex(), 0);
    // The hovered box is drawn in its own colour.
    EXPECT_GT(countWhere(*drawn(zone), zone->GetLinkRect(),
                         [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) > 60 && GetRValue(c) < 140; }),
              10);
}

TEST_F(MultiParamZoneTest, LinesFollowTheUnitOfTheVariable)
{
    lists(listedVariable("n", "integer", "U") + listedVariable("um", "integer", "U", "", "\xC2\xB5m") +
          listedVariable("dp", "integer", "U", "", "d%") + listedVariable("md", "integer", "U", "", "m\xC2\xB0") +
          listedVariable("dh", "integer", "U", "", "dHz") + listedVariable("hz", "integer", "U", "", "Hz") +
          listedVariable("db", "integer", "U", "", "dB") + listedVariable("s", "string", "U"));
    auto* zone = panelZone();
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"42", L"n name: 42"},           {L"1250", L"um name: 1.25mm"}, {L"125", L"dp name: 12.5%"},
        {L"1500", L"md name: 1.5\u00B0"}, {L"35", L"dh name: 3.5Hz"},    {L"3500000", L"hz name: 3.5MHz"},
        {L"60", L"db name: 60dB"},        {L"Map A", L"s name: Map A"},
    };
    ASSERT_EQ(zone->GetGroupCount(), static_cast<int>(cases.size()));
    for (int i = 0; i < zone->GetGroupCount(); ++i)
        EXPECT_EQ(CZoneMultiParam::FormatLine(*zone->GetGroupParameter(i), cases[i].first), cases[i].second);
}

TEST_F(MultiParamZoneTest, TheWheelStepsTheHoveredModeVariableByTheStepCount)
{
    ChangeSetWindow changeSets;
    lists(listedVariable("gain", "integer", "P") + listedVariable("on", "boolean", "P") +
              listedVariable("map", "string", "P"),
          "",
          R"(<variable id="gain" value="10"><range start="0" stop="12" step="1"/></variable>
<variable id="on" value="true"/>
<variable id="map" value="A"><range start="A"/><range start="B"/><range start="C"/></variable>)");
    auto* zone = panelZone();
    const int line = zone->GetLineHeight();
    const CPoint title(20, line / 2);
    click(zone, title);
    click(zone, title); // four steps a turn
    const CPoint gain(20, line + line / 2);
    wheel(zone, gain, -120);
    EXPECT_EQ(modes.GetIntVariable("gain", -1), 6);
    wheel(zone, gain, 120); // up to the end of the range: 10, 11, 12, then it stays
    EXPECT_EQ(modes.GetIntVariable("gain", -1), 10);
    wheel(zone, gain, 120);
    EXPECT_EQ(modes.GetIntVariable("gain", -1), 12);
    ASSERT_TRUE(changeSets.drain());
    ASSERT_EQ(changeSets.sets.size(), 3u);
    EXPECT_EQ(changeSets.sets[0].size(), 1u);

    // A boolean already true goes nowhere up: its set is empty, and the
    // store delivers no empty set.
    const CPoint on(20, 2 * line + line / 2);
    wheel(zone, on, 120);
    EXPECT_TRUE(modes.GetBooleanVariable("on", false));
    ASSERT_TRUE(changeSets.drain());
    EXPECT_EQ(changeSets.sets.size(), 3u);
    wheel(zone, on, -120);
    EXPECT_FALSE(modes.GetBooleanVariable("on", true));
    const CPoint map(20, 3 * line + line / 2);
    wheel(zone, map, 120);
    EXPECT_EQ(modes.GetStringVariable("map", L""), L"C"); // two of the four steps, then the end
    // Past the last parameter the wheel does nothing.
    wheel(zone, CPoint(20, 5 * line + line / 2), 120);
    ASSERT_TRUE(changeSets.drain());
    EXPECT_EQ(changeSets.sets.size(), 5u);
}
