/*
 * Loads and saves GridInfo and ButtonPlacement through small XML elements and checks which
 * attributes and children are written. Sizes and shifts close to their defaults are left out of
 * the XML and read back as the defaults, so comparison has to allow the same small difference. The
 * tests also start from elements holding stale content, since Save must clear what no longer
 * applies.
 */
#include "commonui/ButtonPlacement.h"

#include "foundation/kvzXMLFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fresh document whose root element is read and written.
class Element {
public:
    explicit Element(const wchar_t* rootName = L"Button") { m_file.newDocument(rootName, false); }

    // The node is a handle into the document: attributes set through one returned node are seen
    // through the next.
    kvzXMLNode node() const { return m_file.getRootElement(); }
    // The marker text tells an absent attribute from one that is present but empty.
    std::wstring attribute(const wchar_t* name) const { return node().getAttribute(name, L"<missing>"); }
    bool has(const wchar_t* name) const { return node().hasAttribute(name); }

private:
    kvzXMLFile m_file;
};

std::vector<std::wstring> attributeNames(const kvzXMLNode& node)
{
    std::vector<std::wstring> names, values;
    node.getAttributes(names, values, false);
    return names;
}

} // namespace

TEST(GridInfo, MissingAttributesReadAsDefaultsAndAreNotWritten)
{
    Element element(L"Grid");
    // Values held before a load do not survive it.
    GridInfo grid;
    grid.height = 3;
    grid.offset = 2;
    element.node().setAttribute(L"row", L"2");
    element.node().setAttribute(L"column", L"5");
    // This lies within a thousandth of the default 1.0, so Save below writes no span at all.
    element.node().setAttribute(L"span", L"1.0004");
    grid.Load(element.node());
    EXPECT_EQ(grid.row, 2);
    EXPECT_EQ(grid.column, 5);
    EXPECT_EQ(grid.height, 1.0);
    EXPECT_EQ(grid.offset, 0.0);
    EXPECT_EQ(grid.displacement, 0.0);
    EXPECT_TRUE(grid.IsValid());

    Element written(L"Grid");
    // The offset was reset by the load, so saving has to remove this old attribute and not just
    // skip it.
    written.node().setAttribute(L"offset", L"0.5");
    grid.Save(written.node());
    EXPECT_EQ(attributeNames(written.node()), (std::vector<std::wstring>{L"column", L"row"}));
    EXPECT_EQ(written.attribute(L"row"), L"2");

    GridInfo unchanged = grid;
    // An empty node is ignored, unlike a valid node without attributes, which resets the fields to
    // their defaults.
    unchanged.Load(kvzXMLNode());
    EXPECT_EQ(unchanged.row, 2);
}

TEST(GridInfo, SizesAndShiftsCompareAndWriteWithinAThousandth)
{
    struct Case {
        double GridInfo::*field;
        const wchar_t* attribute;
        double value;
        bool equalToDefault;
        const wchar_t* written;
    };
    // The limit is 0.001 from the default: 1.0005 is off by 0.0005 and counts as equal, 1.0011 is
    // off by 0.0011 and is written with six decimals.
    const Case cases[] = {
        {&GridInfo::height, L"height", 1.0005, true, nullptr},
        {&GridInfo::height, L"height", 1.0011, false, L"1.001100"},
        {&GridInfo::span, L"span", 2.5, false, L"2.500000"},
        {&GridInfo::offset, L"offset", -0.0009, true, nullptr},
        {&GridInfo::offset, L"offset", -0.25, false, L"-0.250000"},
        {&GridInfo::displacement, L"displacement", 0.0015, false, L"0.001500"},
    };
    for (const Case& c : cases) {
        GridInfo reference;
        reference.row = 0;
        reference.column = 0;
        GridInfo grid = reference;
        grid.*c.field = c.value;
        EXPECT_EQ(grid == reference, c.equalToDefault) << c.value;
        EXPECT_EQ(grid != reference, !c.equalToDefault) << c.value;

        Element element(L"Grid");
        // Save must either overwrite this or remove it. If it stayed, a later load would read it
        // in place of the default.
        element.node().setAttribute(c.attribute, L"stale");
        grid.Save(element.node());
        if (c.written)
            EXPECT_EQ(element.attribute(c.attribute), c.written);
        else
            EXPECT_FALSE(element.has(c.attribute)) << c.value;

        // A value that was left out returns as the default, for instance 1.0 for 1.0005. The round
        // trip is equal only because the comparison has the same tolerance as the writing.
        GridInfo reread;
        reread.Load(element.node());
        EXPECT_TRUE(reread == grid) << c.value;
    }

    GridInfo a, b;
    a.row = b.row = 1;
    a.column = 1;
    b.column = 2;
    EXPECT_NE(a, b);
}

TEST(ButtonPlacement, CheckFlagAndGridChild)
{
    Element element;
    element.node().setAttribute(L"name", L"Gain");
    // A check of 2 reads as true. Writing is narrower: true becomes "1" and false leaves the
    // attribute out.
    element.node().setAttribute(L"check", L"2");
    // Only the row is given, so the column keeps -1 and the loaded grid is not valid.
    element.node().createElement(L"Grid", nullptr).setAttribute(L"row", L"3");
    ButtonPlacement placement;
    placement.Load(element.node());
    EXPECT_EQ(placement.name, L"Gain");
    EXPECT_TRUE(placement.check);
    EXPECT_EQ(placement.grid.row, 3);
    EXPECT_EQ(placement.grid.column, -1);

    // A grid with a column of -1 is not valid: no "Grid" child, a stale one goes.
    ButtonPlacement unchecked(L"Depth", false);
    unchecked.grid = placement.grid;
    unchecked.Save(element.node());
    EXPECT_EQ(element.attribute(L"name"), L"Depth");
    EXPECT_FALSE(element.node().getChildByName(L"Grid", false).isValid());

    // On an element without a Grid child, saving an invalid grid must not create one.
    Element fresh;
    unchecked.Save(fresh.node());
    EXPECT_FALSE(fresh.has(L"check"));
    EXPECT_FALSE(fresh.node().getChildByName(L"Grid", false).isValid());

    ButtonPlacement placed(std::wstring(L"Zoom"), true);
    placed.grid.row = 1;
    placed.grid.column = 4;
    placed.grid.span = 2;
    placed.Save(fresh.node());
    EXPECT_EQ(fresh.attribute(L"check"), L"1");
    const kvzXMLNode grid = fresh.node().getChildByName(L"Grid", false);
    EXPECT_EQ(grid.getAttribute(L"column", L""), L"4");
    EXPECT_EQ(grid.getAttribute(L"span", L""), L"2.000000");

    // Reading an element without a "Grid" child keeps the grid held before.
    Element bare;
    bare.node().setAttribute(L"name", L"Zoom");
    // The copy starts with check set, so the false below comes from the load: a missing check
    // attribute clears the flag, while a missing Grid child leaves the grid alone.
    ButtonPlacement reread = placed;
    reread.Load(bare.node());
    EXPECT_EQ(reread.grid, placed.grid);
    EXPECT_FALSE(reread.check);
}

TEST(ButtonPlacement, EqualityCountsNameCaseCheckAndGrid)
{
    const ButtonPlacement base(L"Gain", false);
    ButtonPlacement otherCase(L"gain", false);
    ButtonPlacement checked(L"Gain", true);
    ButtonPlacement moved(L"Gain", false);
    moved.grid.row = 0;
    ButtonPlacement nudged(L"Gain", false);
    // The shift of 0.0002 is below the tolerance. Such equality does not carry over from pair to
    // pair: 0 equals 0.0009 and 0.0009 equals 0.0018, yet 0 and 0.0018 differ.
    nudged.grid.offset = 0.0002;
    EXPECT_NE(base, otherCase);
    EXPECT_NE(base, checked);
    EXPECT_NE(base, moved);
    EXPECT_EQ(base, nudged);
    EXPECT_FALSE(base != nudged);
}
