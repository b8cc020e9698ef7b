/*
 * Checks how a paged touch panel spreads button items over pages of rows and columns, and how its
 * page buttons move between them. Items go in through PaginateItems, which empties the list it is
 * given, or singly through AddItem; the placement tests then take them out again and compare page,
 * row, column and offset. Paging is driven by WM_COMMAND with the handle of a page button, after a
 * call to UpdatePageButtons. Button windows are compared by handle, which shows whether they were
 * reused or made anew.
 */
#include "TouchPanelRig.h"

#include "sysutil/LogLineCapture.h"

namespace {

using PanelPagesTest = TouchPanelRig;

// A list of items of these spans, one column tall each; 0 is a gap.
ButtonItemList itemsOfSpans(std::initializer_list<double> spans)
{
    ButtonItemList items;
    int n = 0;
    for (double span : spans) {
        if (span == 0) {
            // A gap is a null pointer in the list, so code that walks the list has to test for it.
            // It takes no number: {1, 0, 1} yields the texts 0 and 1.
            items.emplace_back();
            continue;
        }
        auto item = std::make_unique<ButtonItem>(2, 7, CString(std::to_wstring(n++)), CString(), CString(L"none"));
        item->cell.span = span;
        items.push_back(std::move(item));
    }
    return items;
}

struct Placed {
    int page;
    int row;
    int column;
    double offset;
    bool operator==(const Placed& o) const
    {
        // Offsets are floating point, so they match within 0.001, while page, row and column must
        // be equal.
        return page == o.page && row == o.row && column == o.column && std::abs(offset - o.offset) < 0.001;
    }
};

// GoogleTest finds this overload through the namespace of Placed and uses it to print readable
// placements when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << "{" << p.page << " " << p.row << "," << p.column << " +" << p.offset << "}";
}

std::vector<Placed> placements(CTouchPanel& panel)
{
    ButtonItemList all;
    // Moves the items out of the panel; the local list owns them and frees them on return.
    // Anything that depends on them has to be read from the panel before this call.
    panel.TakeAllItems(all);
    std::vector<Placed> placed;
    for (const auto& item : all)
        placed.push_back({item->page, item->cell.row, item->cell.column, item->cell.offset});
    return placed;
}

} // namespace

TEST_F(PanelPagesTest, ItemsPackIntoPagesCellByCell)
{
    struct Case {
        const char* what;
        // An initializer_list does not own its values. They stay alive here because the array of
        // cases is initialised in place; a vector of Case filled from the same braces would keep
        // dangling views.
        std::initializer_list<double> spans;
        int rows;
        int columns;
        std::vector<Placed> placed;
        int pages;
    };
    // A 2 x 3 page holds six whole items, so the seventh opens page 1. Two halves share a cell at
    // offsets 0 and 0.5, but in these cases the last cell of a page takes one item: on 1 x 2 the
    // fourth half goes to page 1, and on 1 x 1 each half gets its own page. On 2 x 1 row 0 is not
    // the last cell, so both fit there. A gap uses up column 1 and gives no entry.
    const Case cases[] = {
        {"seven on 2 x 3",
         {1, 1, 1, 1, 1, 1, 1},
         2,
         3,
         {{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {1, 0, 0, 0}},
         2},
        {"halves on 1 x 2", {0.5, 0.5, 0.5, 0.5}, 1, 2, {{0, 0, 0, 0}, {0, 0, 0, 0.5}, {0, 0, 1, 0}, {1, 0, 0, 0}}, 2},
        {"halves on 1 x 1", {0.5, 0.5}, 1, 1, {{0, 0, 0, 0}, {1, 0, 0, 0}}, 2},
        {"halves on 2 x 1", {0.5, 0.5}, 2, 1, {{0, 0, 0, 0}, {0, 0, 0, 0.5}}, 1},
        {"a gap", {1, 0, 1}, 1, 3, {{0, 0, 0, 0}, {0, 0, 2, 0}}, 1},
    };
    CTouchPanel& paged = panel(L"paged");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One panel serves all cases, so each pagination has to start again from page 0.
        ButtonItemList items = itemsOfSpans(c.spans);
        paged.PaginateItems(items, c.rows, c.columns);
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(paged.GetPageCount(), c.pages);
        EXPECT_EQ(placements(paged), c.placed);
    }
}

TEST_F(PanelPagesTest, ItemsThatCanNeverBePlacedAreDroppedWithALogLine)
{
    CTouchPanel& paged = panel(L"paged");
    ButtonItemList items = itemsOfSpans({1, 5, 1});
    const auto lines = LogLineCapture::during([&] { paged.PaginateItems(items, 2, 3); });
    EXPECT_TRUE(items.empty());
    // The wide item holds up the rest of the first page, as any item that
    // does not fit does; the next page finds it unplaceable and drops it.
    EXPECT_EQ(paged.GetPageCount(), 2);
    // The dropped item uses no cell, so the last one lands at the start of page 1.
    EXPECT_EQ(placements(paged), (std::vector<Placed>{{0, 0, 0, 0}, {1, 0, 0, 0}}));
    EXPECT_EQ(linesWith(lines, L"spanning 5 columns does not fit 3 columns, dropped").size(), 1u);

    // Grids without a cell drop the whole list with a single log line, and the two pages from
    // above must be gone as well.
    for (const auto& [rows, columns] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-1, -1}}) {
        ButtonItemList more = itemsOfSpans({1, 1});
        // Structured bindings cannot be captured by a lambda before C++20, so they are copied into
        // r and c.
        const auto dropped = LogLineCapture::during([&, r = rows, c = columns] { paged.PaginateItems(more, r, c); });
        EXPECT_TRUE(more.empty());
        EXPECT_EQ(paged.GetPageCount(), 0);
        EXPECT_EQ(linesWith(dropped, L"holds no button, 2 items dropped").size(), 1u);
    }
}

TEST_F(PanelPagesTest, AnItemOnAnOccupiedCellReplacesTheOldOne)
{
    CTouchPanel& paged = panel(L"paged");
    GridInfo cell;
    cell.row = 1;
    cell.column = 0;
    // Adding to page 2 also brings the pages before it into being, hence a count of 3 below.
    paged.AddItem(2, cell, 2, 7, CString(L"old"), CString(), CString(L"none"));
    ButtonItem* fresh = paged.AddItem(2, cell, 2, 7, CString(L"new"), CString(), CString(L"Gain"));
    EXPECT_EQ(paged.GetPageCount(), 3);
    EXPECT_EQ(paged.FindItemAt(2, cell), fresh);
    // The action comes with the button name passed last: Gain has 11 as its Push1.
    EXPECT_EQ(fresh->action.Push1.actionParam, 11);
    std::vector<ButtonItem*> inCell;
    paged.GetPageItems(2, 1, 0, inCell);
    EXPECT_EQ(inCell, std::vector<ButtonItem*>{fresh});
    // A page beyond the last one gives null.
    EXPECT_EQ(paged.FindItemAt(7, cell), nullptr);
    // FindPageItem takes the item out of the page, as the empty cell on the next line shows. Do
    // not dereference fresh after this.
    EXPECT_EQ(paged.FindPageItem(2, cell).get(), fresh);
    EXPECT_EQ(paged.FindItemAt(2, cell), nullptr);
}

TEST_F(PanelPagesTest, PageChangesReuseButtonWindowsInOrder)
{
    CTouchPanel& paged = panel(L"paged");
    ButtonItemList items = itemsOfSpans({1, 1, 1, 1, 1, 1});
    // Six items on 2 x 2 put the texts 0 to 3 on page 0 and 4 and 5 on page 1.
    paged.PaginateItems(items, 2, 2);
    paged.SendMessage(WM_COMMAND, 0, 0);
    paged.UpdatePageButtons();
    // The page buttons only page: the panel lays its first page out.
    CTouchButton* next = paged.GetNextPageButton();
    CTouchButton* previous = paged.GetPreviousPageButton();
    ASSERT_NE(next, nullptr);
    // The panel is on page 0 already, so this neither pages nor lays anything out.
    paged.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(previous->GetSafeHwnd()));
    EXPECT_EQ(paged.GetCurrentPage(), 0);
    EXPECT_TRUE(paged.GetButtons().empty());

    // Handles in button order, so that comparing two lists shows both which windows exist and
    // where each one sits.
    const auto windows = [&] {
        std::vector<HWND> handles;
        for (const auto& b : paged.GetButtons())
            handles.push_back(b->GetSafeHwnd());
        return handles;
    };
    paged.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(next->GetSafeHwnd()));
    ASSERT_EQ(paged.GetCurrentPage(), 1);
    const std::vector<HWND> second = windows();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(paged.GetButtons()[0]->GetWindowText(), L"4");
    EXPECT_FALSE(next->IsWindowEnabled());
    EXPECT_TRUE(previous->IsWindowEnabled());

    paged.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(previous->GetSafeHwnd()));
    const std::vector<HWND> first = windows();
    ASSERT_EQ(first.size(), 4u);
    // Going from two buttons to four keeps the two existing windows at the front, and the others
    // follow them.
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[1], second[1]);
    EXPECT_EQ(paged.GetButtons()[3]->GetWindowText(), L"3");
    // A reused window must also take the place of its new item, so its rectangle is compared with
    // the grid position of that item's cell.
    EXPECT_EQ(paged.GetButtons()[3]->GetWindowPlacementRect(), paged.GetGrid().GetPosition(paged.GetButtons()[3]->GetInfo().cell));
    EXPECT_NE(paged.GetTexts().GetTextWnd(CString(L"pagecount")), nullptr);

    paged.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(next->GetSafeHwnd()));
    // Back to two buttons, the same two windows in the same order remain in use.
    EXPECT_EQ(windows(), second);
}

TEST_F(PanelPagesTest, OnePageLeavesNoIndicatorAndBothPageButtonsDisabled)
{
    for (const wchar_t* name : {L"paged", L"pagedClosable"}) {
        CTouchPanel& paged = panel(name);
        ButtonItemList items = itemsOfSpans({1, 1});
        paged.PaginateItems(items, 2, 2);
        paged.UpdatePageButtons();
        EXPECT_EQ(paged.GetTexts().GetTextWnd(CString(L"pagecount")), nullptr);
        EXPECT_FALSE(paged.GetPreviousPageButton()->IsWindowEnabled());
        EXPECT_FALSE(paged.GetNextPageButton()->IsWindowEnabled());
    }
    // With a close button the page buttons sit 35 pixels further left.
    const CRect plain = m_panels[0]->GetPreviousPageButton()->GetWindowPlacementRect();
    const CRect closable = m_panels[1]->GetPreviousPageButton()->GetWindowPlacementRect();
    EXPECT_EQ(plain, CRect(250, 2, 320, 32));
    EXPECT_EQ(closable, CRect(215, 2, 285, 32));
    EXPECT_EQ(m_panels[1]->GetNextPageButton()->GetWindowPlacementRect(), CRect(290, 2, 360, 32));
}
