#include "commonui/GridInfo.h"
#include "commonui/utilsOrvena.h"
#include "console/DynamicGrid.h"
#include "console/Grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

GridInfo cellAt(int row, int column, double span = 1.0, double height = 1.0, double offset = 0.0,
                double displacement = 0.0)
{
    GridInfo cell;
    cell.row = row;
    cell.column = column;
    cell.span = span;
    cell.height = height;
    cell.offset = offset;
    cell.displacement = displacement;
    return cell;
}

// 800 x 300, 4 columns and 2 rows of 180 x 100 buttons, 35 pixels free on top.
Grid sampleGrid(bool tight)
{
    Grid grid;
    grid.SetRect(800, 300);
    grid.SetGrid(2, 4);
    grid.SetButtonSize(180, 100);
    grid.SetUpperOffset(35);
    grid.SetTightGrid(tight);
    return grid;
}

} // namespace

TEST(PanelGridTest, FixedGridPlacesCellsSpansAndShares)
{
    struct Case {
        bool tight;
        GridInfo cell;
        CRect expected;
    };
    const std::vector<Case> cases{
        // Pitch 200, margin 10: column 3 at 610. Row pitch 133, margin 17:
        // row 0 at 52, row 1 at 185.
        {false, cellAt(0, 0), CRect(10, 52, 190, 152)},
        {false, cellAt(1, 3), CRect(610, 185, 790, 285)},
        // Tight: pitch 180, the block centred at 40; column 3 at 580.
        {true, cellAt(0, 3), CRect(580, 52, 760, 152)},
        // Two columns cover the gap between them, unless tight.
        {false, cellAt(0, 0, 2.0), CRect(10, 52, 390, 152)},
        {true, cellAt(0, 0, 2.0), CRect(40, 52, 400, 152)},
        // Two rows cover the gap between them: 2 x 100 + 33.
        {false, cellAt(0, 1, 1.0, 2.0), CRect(210, 52, 390, 285)},
        // Halves of one cell: the right one, and the lower one.
        {false, cellAt(0, 0, 0.5, 1.0, 0.5), CRect(100, 52, 190, 152)},
        {false, cellAt(0, 0, 1.0, 0.5, 0.0, 0.5), CRect(10, 102, 190, 152)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tight " << c.tight << " row " << c.cell.row << " column " << c.cell.column
                                        << " span " << c.cell.span << " height " << c.cell.height);
        EXPECT_EQ(sampleGrid(c.tight).GetPosition(c.cell), c.expected);
    }
}

TEST(PanelGridTest, OffsetsMoveEveryButton)
{
    Grid grid = sampleGrid(false);
    grid.SetOffsetX(7);
    grid.SetOffsetY(-3);
    grid.SetLowerOffset(65);
    // Row pitch now RoundDivide(200, 2) = 100, margin 0.
    EXPECT_EQ(grid.GetPosition(cellAt(1, 1)), CRect(217, 132, 397, 232));
    EXPECT_EQ(grid.GetButtonCount(), 8);
}

TEST(PanelGridTest, FlippedButtonsMirrorOnlyWhenTheImagingAreaIsLeft)
{
    Grid grid = sampleGrid(false);
    grid.SetFlipButtons(true);
    utilsOrvena::SetLayoutLeft(false);
    EXPECT_EQ(grid.GetPosition(cellAt(0, 0)), CRect(10, 52, 190, 152));
    utilsOrvena::SetLayoutLeft(true);
    EXPECT_EQ(grid.GetPosition(cellAt(0, 0)), CRect(610, 52, 790, 152));
    grid.SetFlipButtons(false);
    EXPECT_EQ(grid.GetPosition(cellAt(0, 0)), CRect(10, 52, 190, 152));
    utilsOrvena::SetLayoutLeft(false);
}

TEST(PanelGridTest, AGridWithoutCellsPlacesNothing)
{
    Grid noRows = sampleGrid(false);
    noRows.SetGrid(0, 4);
    EXPECT_EQ(noRows.GetPosition(cellAt(0, 0)), CRect());
    Grid noColumns = sampleGrid(false);
    noColumns.SetGrid(2, 0);
    EXPECT_EQ(noColumns.GetPosition(cellAt(1, 0, 2.0)), CRect());
    // Tight columns need no count: the block is centred as it is.
    Grid tight = sampleGrid(true);
    tight.SetGrid(2, 0);
    EXPECT_EQ(tight.GetPosition(cellAt(0, 0)), CRect(400, 52, 580, 152));
}

TEST(PanelGridTest, DynamicGridChoosesColumnsAndRowsFromTheRatio)
{
    struct Case {
        int n;
        float ratio;
        int columns;
        int rows;
    };
    // Area 600 x 480: the columns and rows show in the cell size.
    for (const Case& c : {Case{10, 2.0f, 3, 4}, Case{10, 0.5f, 4, 3}, Case{1, 1.0f, 1, 1}, Case{7, 1.0f, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << c.n << " at " << c.ratio);
        DynamicGrid grid;
        grid.SetGrid(0, 40, 600, 480, c.n, c.ratio, 0.0f);
        int width = 0;
        int height = 0;
        grid.GetButtonSize(width, height);
        EXPECT_EQ(width, 600 / c.columns);
        EXPECT_EQ(height, 480 / c.rows);
        int x = 0;
        int y = 0;
        grid.GetPosition(c.columns, x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 40 + 480 / c.rows);
    }
}

TEST(PanelGridTest, DynamicGridCellsAndMargins)
{
    DynamicGrid grid;
    // 9 buttons at ratio 1: 3 columns of 266 on 800 pixels.
    grid.SetGrid(0, 40, 800, 360, 9, 1.0f, 0.1f);
    int width = 0;
    int height = 0;
    grid.GetButtonSize(width, height);
    EXPECT_EQ(width, 212);
    EXPECT_EQ(height, 96);
    int x = 0;
    int y = 0;
    // Index 5: column 2, row 1 of cells 266 x 120.
    grid.GetPosition(5, x, y);
    EXPECT_EQ(x, 532 + 26);
    EXPECT_EQ(y, 40 + 120 + 12);
    // Index 3 starts the second row: the columns field is 800 / 266 = 3.
    grid.GetPosition(3, x, y);
    EXPECT_EQ(x, 26);
    EXPECT_EQ(y, 172);
}

TEST(PanelGridTest, ADynamicGridWithoutCellsPlacesNothing)
{
    struct Case {
        int width;
        int n;
        float ratio;
    };
    // No buttons; fewer pixels than columns; ratios that give no count.
    for (const Case& c : {Case{800, 0, 1.0f}, Case{800, 0, 0.5f}, Case{2, 9, 1.0f}, Case{800, 4, 0.0f},
                          Case{800, 4, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.n << " at " << c.ratio);
        DynamicGrid grid;
        grid.SetGrid(5, 40, c.width, 300, c.n, c.ratio, 0.1f);
        int width = -1;
        int height = -1;
        grid.GetButtonSize(width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        int x = -1;
        int y = -1;
        grid.GetPosition(3, x, y);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 40);
    }
}
