/*
 * Drags buttons from the edit palette and on the user page itself, and checks where they land in
 * the page's two layouts. In insert mode the buttons follow one another and a drop shifts the
 * later ones; in place, each button has its own row, column and width. editedPage() stores an
 * order, makes the page and enters edit mode; press() then starts a drag, and dragAndDrop() ends
 * it. A drop is carried out when its message is handled, so a test that calls OnDrop() itself has
 * to run the event loop before it looks at the result.
 */
#include "UserPageRig.h"

#include "console/DragHighlight.h"

namespace {

// The tests compare pages with the strings of cells(): "|" parts the rows, "." is a cell where no
// button starts, and "_" is an empty cell kept in front of a later button. ":2" gives a width
// above one cell and "*" marks a checked button. The further cells of a wide button show as ".",
// so "N3:3 . . A" is a full row.
class UserPageDragTest : public UserPageRig {
protected:
    // A page in edit mode with the user order given: its catalogue N3
    // (3 cells wide), A to I, N and the radio buttons R, S and T, which fill
    // the palette's one page.
    CTouchPanelUser& editedPage(const std::string& order, const std::string& editAttributes = "",
                                const std::string& more = "", const std::string& panelAttributes = "")
    {
        // The order is stored first, so that the page made below starts with it. An empty order
        // gives an empty page.
        userOrder(order);
        CTouchPanelUser& page = userPage(userElement(
            R"(<Button name="N3" caption="N3"><Grid span="3"/></Button>)" +
                catalogue({"A", "B", "C", "D", "E", "F", "G", "H", "I", "N"}) +
                R"(<Button name="R" type="0"/><Button name="S" type="0"/><Button name="T" type="0"/>)",
            editAttributes, more, panelAttributes));
        page.SetEditMode(-1, true);
        return page;
    }
    // An entry for in-place pages. The span goes through std::to_string as a double, so 2 is
    // written as 2.000000.
    static std::string inPlaceAt(const char* name, int row, int column, double span = 1, bool check = false)
    {
        return std::string(R"(<Button name=")") + name + R"(")" + (check ? R"( check="1")" : "") +
               R"(><Grid row=")" + std::to_string(row) + R"(" column=")" + std::to_string(column) +
               R"(" span=")" + std::to_string(span) + R"("/></Button>)";
    }
    // Entries for insert pages, where the place follows from the order alone.
    static std::string listed(std::initializer_list<const char*> names)
    {
        std::string text;
        for (const char* name : names)
            text += std::string(R"(<Button name=")") + name + R"("/>)";
        return text;
    }
    // Drags a new copy of the palette's button to the screen point.
    static void dropNew(CTouchPanelUser& page, const wchar_t* name, CPoint target)
    {
        press(choice(page, name));
        dragAndDrop(page, target);
    }
    // Needs a drag in progress. A hidden mark gives an empty rectangle, which the case off the
    // page compares with.
    static CRect highlightRect(const CTouchPanelUser& page)
    {
        DragHighlight* mark = page.GetDragButton()->GetHighlight();
        if (!mark->IsWindowVisible())
            return CRect();
        CRect rect;
        mark->GetWindowRect(&rect);
        return rect;
    }
};

} // namespace

// The button of column 2 reaches from 205 to 295, so its right third starts at 265: x 264 gives
// column 2 and 266 gives column 3. In a row's last cell the third starts at 365, and 370 gives
// column 4, one past the last. In place there is no such third, and 370 stays in column 3. The
// buttons of the rows cover y 10 to 90 and 110 to 190; 105 lies between them and counts as the
// first row.
TEST_F(UserPageDragTest, FindingTheCellUnderAPoint)
{
    struct Case {
        const char* what;
        bool inPlace;
        bool mirrored;
        CPoint point;
        bool found;
        int row;
        int column;
    };
    // Points on the page: cells are 100 wide, their buttons 5 pixels in; an
    // insert page takes the right third of a button for the next column.
    const Case cases[] = {
        {"left of an insert cell's third", false, false, {264, 50}, true, 0, 2},
        {"right third of an insert cell", false, false, {266, 50}, true, 0, 3},
        {"right third of a row's last cell", false, false, {370, 50}, true, 0, 4},
        {"second row", false, false, {20, 160}, true, 1, 0},
        {"between the rows", false, false, {20, 105}, true, 0, 0},
        {"left of a row's first button", false, false, {2, 50}, false, 0, 0},
        {"off the page", false, false, {-50, -50}, false, 0, 0},
        {"in-place right part of a button", true, false, {370, 50}, true, 0, 3},
        {"in-place right of a row's last button", true, false, {397, 50}, false, 0, 0},
        {"mirrored, leftmost button", true, true, {20, 50}, true, 0, 3},
        {"mirrored, rightmost button", true, true, {380, 50}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting is global, so each case sets it anew. Mirroring takes this and the
        // flipButtons attribute together.
        utilsOrvena::SetLayoutLeft(c.mirrored);
        const std::string grid = R"(<Grid rows="2" columns="4" button_width="90" button_height="80")";
        std::string element = userElement(catalogue({"A"}), c.inPlace ? R"(inPlace="1")" : "");
        // The text in grid must match the rig's element exactly. If find() misses it, replace()
        // throws.
        if (c.mirrored)
            element.replace(element.find(grid), grid.size(), grid + R"( flipButtons="1")");
        CTouchPanelUser& page = userPage(element);
        int row = -1;
        int column = -1;
        // FindCell() takes screen coordinates, while the table holds points on the page.
        const CPoint point = onScreen(page, c.point);
        EXPECT_EQ(page.FindCell(point.x, point.y, row, column), c.found);
        // For a point without a cell, the row and column in the table are mere fillers and are not
        // compared.
        if (c.found) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
    }
}

// Half a button is 45, so a bar reaches 45 + 5 = 50 pixels to each side of its middle. Between
// columns 1 and 2 the middle is 200, which gives 150 to 250. At the ends of a row it is the
// button's outer edge: 395 gives 345 to 445, and 5 gives -45 to 55.
TEST_F(UserPageDragTest, TheDropMarkIsABarBetweenCellsInInsertModeAndTheCellInPlace)
{
    struct Case {
        const char* what;
        bool inPlace;
        CPoint point;
        CRect mark;
    };
    // On the page: bars are widened by half a button and 5 pixels, the cell
    // by 5.
    const Case cases[] = {
        {"bar at the right edge of a row's last cell", false, {370, 50}, {345, 5, 445, 95}},
        {"bar between two cells", false, {220, 50}, {150, 5, 250, 95}},
        {"bar at the left edge of a row", false, {10, 150}, {-45, 105, 55, 195}},
        {"in-place cell", true, {220, 50}, {155, 5, 345, 95}},
        {"off the page", false, {-50, -50}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTouchPanelUser& page = editedPage("", c.inPlace ? R"(inPlace="1")" : "");
        press(choice(page, L"A"));
        ASSERT_NE(page.GetDragButton(), nullptr);
        moveDragTo(*page.GetDragButton(), onScreen(page, c.point));
        CRect mark = c.mark;
        // An empty mark must stay at zero. Moved by the page's origin, it would no longer equal
        // the empty rectangle that highlightRect() returns.
        if (!mark.IsRectEmpty()) {
            const CPoint origin = onScreen(page, CPoint(0, 0));
            mark.OffsetRect(origin.x, origin.y);
        }
        EXPECT_EQ(highlightRect(page), mark);
        // Ends the drag only after the mark has been read, and leaves the mouse free for the next
        // case.
        release(page);
    }
}

// A drop past the end fills the cells between with empty ones. Cell (1, 1) has index 1 * 4 + 1 =
// 5; A and B take 0 and 1, so 2 to 4 become empty and N lands at 5.
TEST_F(UserPageDragTest, InsertModeDropsShiftTheFollowingButtons)
{
    struct Case {
        const char* what;
        // A function rather than a point, because the target depends on the page, which is made
        // anew for each case.
        CPoint (*target)(const CTouchPanel&);
        const char* cells;
    };
    // The last argument of cellPoint() moves the point sideways: with -20 it stays out of the
    // right third and N goes before B, with 30 it lies in the third and N goes after B.
    const Case cases[] = {
        {"after the last item, with an empty cell between",
         [](const CTouchPanel& page) { return cellPoint(page, 0, 3); }, "A B _ N | . . . ."},
        {"on the left of an item: before it", [](const CTouchPanel& page) { return cellPoint(page, 0, 1, -20); },
         "A N B . | . . . ."},
        {"on the right third of an item: after it",
         [](const CTouchPanel& page) { return cellPoint(page, 0, 1, 30); }, "A B N . | . . . ."},
        {"the first cell of the first page", [](const CTouchPanel& page) { return cellPoint(page, 0, 0); },
         "N A B . | . . . ."},
        {"the second row", [](const CTouchPanel& page) { return cellPoint(page, 1, 1); }, "A B _ _ | _ N . ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTouchPanelUser& page = editedPage(listed({"A", "B"}));
        dropNew(page, L"N", c.target(page));
        EXPECT_EQ(cells(page, 0), c.cells);
        // The drag has to be over as well, or it would still hold the mouse for the next case.
        EXPECT_EQ(CTouchOverlay::GetDragee(), nullptr);
    }
}

TEST_F(UserPageDragTest, InsertModeDropsWhereNoItemOfThePageLiesBefore)
{
    // Nothing of the current page before the drop cell: the new button goes
    // after the earlier pages' buttons plus the drop cell's place on its
    // page.
    CTouchPanelUser& empty = editedPage("");
    ASSERT_EQ(itemCount(empty), 0);
    // Cell (1, 2) has index 1 * 4 + 2 = 6, so six empty cells come before N.
    dropNew(empty, L"N", cellPoint(empty, 1, 2));
    EXPECT_EQ(cells(empty, 0), "_ _ _ _ | _ _ N .");

    CTouchPanelUser& paged =
        editedPage(listed({"A", "B", "C", "D", "E", "F", "G", "H", "I"}), "", R"(<PageButtons position="1"/>)");
    click(*paged.GetNextPageButton());
    // Pages count from 0. With 8 cells to a page, the ninth button, I, is alone on page 1.
    ASSERT_EQ(paged.GetCurrentPage(), 1);
    ASSERT_EQ(cells(paged, 1), "I . . . | . . . .");
    dropNew(paged, L"N", cellPoint(paged, 0, 0));
    EXPECT_EQ(cells(paged, 0), "A B C D | E F G H");
    EXPECT_EQ(cells(paged, 1), "N I . . | . . . .");
}

TEST_F(UserPageDragTest, InPlaceDropsTakeOverGrowAndCheckRadioButtons)
{
    struct Case {
        const char* what;
        std::string order;
        const wchar_t* dragged;
        int row;
        int column;
        const char* cells;
    };
    // A button dropped on another takes over its place and width, even if it hits the second cell.
    // N3 wants three cells: it grows right while cells are free, then left. Dropped at column 2
    // beside A it therefore starts at 0, and between A and B it gets no more than 2. T is checked
    // by the drop and unchecks R in its row, while S in the other row stays checked.
    const Case cases[] = {
        {"on the second cell of a wide button", inPlaceAt("A", 0, 0, 2), L"N", 0, 1, "N:2 . . . | . . . ."},
        {"a wide button grows right into free cells", inPlaceAt("A", 0, 3), L"N3", 0, 0, "N3:3 . . A | . . . ."},
        {"and left where the right is taken", inPlaceAt("A", 0, 3), L"N3", 0, 2, "N3:3 . . A | . . . ."},
        {"as far as the cells are free", inPlaceAt("A", 0, 0) + inPlaceAt("B", 0, 3), L"N3", 0, 1,
         "A N3:2 . B | . . . ."},
        {"a radio button unchecks the radio buttons of its row",
         inPlaceAt("R", 0, 0, 1, true) + inPlaceAt("S", 1, 0, 1, true), L"T", 0, 2, "R . T* . | S* . . ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTouchPanelUser& page = editedPage(c.order, R"(inPlace="1")", "", R"(groupBy="row")");
        dropNew(page, c.dragged, cellPoint(page, c.row, c.column));
        EXPECT_EQ(cells(page, 0), c.cells);
    }
}

TEST_F(UserPageDragTest, APickedUpButtonMovesAndOffThePageIsDeleted)
{
    // Pressing a button on the page takes it out at once, before any move. In insert mode the rest
    // close up, so index 2 is then the place behind C.
    CTouchPanelUser& inserted = editedPage(listed({"A", "B", "C"}));
    press(byName(inserted, L"A"));
    // The buttons after it move up at once.
    EXPECT_EQ(cells(inserted, 0), "B C . . | . . . .");
    EXPECT_EQ(texts(inserted), (std::vector<std::wstring>{L"B", L"C"}));
    dragAndDrop(inserted, cellPoint(inserted, 0, 2));
    EXPECT_EQ(cells(inserted, 0), "B C A . | . . . .");

    CTouchPanelUser& inPlace = editedPage(inPlaceAt("A", 0, 0) + inPlaceAt("B", 0, 1), R"(inPlace="1")");
    press(byName(inPlace, L"A"));
    // In place, B keeps its column and the cell of A is just free.
    EXPECT_EQ(cells(inPlace, 0), ". B . . | . . . .");
    dragAndDrop(inPlace, cellPoint(inPlace, 1, 3));
    EXPECT_EQ(cells(inPlace, 0), ". B . . | . . . A");
}

TEST_F(UserPageDragTest, ReleasedOffThePageAButtonIsGoneAndThePageIndexFallsBack)
{
    CTouchPanelUser& page =
        editedPage(listed({"A", "B", "C", "D", "E", "F", "G", "H", "I"}), "", R"(<PageButtons position="1"/>)");
    click(*page.GetNextPageButton());
    press(byName(page, L"I"));
    EXPECT_EQ(page.GetPageCount(), 1);
    EXPECT_EQ(page.GetCurrentPage(), 1);
    dragAndDrop(page, CPoint(700, 600));
    EXPECT_EQ(page.GetCurrentPage(), 0);
    EXPECT_EQ(itemCount(page), 8);
    EXPECT_EQ(texts(page).size(), 8u);
    // Edit mode is left before the stored order is read back, which must hold the same 8 buttons.
    page.SetEditMode(-1, false);
    EXPECT_EQ(reloadedUserNames(page).size(), 8u);
}

TEST_F(UserPageDragTest, TheDropIsPlacedWhenItsMessageIsHandledAndANewDragReplacesTheOld)
{
    CTouchPanelUser& page = editedPage(listed({"A"}));
    press(choice(page, L"B"));
    DragButton* first = page.GetDragButton();
    ASSERT_NE(first, nullptr);
    // The handle is kept because the second drag destroys the first button. After that, first must
    // not be used, but the handle can still be looked up.
    const HWND firstWindow = first->GetSafeHwnd();
    // The first drag holds the mouse: the palette's next press is a call.
    CTouchButton& source = choice(page, L"N");
    DragButton* second = page.BeginDrag(&source, page.GetEditPanel()->FindItemAt(0, source.GetInfo().cell));
    EXPECT_EQ(page.GetDragButton(), second);
    EXPECT_EQ(CWnd::FromHandle(firstWindow), nullptr);
    EXPECT_EQ(CTouchOverlay::GetDragee(), second);
    EXPECT_EQ(second->GetDraggedItem()->name, CString(L"N"));

    moveDragTo(*second, cellPoint(page, 0, 1));
    // A drag window that is not the page's own drops nothing.
    DragButton stranger(&page);
    EXPECT_EQ(page.OnDrop(&stranger), 0);
    // This only asks for the drop: the page still lacks N and the drag button still exists until
    // the event loop handles the message.
    page.OnDrop(second);
    EXPECT_EQ(cells(page, 0), "A . . . | . . . .");
    EXPECT_EQ(page.GetDragButton(), second);
    ASSERT_TRUE(runQtUntil([&] { return page.GetDragButton() == nullptr; }));
    EXPECT_EQ(cells(page, 0), "A N . . | . . . .");
    EXPECT_EQ(CTouchOverlay::GetDragee(), nullptr);
}

TEST_F(UserPageDragTest, KnobsWidenAndNarrowTheCheckedRadioButtonOfTheirRow)
{
    struct Case {
        const char* what;
        std::string order;
        int knob;
        int up;
        const char* cells;
    };
    // With groupByOffset 3, knob 3 belongs to the first row and knob 4 to the second. Up adds a
    // cell on the right or, if that is taken, on the left: R at column 2 beside A then starts at
    // column 1. Down takes a cell from the right and stops at a width of one. A knob acts only on
    // the checked radio button of its row.
    const Case cases[] = {
        {"up grows right into a free cell", inPlaceAt("R", 0, 1, 1, true), 3, 1, ". R:2* . . | . . . ."},
        {"up grows left when the right is taken", inPlaceAt("R", 0, 2, 1, true) + inPlaceAt("A", 0, 3), 3, 1,
         ". R:2* . A | . . . ."},
        {"up between neighbours changes nothing",
         inPlaceAt("A", 0, 0) + inPlaceAt("R", 0, 1, 1, true) + inPlaceAt("B", 0, 2), 3, 1,
         "A R* B . | . . . ."},
        {"down narrows from the right", inPlaceAt("R", 0, 1, 2, true), 3, 0, ". R* . . | . . . ."},
        {"down stops at one cell", inPlaceAt("R", 0, 1, 1, true), 3, 0, ". R* . . | . . . ."},
        {"an unchecked radio button stays", inPlaceAt("R", 0, 1), 3, 1, ". R . . | . . . ."},
        {"another row's knob", inPlaceAt("R", 0, 1, 1, true), 4, 1, ". R* . . | . . . ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTouchPanelUser& page = editedPage(c.order, R"(inPlace="1")", "", R"(groupBy="row" groupByOffset="3")");
        page.KnobChangeEvent(c.knob, c.up);
        EXPECT_EQ(cells(page, 0), c.cells);
    }

    // The page is laid out again: the button covers both cells.
    CTouchPanelUser& page =
        editedPage(inPlaceAt("R", 0, 1, 1, true), R"(inPlace="1")", "", R"(groupBy="row" groupByOffset="3")");
    page.KnobChangeEvent(3, 1);
    // R now covers columns 1 and 2, from 105 to 295: two buttons of 90 and the gap of 10 between
    // them.
    EXPECT_EQ(byName(page, L"R").GetWindowPlacementRect(), CRect(105, 10, 295, 90));
}
