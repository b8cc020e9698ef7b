/*
 * Checks where a user page gets its buttons and what it saves. The buttons come from the page's
 * catalogue, arranged by the user order, else by the factory order, else by name; leaving edit
 * mode writes the page back as the user order. A test sets up order files through the rig, builds
 * the page from an XML element and compares the text picture that cells() draws of its grid.
 * Orders stay loaded until reloadOrders() drops them, so it has to follow a change to the files;
 * factoryOrder() and userOrder() call it themselves.
 */
#include "UserPageRig.h"

#include "actions/ActionState.h"

#include <filesystem>
#include <functional>

namespace {

class UserPageOrderTest : public UserPageRig {
protected:
    // Ten buttons: one page and a quarter of the grid.
    const std::string kUserTenButtons = catalogue({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
};

} // namespace

TEST_F(UserPageOrderTest, WithoutAnyOrderTheCatalogueGivesTheButtonsInNameOrder)
{
    // A later entry of a name replaces the earlier one.
    CTouchPanelUser& page = userPage(userElement(
        R"(<Button name="D" caption="D"/><Button name="b" caption="b"/><Button name="B" caption="old"/>)"
        R"(<Button name="A" caption="A"/><Button name="B" caption="new"/>)"));
    // Case counts in names: "B" and "b" are two entries, and "b" sorts after "D". Five elements
    // with "B" given twice leave four entries.
    EXPECT_EQ(cells(page, 0), "A B D b | . . . .");
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"A", L"new", L"D", L"b"}));
    EXPECT_EQ(page.GetCatalogue().size(), 4u);
}

TEST_F(UserPageOrderTest, InsertModePoursTheUserListOverTheGridElseTheFactoryList)
{
    factoryOrder(R"(<Button name="C"/><Button name="A" check="1"/>)");
    CTouchPanelUser& page = userPage(userElement(catalogue({"A", "B", "C"})));
    // The list sets the sequence, so C comes before A. B is in the catalogue but not in the list
    // and stays out.
    EXPECT_EQ(cells(page, 0), "C A* . . | . . . .");

    userOrder(R"(<Button name="B"/><Button name="C"/>)");
    page.ReloadButtons();
    // The user list replaces the factory list and is not merged with it: A is gone together with
    // its check.
    EXPECT_EQ(cells(page, 0), "B C . . | . . . .");
}

TEST_F(UserPageOrderTest, InsertModeKeepsEmptyAndUnknownNamesAsInvisibleCells)
{
    userOrder(R"(<Button name="A"/><Button name=""/><Button name="Gone"/><Button name="C"/>)"
              R"(<Button name="B"/>)");
    CTouchPanelUser& page = userPage(userElement(catalogue({"A", "B", "C"})));
    // The list flows row by row over four columns, gaps included, so the fifth entry, B, lands in
    // row 1, column 0.
    EXPECT_EQ(cells(page, 0), "A _ _ C | B . . .");
    // The buttons after the gaps keep their cells; the gaps show nothing.
    EXPECT_EQ(byName(page, L"C").GetWindowPlacementRect(), CRect(305, 10, 395, 90));
    // The 90 x 80 button is centred in its 100 x 100 cell, 5 from the left and 10 from the top. C
    // in column 3 starts at 300 + 5 = 305, and B in row 1 at 100 + 10 = 110.
    EXPECT_EQ(byName(page, L"B").GetWindowPlacementRect(), CRect(5, 110, 95, 190));
    int shown = 0;
    for (const auto& button : page.GetButtons())
        shown += button->IsWindowVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3);
}

TEST_F(UserPageOrderTest, InPlaceModeKeepsEachCellAndDropsEmptyAndUnknownNames)
{
    userOrder(R"(<Button name="A"><Grid row="1" column="2"/></Button>)"
              R"(<Button name="Gone"><Grid row="0" column="0"/></Button>)"
              R"(<Button name=""><Grid row="0" column="1"/></Button>)"
              R"(<Button name="C" check="1"><Grid row="0" column="3" span="1"/></Button>)");
    CTouchPanelUser& page = userPage(userElement(catalogue({"A", "C"}), R"(inPlace="1")"));
    EXPECT_TRUE(page.IsInPlace());
    // Cells come from each entry's Grid, not from its place in the list: A is first but stands in
    // row 1. The dropped entries leave "." and not the "_" of a placeholder.
    EXPECT_EQ(cells(page, 0), ". . . C* | . . A .");
    EXPECT_EQ(page.GetButtons().size(), 2u);
}

TEST_F(UserPageOrderTest, ThePageIndexFallsBackToTheLastPage)
{
    CTouchPanelUser& page = userPage(userElement(kUserTenButtons, "", R"(<PageButtons position="1"/>)"));
    ASSERT_EQ(page.GetPageCount(), 2);
    click(*page.GetNextPageButton());
    ASSERT_EQ(page.GetCurrentPage(), 1);
    EXPECT_EQ(cells(page, 1), "I J . . | . . . .");

    userOrder(R"(<Button name="J"/><Button name="A"/>)");
    page.ReloadUserOrder();
    // Two buttons need one page, so index 1 no longer exists and the page goes back to index 0.
    EXPECT_EQ(page.GetCurrentPage(), 0);
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"J", L"A"}));
}

TEST_F(UserPageOrderTest, LeavingEditModeSavesEveryPageOnlyWithPageButtons)
{
    struct Case {
        const char* more;
        std::size_t saved;
    };
    for (const Case& c : {Case{R"(<PageButtons position="1"/>)", 10}, Case{"", 8}}) {
        SCOPED_TRACE(c.more);
        // The list saved by the first case would otherwise order the page of the second one.
        std::filesystem::remove(userOrderFile());
        reloadOrders();
        CTouchPanelUser& page = userPage(userElement(kUserTenButtons, "", c.more));
        page.SetEditMode(-1, true);
        page.SetEditMode(-1, false);
        // Nothing was moved, yet leaving edit mode saves. With page buttons all ten names are
        // written; without them just the eight that fit the grid. The names are read from the file
        // again, not from the page.
        EXPECT_EQ(reloadedUserNames(page).size(), c.saved);

        // What was not saved is gone from the next load.
        CTouchPanelUser& again = userPage(userElement(kUserTenButtons, "", c.more));
        EXPECT_EQ(static_cast<std::size_t>(itemCount(again)), c.saved);
    }
}

TEST_F(UserPageOrderTest, InPlaceModeSavesEachCellAndInsertModeNone)
{
    factoryOrder(R"(<Button name="A" check="1"><Grid row="1" column="2"/></Button>)"
                 R"(<Button name="Gone"><Grid row="0" column="0"/></Button>)");
    CTouchPanelUser& inPlace = userPage(userElement(catalogue({"A"}), R"(inPlace="1")"));
    inPlace.SetEditMode(-1, true);
    inPlace.SetEditMode(-1, false);
    // The page was laid out from the factory order, and that layout is now the user's. A keeps its
    // check and its cell; Gone never became an item, so it is not written.
    EXPECT_EQ(savedOrder(), R"(<Order><Layout name="B Mode"><Panel name="user">)"
                            R"(<Button check="1" name="A"><Grid column="2" row="1"></Grid></Button>)"
                            "</Panel></Layout></Order>");

    // The file just saved would win over the factory order, which the second page has to start
    // from again.
    std::filesystem::remove(userOrderFile());
    reloadOrders();
    CTouchPanelUser& inserted = userPage(userElement(catalogue({"A"})));
    inserted.SetEditMode(-1, true);
    inserted.SetEditMode(-1, false);
    // The empty name is what is left of Gone: insert mode holds its cell with a nameless
    // placeholder and saves it, so that later buttons would keep their places. The cell follows
    // from the sequence, so no Grid is written.
    EXPECT_EQ(savedOrder(), R"(<Order><Layout name="B Mode"><Panel name="user">)"
                            R"(<Button check="1" name="A"></Button><Button name=""></Button>)"
                            "</Panel></Layout></Order>");
}

TEST_F(UserPageOrderTest, EditModeShowsThePaletteAndEveryButtonAndOnlyLeavingReports)
{
    const ActionStateInfo key(L"Edit Mode", ActionStateType(1), L"7");
    const ActionStateInfo gainVisible(L"Test", ActionStateType(2), L"Gain");
    StateRecorder states(key);
    // States go out only when they differ from the last one sent.
    ActionState::Signal(key, 1);
    ActionState::Signal(gainVisible, 1);
    // The key now stands at 1, so the 0 sent on leaving counts as a change. Clearing the record
    // drops these preparing signals.
    states.states.clear();
    CTouchPanelUser& page = userPage(userElement(catalogue({"A", "Gain"}), R"(editGroup="7")"));
    // The state hides Gain before editing starts, so the loop below shows that edit mode overrides
    // it.
    ActionState::Signal(gainVisible, 0);
    ASSERT_FALSE(byName(page, L"Gain").IsWindowVisible());
    ASSERT_FALSE(page.GetEditPanel()->IsWindowVisible());

    page.SetEditMode(7, true);
    EXPECT_TRUE(page.GetEditMode(7));
    // Group -1 matches whichever group the page is in; a group number such as 6 matches just
    // itself.
    EXPECT_TRUE(page.GetEditMode(-1));
    EXPECT_FALSE(page.GetEditMode(6));
    EXPECT_TRUE(page.GetEditPanel()->IsWindowVisible());
    for (const auto& button : page.GetButtons())
        EXPECT_TRUE(button->GetEditMode() && button->IsWindowVisible() && button->IsWindowEnabled());
    EXPECT_TRUE(states.states.empty());

    page.SetEditMode(7, false);
    EXPECT_FALSE(page.GetEditMode(7));
    EXPECT_FALSE(page.GetEditPanel()->IsWindowVisible());
    // The state of Gain is still 0, so the button hides again once edit mode no longer overrides
    // it. It is saved all the same, as the list below shows.
    EXPECT_FALSE(byName(page, L"Gain").IsWindowVisible());
    EXPECT_EQ(states.states, std::vector<int>{0});
    EXPECT_EQ(reloadedUserNames(page), (std::vector<std::wstring>{L"A", L"Gain"}));
    // Gain's state goes back to the 1 it had before the page was made.
    ActionState::Signal(gainVisible, 1);
}

TEST_F(UserPageOrderTest, HidingThePageOrItsLayoutWhileEditingLeavesAndSaves)
{
    const std::function<void(CTouchPanelUser&)> gestures[] = {
        [](CTouchPanelUser& page) { page.Show(0, false, nullptr, false); },
        [](CTouchPanelUser& page) { page.LayoutShown(0); },
        // Edit mode of another group ends this page's.
        [](CTouchPanelUser& page) { page.SetEditMode(3, true); },
    };
    for (const auto& gesture : gestures) {
        // A file left by the gesture before would satisfy the last check even if this gesture
        // saved nothing.
        std::filesystem::remove(userOrderFile());
        reloadOrders();
        CTouchPanelUser& page = userPage(userElement(catalogue({"A", "B"}), R"(editGroup="1")"));
        page.SetEditMode(1, true);
        ASSERT_TRUE(page.GetEditMode(1));
        gesture(page);
        EXPECT_FALSE(page.GetEditMode(1));
        EXPECT_FALSE(page.GetEditPanel()->IsWindowVisible());
        EXPECT_TRUE(std::filesystem::exists(userOrderFile()));
    }
}

TEST_F(UserPageOrderTest, EditingAnotherGroupHidesThePageButOnStelvo)
{
    struct Case {
        EConsoleType console;
        bool hidden;
    };
    for (const Case& c : {Case{eConsoleUnknown, true}, Case{eConsoleStelvo, false}}) {
        SCOPED_TRACE(static_cast<int>(c.console));
        utilsOrvena::SetConsoleType(c.console);
        CTouchPanelUser& page = userPage(userElement(catalogue({"A"}), R"(editGroup="1")"));
        ASSERT_TRUE(page.IsWindowVisible());
        page.SetEditMode(2, true);
        // The page belongs to group 1, so a request for group 2 does not put it into edit mode.
        EXPECT_FALSE(page.GetEditMode(-1));
        page.OnSetEditMode(2, true);
        EXPECT_EQ(page.IsWindowVisible(), !c.hidden);
        // Its own group and every group leave it shown.
        page.OnSetEditMode(1, true);
        page.OnSetEditMode(-1, true);
        // Neither call changes what the one for group 2 did: a hidden page stays hidden until
        // group 2 leaves edit mode below.
        EXPECT_EQ(page.IsWindowVisible(), !c.hidden);
        page.OnSetEditMode(2, false);
        EXPECT_TRUE(page.IsWindowVisible());
    }
}

TEST_F(UserPageOrderTest, KnobPushesAreIgnoredWhileEditing)
{
    userOrder(R"(<Button name="Gain" check="1"/>)");
    CTouchPanelUser& page =
        userPage(userElement(R"(<Button name="Gain" type="0"/>)", "", "", R"(groupBy="row" groupByOffset="3")"));
    PageRecorder sent(page);
    // Gain stands in row 0, and with rows grouped from offset 3 it is knob 3 that reaches it. The
    // one action proves the knob works, so the silence while editing means something.
    page.KnobPushEvent(3);
    EXPECT_EQ(sent.takeActions().size(), 1u);
    page.SetEditMode(-1, true);
    page.KnobPushEvent(3);
    page.KnobChangeEvent(3, 1);
    EXPECT_TRUE(sent.takeActions().empty());
}
