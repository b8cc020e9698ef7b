/*
 * Opens small XML fixtures and checks what the console's description readers make of panels, page
 * grids, buttons, layouts and control links. A typical test finds an element by its name attribute
 * or by its position, loads it into a description object and compares the fields with values
 * spelled out in the test. The panel tests share one comparison helper and one set of expected
 * defaults, so a case states only what its element changes. The expected values are tied to the
 * contents and element order of the fixtures, so the two must change together.
 */
#include "LayoutFixtures.h"

#include "actions/ActionEnums.h"
#include "commonui/utilsOrvena.h"
#include "console/ButtonInfo.h"
#include "console/LayoutInfo.h"
#include "console/PanelGUIControls.h"
#include "console/PanelInfo.h"
#include "console/PanelSimpleProps.h"
#include "platform/ChildOutput.h"
#include "platform/gui/GdiTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Compares field by field with non-fatal checks, so one run reports each difference. A field added
// to PanelInfo has to be added here too, or the tests that rely on this helper will not notice
// when it differs.
void expectSamePanel(const PanelInfo& actual, const PanelInfo& expected, const std::wstring& which)
{
    // The cut at 40 characters keeps the 200 and 201 character names from flooding the failure
    // output. Narrowing character by character is enough for the plain ASCII names used here.
    SCOPED_TRACE(std::string(which.begin(), which.end()).substr(0, 40));
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.name.str(), expected.name.str());
    EXPECT_EQ(CRect(actual.left, actual.top, actual.right, actual.bottom),
              CRect(expected.left, expected.top, expected.right, expected.bottom));
    EXPECT_EQ(actual.bkColor, expected.bkColor);
    EXPECT_EQ(actual.alpha, expected.alpha);
    EXPECT_EQ(actual.radius, expected.radius);
    EXPECT_EQ(actual.visible, expected.visible);
    EXPECT_EQ(actual.topMost, expected.topMost);
    EXPECT_EQ(actual.needPollTop, expected.needPollTop);
    EXPECT_EQ(actual.yieldNewTop, expected.yieldNewTop);
    EXPECT_EQ(actual.canMove, expected.canMove);
    EXPECT_EQ(actual.disableBack, expected.disableBack);
    EXPECT_EQ(actual.closeOnSelect, expected.closeOnSelect);
    EXPECT_EQ(actual.staticButtons, expected.staticButtons);
    EXPECT_EQ(actual.groupByRow, expected.groupByRow);
    EXPECT_EQ(actual.groupByColumn, expected.groupByColumn);
    EXPECT_EQ(actual.groupOffset, expected.groupOffset);
    EXPECT_EQ(actual.hideButtonStyle, expected.hideButtonStyle);
    EXPECT_EQ(actual.anchor, expected.anchor);
    EXPECT_EQ(actual.blocker, expected.blocker);
}

// What a panel element with only a name reads as.
PanelInfo loadedDefaults(const std::wstring& name)
{
    // Loading an element differs from constructing a panel in the radius: a constructed or reset
    // panel has 1, while a loaded element without a radius gives 10. The remaining fields are
    // expected to match a freshly constructed panel.
    PanelInfo info;
    info.name = CString(name);
    info.radius = 10;
    return info;
}

// The element string serves both as the name to look up and as the name expected after loading.
// The function then changes only those fields of the defaults that the element sets differently.
struct PanelCase {
    std::wstring element;
    std::function<void(PanelInfo&)> expect;
};

} // namespace

TEST(LayoutFileTest, PanelDescriptionsReadByTheFileRules)
{
    // These two lengths sit on either side of the limit for a name: 200 characters are kept whole,
    // 201 make the name read as empty instead of being cut to fit.
    const std::wstring tooLong(201, L'p');
    const std::wstring longest(200, L'q');
    const std::vector<PanelCase> cases{
        {L"onlyName", [](PanelInfo&) {}},
        // Only the low byte of the alpha and of each colour channel counts.
        {L"bytes",
         [](PanelInfo& p) {
             // As an example of the low byte rule, 300 reads as 44, because 300 - 256 = 44; a
             // colour channel of 263 would read as 7 in the same way.
             p.alpha = 44;
             p.bkColor = RGB(0, 7, 0);
         }},
        // Leading digits count, a value without them and an empty one read 0.
        {L"numbers",
         [](PanelInfo& p) {
             p.visible = 0;
             p.radius = 12;
             p.type = 0;
             p.alpha = 255;
         }},
        {tooLong,
         [](PanelInfo& p) {
             // Takes out the name that loadedDefaults put in. The alpha is still expected from the
             // element, so a rejected name does not stop the other attributes from being read.
             p.name.Empty();
             p.alpha = 100;
         }},
        {longest, [](PanelInfo&) {}},
        {L"flags",
         [](PanelInfo& p) {
             p.visible = 0;
             p.topMost = 1;
             p.needPollTop = 0;
             p.yieldNewTop = 0;
             p.canMove = 1;
             p.disableBack = 1;
             p.closeOnSelect = 1;
             p.staticButtons = 1;
             p.groupByRow = 1;
             p.groupOffset = 3;
             p.anchor = 1;
             p.blocker = 1;
             // Right and bottom are edges, not sizes: 10 to 310 is 300 wide and 20 to 120 is 100
             // high.
             p.left = 10;
             p.top = 20;
             p.right = 310;
             p.bottom = 120;
             p.bkColor = RGB(1, 2, 3);
             p.hideButtonStyle = 4;
         }},
        // Names are exact: "Row" groups nothing and "Side" anchors nothing.
        {L"upperCase", [](PanelInfo&) {}},
        {L"columns",
         [](PanelInfo& p) {
             p.groupByColumn = 1;
             p.anchor = 0;
         }},
    };
    OpenLayoutFile file("panels.xml");
    for (const PanelCase& c : cases) {
        // Names this long are found by their place.
        const kvzXMLNode panels = file.root().getChildByName(L"Panels", false);
        // Positions count from 0, so these are the fifth and sixth children of Panels. A panel
        // inserted before them in the fixture shifts both.
        const kvzXMLNode element = c.element == tooLong   ? OpenLayoutFile::nthElement(panels, 4)
                                   : c.element == longest ? OpenLayoutFile::nthElement(panels, 5)
                                                          : file.named(L"Panel", c.element);
        // Loading from an invalid node leaves the object as constructed, so a missing element
        // would otherwise surface as a confusing list of field differences.
        ASSERT_TRUE(element.isValid());
        // Each case needs a new object, because some attributes keep their earlier value when the
        // next element does not have them.
        PanelInfo loaded;
        loaded.Load(element);
        PanelInfo expected = loadedDefaults(c.element);
        c.expect(expected);
        expectSamePanel(loaded, expected, c.element);
    }
}

TEST(LayoutFileTest, ResetAndCopiesOfAPanelDescription)
{
    OpenLayoutFile file("panels.xml");
    PanelInfo flags;
    flags.Load(file.named(L"Panel", L"flags"));
    // The loaded element moves many fields away from their defaults, which is what lets the
    // comparison reveal a field that Reset forgets.
    flags.Reset();
    PanelInfo reset;
    expectSamePanel(flags, reset, L"reset");
    // The comparison only shows that Reset and the constructor agree; these two checks pin the
    // actual values.
    EXPECT_EQ(reset.radius, 1);
    EXPECT_EQ(reset.type, 1);

    // A panel keeps its own close button and blocker flag when it takes
    // another description; a copy takes everything.
    PanelInfo source;
    source.Load(file.named(L"Panel", L"flags"));
    PanelInfo target;
    // Both values differ from the source's 4 and 1, so a kept value can be told from a copied one.
    target.hideButtonStyle = 8;
    target.blocker = 0;
    target = source;
    EXPECT_EQ(target.hideButtonStyle, 8);
    EXPECT_EQ(target.blocker, 0);
    PanelInfo copy(source);
    EXPECT_EQ(copy.hideButtonStyle, 4);
    EXPECT_EQ(copy.blocker, 1);
    // With the two held-back fields copied by hand, a full match proves that the assignment took
    // all the other compared fields.
    target.hideButtonStyle = source.hideButtonStyle;
    target.blocker = source.blocker;
    expectSamePanel(target, source, L"assigned");
}

TEST(LayoutFileTest, AttributesReadOnlyWhenPresentSurviveASecondLoad)
{
    OpenLayoutFile file("panels.xml");
    PanelInfo info;
    info.Load(file.named(L"Panel", L"flags"));
    // The second element has only a name, so whatever is left of the first load shows which
    // attributes are written only when present.
    info.Load(file.named(L"Panel", L"onlyName"));
    EXPECT_EQ(info.topMost, 1);
    EXPECT_EQ(info.needPollTop, 0);
    EXPECT_EQ(info.staticButtons, 1);
    EXPECT_EQ(info.bkColor, RGB(1, 2, 3));
    // The others take their defaults again.
    EXPECT_EQ(info.visible, 1);
    EXPECT_EQ(info.groupByRow, 0);
    EXPECT_EQ(info.hideButtonStyle, -1);
    EXPECT_EQ(info.blocker, 0);
    EXPECT_EQ(CRect(info.left, info.top, info.right, info.bottom), CRect(0, 0, 120, 240));
    EXPECT_EQ(info.name.str(), L"onlyName");

    // An element without a name leaves the name read before.
    info.Load(OpenLayoutFile::nthElement(file.root().getChildByName(L"Panels", false), 1));
    // A missing name and an overlong one are treated differently: the first keeps the old name,
    // the second empties it.
    EXPECT_EQ(info.name.str(), L"onlyName");
}

TEST(LayoutFileTest, GuiControlLinksPairAVisibilityAndAnUpdateLinkPerCaller)
{
    OpenLayoutFile file("panels.xml");
    // The stale entry shows what happens to a map already in use: a panel without links returns
    // false and leaves it there.
    GUIControlMap links{{CString(L"stale"), {{EGUIControl(0), EPanelUpdate(0)}}}};
    EXPECT_FALSE(LoadGUIControls(file.named(L"Panel", L"onlyName"), links));
    EXPECT_EQ(links.size(), 1u);

    ASSERT_TRUE(LoadGUIControls(file.named(L"Panel", L"linked"), links));
    const GUIControlMap expected{
        {CString(L"buttonA"), {{EGUIControl(-1), EPanelUpdate(0)}, {EGUIControl(2), EPanelUpdate(-1)}}},
        {CString(L"panelB"), {{EGUIControl(-1), EPanelUpdate(-1)}}},
    };
    // The whole map is compared, so the stale entry must be gone: a successful read replaces the
    // contents instead of adding to them.
    EXPECT_EQ(links, expected);
}

TEST(LayoutFileTest, PanelGridPageButtonsAndButtonDefaults)
{
    OpenLayoutFile file("panels.xml");
    // Filled by position in the table below, so the order of the members matters: {2, 4, 80, 100,
    // ...} means 2 rows, 4 columns and buttons 80 wide and 100 high.
    struct Expected {
        int rows, columns, buttonWidth, buttonHeight;
        int pageButtonsPosition, pageButtonsStyle, buttonStyle, buttonType;
        float ratio, margin;
        int upperOffset;
    };
    const std::vector<std::pair<std::wstring, Expected>> cases{
        // No grid, no page buttons: a fixed grid of -1 rows and columns.
        {L"onlyName", {-1, -1, -1, -1, 0, 9, 7, 0, 1.0f, 0.1f, 0}},
        // dynamic 0 is a fixed grid.
        {L"fixedGrid", {2, 4, 80, 100, 1, 5, 3, 2, 1.0f, 0.1f, 35}},
        // A dynamic grid reads its two values and leaves the fixed one.
        {L"dynamicGrid", {-3, -3, -3, -3, 2, 9, 7, 0, 1.0f, 0.1f, 0}},
        {L"dynamicValues", {-3, -3, -3, -3, 0, 9, 7, 0, 2.5f, 0.25f, 0}},
    };
    for (const auto& [name, want] : cases) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        PanelInfo info;
        const kvzXMLNode element = file.named(L"Panel", name);
        // The panel has to be loaded before the properties, which take it as an argument: a fixed
        // grid is laid out in the panel's size.
        info.Load(element);
        PanelSimpleProps props;
        // The -3 marks values that Load did not touch. It must differ from the -1 that Load itself
        // writes for a fixed grid without attributes, or the two outcomes would look alike.
        props.grid.SetGrid(-3, -3);
        props.grid.SetButtonSize(-3, -3);
        props.Load(element, info);
        int rows = 0;
        int columns = 0;
        props.grid.GetGrid(rows, columns);
        int width = 0;
        int height = 0;
        props.grid.GetButtonSize(width, height);
        EXPECT_EQ(rows, want.rows);
        EXPECT_EQ(columns, want.columns);
        EXPECT_EQ(width, want.buttonWidth);
        EXPECT_EQ(height, want.buttonHeight);
        EXPECT_EQ(props.pageButtonsPosition, want.pageButtonsPosition);
        EXPECT_EQ(props.pageButtonsStyle, want.pageButtonsStyle);
        EXPECT_EQ(props.defaultButtonStyle, want.buttonStyle);
        EXPECT_EQ(props.defaultButtonType, want.buttonType);
        EXPECT_FLOAT_EQ(props.dynamicRatio, want.ratio);
        EXPECT_FLOAT_EQ(props.dynamicMargin, want.margin);
        EXPECT_EQ(props.grid.GetUpperOffset(), want.upperOffset);
        EXPECT_EQ(props.grid.TightGrid(), name == L"fixedGrid");
        EXPECT_EQ(props.grid.FlipButtons(), name == L"fixedGrid");
    }
}

TEST(LayoutFileTest, AFixedGridFromTheFilePlacesItsButtons)
{
    OpenLayoutFile file("panels.xml");
    PanelInfo info;
    info.Load(file.named(L"Panel", L"fixedGrid"));
    PanelSimpleProps props;
    props.Load(file.named(L"Panel", L"fixedGrid"), info);
    // Rows and columns count from 0, so this is the last cell of the 2 by 4 grid. Across, (400 - 4
    // * 80) / 2 = 40, giving a left of 40 + 240 + 5 = 285 and a right of 365. Down, 265 / 2 =
    // 132.5 is taken as 133, and half of the spare 33 as 17, giving a top of 191 and a bottom of
    // 291.
    GridInfo cell;
    cell.row = 1;
    cell.column = 3;
    // 400 x 300 less 35 on top, tight 80 x 100 buttons centred at 40,
    // moved by offsetx 5 and offsety 6; row pitch 133, margin 17.
    EXPECT_EQ(props.grid.GetPosition(cell), CRect(40 + 240 + 5, 133 + 17 + 35 + 6, 40 + 320 + 5, 133 + 17 + 35 + 106));
}

TEST(LayoutFileTest, AFixedGridTakesThePanelSizeLessTheRightPageButtons)
{
    OpenLayoutFile file("panels.xml");
    // Only page buttons on the right narrow the grid: fixedGrid has its page buttons at position 1
    // and keeps the full 400, while the other panel gives up 80 of its 300.
    for (const auto& [name, gridWidth] : {std::pair<const wchar_t*, int>{L"fixedGrid", 400},
                                          std::pair<const wchar_t*, int>{L"rightPageButtons", 300 - 80}}) {
        SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
        PanelInfo info;
        info.Load(file.named(L"Panel", name));
        PanelSimpleProps props;
        props.Load(file.named(L"Panel", name), info);
        // A button without width mirrors from left to the grid's width less
        // left, which tells the grid's width.
        props.grid.SetFlipButtons(true);
        props.grid.SetButtonSize(0, 10);
        GridInfo cell;
        cell.row = 0;
        cell.column = 0;
        utilsOrvena::SetLayoutLeft(false);
        const CRect kept = props.grid.GetPosition(cell);
        utilsOrvena::SetLayoutLeft(true);
        const CRect mirrored = props.grid.GetPosition(cell);
        // The layout side is set outside the grid object and outlives it, so it is put back before
        // the next turn and the tests that follow.
        utilsOrvena::SetLayoutLeft(false);
        // The sum does not depend on where the button lies: a left of 50 in a grid 400 wide
        // mirrors to 350, and together they give 400.
        EXPECT_EQ(kept.left + mirrored.left, gridWidth);
    }
}

TEST(LayoutFileTest, ButtonDescriptionsAndTheirOneWriter)
{
    OpenLayoutFile file("buttons.xml");
    ButtonInfo plain;
    // The last two arguments are the type and style to use when the element names none. The next
    // button passes Radio and 0 but has its own values, which win.
    plain.Load(file.named(L"Button", L"plain"), CRoundButton2::Rocker, 6);
    EXPECT_EQ(plain.type, CRoundButton2::Rocker);
    EXPECT_EQ(plain.style, 6);
    EXPECT_EQ(plain.radioGroup, -1);
    EXPECT_EQ(plain.check, 0);
    EXPECT_EQ(plain.visible, 1);
    EXPECT_EQ(plain.enabled, 1);
    EXPECT_EQ(plain.caption.str(), L"");
    EXPECT_FALSE(plain.cell.IsValid());

    ButtonInfo full;
    full.Load(file.named(L"Button", L"full"), CRoundButton2::Radio, 0);
    EXPECT_EQ(full.type, CRoundButton2::RadioPush);
    EXPECT_EQ(full.style, 11);
    EXPECT_EQ(full.radioGroup, 4);
    EXPECT_EQ(full.check, 1);
    EXPECT_EQ(full.visible, 0);
    EXPECT_EQ(full.enabled, 0);
    EXPECT_EQ(full.caption.str(), L"Freeze");
    EXPECT_EQ(full.bitmap.str(), L"icons/freeze.png");
    EXPECT_EQ(full.bitmapCheck.str(), L"icons/frozen.png");
    GridInfo cell;
    cell.row = 1;
    cell.column = 2;
    cell.height = 0.5;
    cell.span = 2;
    cell.offset = 0.5;
    cell.displacement = 0.25;
    EXPECT_EQ(full.cell, cell);

    // Only exactly 1 starts checked; the value is kept as it is.
    ButtonInfo two;
    two.Load(file.named(L"Button", L"checkTwo"), CRoundButton2::Check, 0);
    EXPECT_EQ(two.check, 2);
    EXPECT_EQ(two.visible, 1);
    EXPECT_EQ(two.enabled, 1);

    ButtonInfo tooLong;
    // The fourth child of Buttons, found by position because its name is not readable as a key.
    // Its name and caption both come back empty, not shortened.
    tooLong.Load(OpenLayoutFile::nthElement(file.root().getChildByName(L"Buttons", false), 3), CRoundButton2::Push, 0);
    EXPECT_EQ(tooLong.name.str(), L"");
    EXPECT_EQ(tooLong.caption.str(), L"");

    // Reset keeps the type, which has no reset value.
    full.Reset();
    EXPECT_EQ(full.type, CRoundButton2::RadioPush);
    EXPECT_EQ(full.style, 0);
    EXPECT_EQ(full.check, 0);
    EXPECT_EQ(full.bitmap.str(), L"");
    EXPECT_FALSE(full.cell.IsValid());

    // Save writes the checked icon under a name Load does not read back.
    ButtonInfo saved;
    // Loaded afresh, since the earlier object was just reset.
    saved.Load(file.named(L"Button", L"full"), CRoundButton2::Radio, 0);
    kvzXMLFile out;
    ASSERT_TRUE(out.newDocument(L"Button", false));
    saved.Save(out.getRootElement());
    const kvzXMLNode written = out.getRootElement();
    EXPECT_EQ(written.getAttribute(L"bitmapcheck", L"-"), L"icons/frozen.png");
    // These attributes are left out on saving, so whoever reads the element again gets the type
    // and style passed to Load, not those of the saved button.
    EXPECT_FALSE(written.hasAttribute(L"type"));
    EXPECT_FALSE(written.hasAttribute(L"style"));
    EXPECT_FALSE(written.hasAttribute(L"check"));
    EXPECT_FALSE(written.hasAttribute(L"radioGroup"));
    EXPECT_FALSE(written.hasAttribute(L"enabled"));
    ButtonInfo reread;
    reread.Load(written, CRoundButton2::Push, 2);
    EXPECT_EQ(reread.caption.str(), L"Freeze");
    EXPECT_EQ(reread.visible, 0);
    EXPECT_EQ(reread.bitmap.str(), L"icons/freeze.png");
    EXPECT_EQ(reread.bitmapCheck.str(), L"");
    // The cell survives the round trip exactly; its fractions 0.5 and 0.25 have exact binary
    // forms, so comparing for equality is sound.
    EXPECT_EQ(reread.cell, cell);
}

TEST(LayoutFileTest, LayoutDescriptions)
{
    OpenLayoutFile file("layouts.xml");
    LayoutInfo bMode;
    bMode.Load(file.named(L"Layout", L"B-Mode"));
    EXPECT_EQ(bMode.name.str(), L"B-Mode");
    EXPECT_EQ(bMode.type, 3);
    // The blue channel follows the low byte rule as well: 300 is kept as 44.
    EXPECT_EQ(bMode.bkColor, RGB(16, 32, 300 & 0xFF));
    EXPECT_EQ(bMode.alpha, 200);

    // Starts from a filled copy so that the second load has old values to overwrite.
    LayoutInfo unnamed = bMode;
    EXPECT_EQ(unnamed.name.str(), L"B-Mode");
    unnamed.Load(OpenLayoutFile::nthElement(file.root().getChildByName(L"Layouts", false), 1));
    // Unlike a panel, a layout without a name loses the name it had before.
    EXPECT_EQ(unnamed.name.str(), L"");
    EXPECT_EQ(unnamed.type, -1);
    EXPECT_EQ(unnamed.bkColor, 0u);

    unnamed.Reset();
    // Reset gives type 0, not the -1 that loading this element gave, and the alpha is expected to
    // stay at 200 through it.
    EXPECT_EQ(unnamed.type, 0);
    EXPECT_EQ(unnamed.alpha, 200);
}

TEST(LayoutFileTest, TheFixturesAreWellFormed)
{
    // The truncated fixture is left out on purpose, as it has to be malformed for the test that
    // opens it.
    for (const char* name : {"panels.xml", "buttons.xml", "layouts.xml", "texts.xml", "other-root.xml",
                             "external-dtd.xml"}) {
        // Needs xmllint at this path. Without a validation option it checks well-formedness only,
        // and --nonet keeps it from fetching anything over the network.
        const platform::ChildOutput lint = platform::runForOutput(
            "/usr/bin/xmllint", {"--noout", "--nonet", layoutFixture(name).string()}, 1 << 16, std::chrono::seconds(30));
        // The exit code means something only if the process ended by itself, so the outcome is
        // checked along with it.
        EXPECT_EQ(lint.outcome, platform::ChildOutput::Outcome::Exited) << name;
        EXPECT_EQ(lint.exitCode, 0) << name;
    }
}

TEST(LayoutFileTest, BadFilesLoadNothingOrReadByTheRules)
{
    // A cut file does not open: there is no element to read.
    kvzXMLFile truncated;
    EXPECT_FALSE(truncated.open(layoutFixture("truncated.xml").wstring(), false));
    PanelInfo none;
    none.Load(truncated.getRootElement());
    // Compared with a constructed panel, not with loadedDefaults: with no element to read, even
    // the radius stays at 1 instead of becoming 10.
    expectSamePanel(none, PanelInfo(), L"truncated");

    // The grammar and the outside entity are never fetched: the grammar's
    // default alpha does not apply and no text of the outside file appears.
    OpenLayoutFile guarded("external-dtd.xml");
    const kvzXMLNode element = guarded.named(L"Panel", L"guarded");
    ASSERT_TRUE(element.isValid());
    PanelInfo info;
    info.Load(element);
    expectSamePanel(info, loadedDefaults(L"guarded"), L"guarded");
    // Searches the element's whole serialised text, so outside content would be found wherever in
    // the element it had been inserted.
    EXPECT_EQ(element.toString().find(L"SECRET"), std::wstring::npos);

    // The readers do not look at the root's name.
    OpenLayoutFile other("other-root.xml");
    PanelInfo elsewhere;
    elsewhere.Load(other.named(L"Panel", L"elsewhere"));
    EXPECT_EQ(elsewhere.alpha, 77);
}
