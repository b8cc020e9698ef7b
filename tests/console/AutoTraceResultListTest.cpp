/*
 * Checks the auto-trace result list in its two stages: BuildGroups turns the measurements of a
 * collection into coloured groups of text lines and finds the greatest width, and Layout stacks
 * them upwards from the bottom right corner. Tests add measurements with make(), where a later one
 * counts as newer and the last as the active tool. ResultLinesTool supplies the lines, so no
 * measuring is involved. Text is measured with the fixture's own device context, which lets tests
 * compute the expected widths themselves.
 */
#include "MeasurementPageRig.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementFactory.h"
#include "console/AutoTraceResultList.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tool whose result lines, completeness and visibility the test sets.
class ResultLinesTool : public CMeasurement {
public:
    void GetItems(std::vector<CToolItem>&) const override {}
    bool IsComplete() const override { return complete; }
    // Does nothing, so a recalculation leaves the lines given by setLines() as they are.
    void CalcValue() override {}
    const char* GetToolStringID() const override { return "mmt.name.lines"; }
    // Each entry is a key with its text and a flag that marks the line as shared; of shared lines
    // with the same key, the newest is listed.
    void setLines(std::vector<DisplayLine> lines) { m_displayLines = std::move(lines); }
    void hide() { m_visible = 0; }
    bool complete = true;
};

class AutoTraceResultListTest : public MeasurementPageRig {
protected:
    AutoTraceResultListTest()
    {
        // Registered under the class name that type 21 is created by, so CreateMmt returns this
        // tool and the cast in make() succeeds.
        CMeasurementFactory::RegisterClass("CBDistance", [](bool) -> CMeasurement* { return new ResultLinesTool; });
        // Tests pick these by position: 0 has a short heading, 1 no heading, 2 a heading longer
        // than its result lines, and 3 is a follicle trace.
        loadPackages(R"(<measurements><application id="1"><package name="P">
          <measurement id="A" name="Alpha" type="21" showHeading="1"><item id="D" name="D"/></measurement>
          <measurement id="B" name="B" type="21" showHeading="0"><item id="D" name="D"/></measurement>
          <measurement id="H" name="A much longer heading" type="21" showHeading="1"><item id="D" name="D"/></measurement>
          <measurement id="F" name="Follicle" type="21" showHeading="1" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          </package></application></measurements>)", 1);
        picture.CreateBitmap(400, 300, 1, 32, nullptr);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&picture);
        font.CreatePointFont(96, L"Arial Bold");
        // BuildGroups and extent() both measure with this context, so the font selected here makes
        // their widths comparable.
        dc.SelectObject(&font);
    }
    // Throws when no tool was made, because a function that returns a reference has no null to
    // give back and cannot use ASSERT.
    ResultLinesTool& make(int index, std::vector<CMeasurement::DisplayLine> lines)
    {
        const CPackage package = collection.m_packages.GetPackageByName(L"P", -1);
        auto* tool = dynamic_cast<ResultLinesTool*>(collection.CreateMmt(*package.GetMeasurement(index)));
        if (!tool)
            throw std::logic_error("no tool made");
        tool->setLines(std::move(lines));
        return *tool;
    }
    // Builds the groups anew at each call, so a change made to a tool shows in the next call, not
    // in a result already held.
    AutoTraceResultList::Groups groups() const { return AutoTraceResultList::BuildGroups(collection, dc); }
    static std::vector<std::wstring> texts(const AutoTraceResultList::Group& group)
    {
        std::vector<std::wstring> texts;
        for (const auto& line : group.lines)
            texts.push_back(line.text);
        return texts;
    }
    int extent(const std::wstring& text) const { return dc.GetTextExtent(text).cx; }

    CBitmap picture;
    CDC dc;
    CFont font;
};

TEST_F(AutoTraceResultListTest, NothingVisibleOrNoOutputGivesNoGroupAndNothingPlaced)
{
    // Two ways to contribute nothing: a visible tool without lines, even though it has a heading,
    // and a hidden tool with a line.
    make(0, {});
    make(1, {{L"D", {L"D: 1 cm", false}}}).hide();
    const auto built = groups();
    EXPECT_TRUE(built.groups.empty());
    EXPECT_TRUE(AutoTraceResultList::Layout(built, 15, 10, 400, 300).empty()) << "not even a separator";
}

TEST_F(AutoTraceResultListTest, OnlyTheNewestSharedLineOfAKeyIsListedInOliveYellow)
{
    make(1, {{L"D", {L"D: 1 cm", false}}, {L"GA", {L"GA old", true}}});
    make(1, {{L"GA", {L"GA new", true}}, {L"W", {L"W: 2 cm", false}}});
    const auto built = groups();
    ASSERT_EQ(built.groups.size(), 2u);
    // Newest first; inside a group the output lines from the last.
    EXPECT_EQ(texts(built.groups[0]), (std::vector<std::wstring>{L"W: 2 cm", L"GA new"}));
    EXPECT_EQ(texts(built.groups[1]), (std::vector<std::wstring>{L"D: 1 cm"}));
    const auto placed = AutoTraceResultList::Layout(built, 15, 10, 400, 300);
    // Two lines and a separator for the newer group, then one line and a separator for the older,
    // whose line is therefore at index 3.
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(placed[1].text, L"GA new");
    EXPECT_EQ(placed[1].colour, AutoTraceResultList::kSharedColour);
    EXPECT_EQ(placed[0].colour, AutoTraceResultList::kActiveColour) << "the newest is the active tool";
    EXPECT_EQ(placed[3].colour, AutoTraceResultList::kOtherColour);
}

TEST_F(AutoTraceResultListTest, TheHeadingIsTheGroupsLowestLineAndSetsTheWidthWhenLongest)
{
    make(2, {{L"D", {L"D: 1 cm", false}}, {L"W", {L"W: 2 cm", false}}});
    const auto built = groups();
    ASSERT_EQ(built.groups.size(), 1u);
    EXPECT_EQ(texts(built.groups[0]), (std::vector<std::wstring>{L"A much longer heading", L"W: 2 cm", L"D: 1 cm"}));
    EXPECT_EQ(built.maxWidth, extent(L"A much longer heading"));
    const int h = 15, indent = 10;
    const auto placed = AutoTraceResultList::Layout(built, h, indent, 400, 300);
    // The block is aligned to the right edge by its widest line, so x0 is the left edge shared by
    // headings and separators.
    const int x0 = 400 - built.maxWidth;
    ASSERT_EQ(placed.size(), 4u);
    // With a height of 300 and lines of 15, the three lines lie at 285, 270 and 255, first line
    // lowest.
    EXPECT_EQ(std::pair(placed[0].x, placed[0].y), std::pair(x0, 300 - h)) << "heading, not indented";
    EXPECT_EQ(std::pair(placed[1].x, placed[1].y), std::pair(x0 + indent, 300 - 2 * h));
    EXPECT_EQ(std::pair(placed[2].x, placed[2].y), std::pair(x0 + indent, 300 - 3 * h));
    // The separator runs along the top of the group's last line.
    EXPECT_TRUE(placed[3].separator);
    EXPECT_EQ(std::pair(placed[3].x, placed[3].y), std::pair(x0, 300 - 3 * h));
    EXPECT_EQ(placed[3].width, built.maxWidth);
}

TEST_F(AutoTraceResultListTest, AResultLineLongerThanTheHeadingSetsTheWidthWithItsIndent)
{
    make(0, {{L"D", {L"Distance: 12.34 cm", false}}});
    const auto built = groups();
    // The heading "Alpha" is shorter, so the result line decides. It is drawn indented, and the
    // width of three spaces is added to make room for that.
    EXPECT_EQ(built.maxWidth, extent(L"Distance: 12.34 cm") + extent(L"   "));
}

TEST_F(AutoTraceResultListTest, AnUnfinishedTraceMarksTheGroupsOfItsToolYellow)
{
    make(3, {{L"D", {L"F old", false}}});
    make(1, {{L"D", {L"other", false}}});
    // The newest tool has the same id as the oldest, with a different one between them, so the
    // colours below depend on the id and not on being neighbours.
    ResultLinesTool& active = make(3, {{L"D", {L"F active", false}}});
    active.complete = false;
    const auto built = groups();
    ASSERT_EQ(built.groups.size(), 3u);
    EXPECT_EQ(built.groups[0].colour, AutoTraceResultList::kActiveColour);
    EXPECT_EQ(built.groups[1].colour, AutoTraceResultList::kOtherColour);
    EXPECT_EQ(built.groups[2].colour, AutoTraceResultList::kActiveColour) << "same tool id as the unfinished trace";
    active.complete = true;
    // Once the trace is complete, the older group of the same tool falls back to the ordinary
    // colour.
    EXPECT_EQ(groups().groups[2].colour, AutoTraceResultList::kOtherColour);
}

TEST_F(AutoTraceResultListTest, DrawingStopsAtTheFirstLineAboveOneLineHeight)
{
    for (int n = 0; n < 3; ++n)
        make(1, {{L"D", {L"line a", false}}, {L"W", {L"line b", false}}});
    // Lines at 85, 70, separator, 55, 40, separator, 25, 10: the line at 10
    // is drawn and ends the list.
    const auto placed = AutoTraceResultList::Layout(groups(), 15, 10, 200, 100);
    // Three groups of two lines make six, with two separators between them. The line at 10 lies
    // above one line height of 15 and ends the list, so the third group gets no separator.
    ASSERT_EQ(placed.size(), 8u);
    EXPECT_EQ(placed.back().y, 10);
    EXPECT_FALSE(placed.back().separator);
}

} // namespace
