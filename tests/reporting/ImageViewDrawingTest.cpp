/*
 * Tests what the image viewer paints, by drawing it into an off-screen picture and looking at the
 * pixels. The fixture opens a viewer on the rig's collection, and each test fills that collection
 * with plain coloured thumbnails before opening it. After a call to drawn, the helpers find the
 * box of a colour or count its pixels, so positions and sizes can be checked exactly. The tests
 * cover the grid and its hit testing, unfilled cells, icons, loading text, videos, an empty
 * collection and the full-screen close hint.
 */
#include "ImageViewRig.h"

#include "commonui/MouseCapture.h"
#include "platform/gui/GuiMessages.h"
#include "platformgui/DrawingProbe.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Red is the thumbnail colour the rig uses by default, and the green and blue below repeat its
// icon colours. A change on one side has to be made on the other too.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kFrame = RGB(0x3C, 0x3C, 0x3C);
constexpr COLORREF kVolumeGreen = RGB(0x20, 0xC0, 0x20);
constexpr COLORREF kMovieBlue = RGB(0x20, 0x60, 0xE0);

class ImageViewDrawing : public ::testing::Test {
protected:
    void open(int layout, bool fullScreen = false)
    {
        viewer.emplace(fullScreen, &rig.collection);
        const CRect place = fullScreen ? CRect(0, 0, 1024, 768) : CRect(0, 0, 1000, 700);
        ASSERT_TRUE(viewer->CreateEx(fullScreen ? WS_EX_TOPMOST : 0, nullptr, L"ImageView",
                                     (fullScreen ? WS_POPUP : 0) | WS_VISIBLE, place, nullptr, 0));
        // The layout is the number of cells along each side: 2 shows four cells, 3 shows nine.
        viewer->SetLayout(layout);
    }
    DrawingProbe& drawn()
    {
        CRect client;
        viewer->GetClientRect(&client);
        // Each drawing gets a new picture, so nothing from an earlier one is counted. The helpers
        // below read this picture and need drawn to have run first.
        probe.emplace(client.Width(), client.Height());
        viewer->Draw(&probe->dc);
        return *probe;
    }
    // The box (right and bottom inclusive) of the pixels of one colour
    // inside the area; of every pixel not black without a colour.
    std::optional<RECT> boxOf(std::optional<COLORREF> colour, const CRect& area) const
    {
        return probe->boxWhere(area, [&](int x, int y) {
            return colour ? probe->at(x, y) == *colour : probe->at(x, y) != RGB(0, 0, 0);
        });
    }
    int countIn(const CRect& area, COLORREF colour) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += probe->at(x, y) == colour;
        // Right and bottom are exclusive here, unlike in the boxes that boxOf returns.
        return n;
    }

    // The rig comes first because it sets up the Qt application and the collection, which the
    // viewer needs until it is destroyed.
    ImageViewRig rig;
    std::optional<CImageViewWnd> viewer;
    std::optional<DrawingProbe> probe;
};

bool sameBox(const std::optional<RECT>& box, const CRect& expected)
{
    // The expected rectangle is read with right and bottom inclusive, so a width of 200 from 153
    // ends at 352. A missing box matches nothing.
    return box && box->left == expected.left && box->top == expected.top && box->right == expected.right &&
           box->bottom == expected.bottom;
}

TEST_F(ImageViewDrawing, CellsOfTheGridAndWhatAPointHits)
{
    for (int i = 0; i < 4; ++i)
        rig.add(rig.path("image" + std::to_string(i) + ".png"), QSize(200, 100));
    open(2);
    // Across, 6 + 494 = 500, a gap of 2, then 502 + 494 = 996. Down, 6 + 344 = 350, again a gap of
    // 2, then 352 + 344 = 696.
    EXPECT_EQ(CSize(494, 344), viewer->defaultImageSize());
    EXPECT_EQ(CRect(6, 6, 500, 350), viewer->drawRect(0, 0));
    EXPECT_EQ(CRect(502, 6, 996, 350), viewer->drawRect(0, 1));
    EXPECT_EQ(CRect(6, 352, 500, 696), viewer->drawRect(1, 0));
    // Centred in the cell: 6 + (494 - 200) / 2 = 153 and 6 + (344 - 100) / 2 = 128.
    EXPECT_EQ(CRect(153, 128, 353, 228), viewer->imageRect(0, 0, CSize(200, 100)));
    // A cell's right and bottom edges no longer belong to it: 499 hits cell 0, while 500 and 501
    // lie in the gap and give -1.
    const std::pair<CPoint, int> hits[] = {{CPoint(6, 6), 0},     {CPoint(499, 349), 0}, {CPoint(500, 100), -1},
                                           {CPoint(501, 100), -1}, {CPoint(502, 100), 1}, {CPoint(100, 350), -1},
                                           {CPoint(100, 351), -1}, {CPoint(100, 352), 2}, {CPoint(5, 5), -1}};
    for (const auto& [point, index] : hits)
        EXPECT_EQ(index, viewer->GetImageIndex(point)) << point.x << "," << point.y;

    drawn();
    // Drawn at its own size, centred, not enlarged, in a frame.
    EXPECT_TRUE(sameBox(boxOf(kRed, viewer->drawRect(0, 0)), CRect(153, 128, 352, 227)));
    EXPECT_EQ(200 * 100, countIn(viewer->drawRect(0, 0), kRed));
    // The frame lies just outside the cell, which begins at 6.
    EXPECT_EQ(kFrame, probe->at(5, 100));
    EXPECT_EQ(kFrame, probe->at(100, 5));
}

TEST_F(ImageViewDrawing, CellsBeyondTheLastItemStayBlackWithoutFrames)
{
    for (int i = 0; i < 10; ++i)
        rig.add(rig.path("image" + std::to_string(i) + ".png"), QSize(60, 40));
    // The grid starts at the selected item, so items 7, 8 and 9 fill the first three of nine cells
    // and six are left over.
    rig.collection.m_selected = 7;
    open(3);
    drawn();
    for (int cell = 0; cell < 9; ++cell) {
        const CRect area = viewer->drawRect(cell / 3, cell % 3);
        if (cell < 3) {
            EXPECT_EQ(60 * 40, countIn(area, kRed)) << cell;
            continue;
        }
        EXPECT_EQ(area.Width() * area.Height(), countIn(area, RGB(0, 0, 0))) << cell;
        EXPECT_EQ(-1, viewer->GetImageIndex(area.CenterPoint())) << cell;
        // The frame lines that no filled cell shares.
        EXPECT_EQ(RGB(0, 0, 0), probe->at(area.left + 10, area.bottom + 1)) << cell;
        EXPECT_EQ(RGB(0, 0, 0), probe->at(area.right + 1, area.top + 10)) << cell;
    }
}

TEST_F(ImageViewDrawing, VolumeIconAtItsSizeAloneAndAtHalfSizeInALayoutTwoGrid)
{
    rig.add(rig.path("scan.vol"), QSize(100, 50));
    open(1);
    drawn();
    // The frame of the single view's cell (3, 3, 997, 697) runs from 2 to
    // 998: the 40 x 20 icon ends one pixel inside its corner.
    EXPECT_TRUE(sameBox(boxOf(kVolumeGreen, CRect(0, 0, 1000, 700)), CRect(957, 677, 996, 696)));

    viewer->SetLayout(2);
    drawn();
    // Cell 0 ends at (500, 350). At half size the icon is 20 x 10 and fills that corner, from 480
    // to 499 and from 340 to 349.
    EXPECT_TRUE(sameBox(boxOf(kVolumeGreen, CRect(0, 0, 1000, 700)), CRect(480, 340, 499, 349)));
}

TEST_F(ImageViewDrawing, AMissingThumbnailShowsTheLoadingText)
{
    // Without a size the item gets no thumbnail.
    rig.add(rig.path("missing.png"));
    open(2);
    drawn();
    const CRect cell = viewer->drawRect(0, 0);
    // Any pixel that is not black counts. The frame lies outside the cell's rectangle and so does
    // not widen the box.
    const std::optional<RECT> text = boxOf(std::nullopt, cell);
    ASSERT_TRUE(text);
    EXPECT_GE(text->left, cell.left + 2);
    EXPECT_GE(text->top, cell.top + 2);
    EXPECT_LT(text->right, cell.left + 120);
    EXPECT_LT(text->bottom, cell.top + 40);
}

TEST_F(ImageViewDrawing, AVideoIsBlackAloneAndAThumbnailWithTheMovieIconInTheGrid)
{
    rig.add(rig.path("absent.mkv"), QSize(80, 60));
    open(1);
    EXPECT_EQ(0, drawn().drawnCount()) << "its video window shows it";
    viewer->SetLayout(2);
    drawn();
    // In the grid the thumbnail is drawn at its own 80 x 60, and the icon sits in the same corner
    // as a volume's.
    EXPECT_EQ(80 * 60, countIn(viewer->drawRect(0, 0), kRed));
    EXPECT_TRUE(sameBox(boxOf(kMovieBlue, CRect(0, 0, 1000, 700)), CRect(480, 340, 499, 349)));
}

TEST_F(ImageViewDrawing, AnEmptyCollectionPaintsBlack)
{
    open(2);
    EXPECT_EQ(0, drawn().drawnCount());
    // The window's own paint shows the same.
    viewer->Invalidate();
    // Grabbing makes the widget paint at once, so the back buffer is filled before it is read
    // under its lock.
    viewer->widget()->grab();
    std::lock_guard lock(viewer->bufferMutex());
    const QImage shown = viewer->backBuffer();
    EXPECT_EQ(QColor(Qt::black).rgb(), shown.pixel(10, 10));
    EXPECT_EQ(QColor(Qt::black).rgb(), shown.pixel(990, 690));
}

TEST_F(ImageViewDrawing, TheFullScreenCloseHintFollowsThePointingInput)
{
    rig.add(rig.path("image.png"), QSize(200, 100));
    const InputType before = MouseCapture::m_input;
    // Indexed by the input type, so the touch and mouse values have to be 0 and 1.
    std::optional<RECT> hint[2];
    // 1024 x 768 from (0, 0): the hint's rectangle is (874, 738, 1024, 768).
    const CRect area(874, 738, 1024, 768);
    for (const InputType input : {eInputTouch, eInputMouse}) {
        MouseCapture::m_input = input;
        open(1, true);
        drawn();
        hint[input] = boxOf(std::nullopt, area);
        // The strip to the left of the hint stays black; the image ends above it, at row 433.
        EXPECT_FALSE(boxOf(std::nullopt, CRect(0, 700, 870, 768)));
        // The viewer is closed before the next one opens, but the last picture stays in probe for
        // the final check.
        viewer.reset();
    }
    // The input type is static and would carry over into later tests.
    MouseCapture::m_input = before;
    ASSERT_TRUE(hint[eInputTouch] && hint[eInputMouse]);
    EXPECT_NEAR(874, hint[eInputTouch]->left, 3) << "left-aligned";
    EXPECT_LT(hint[eInputTouch]->right - hint[eInputTouch]->left, hint[eInputMouse]->right - hint[eInputMouse]->left)
        << "\"Tap\" is the shorter text";
    // The item at its own size at the origin of its size.
    EXPECT_TRUE(sameBox(boxOf(kRed, CRect(0, 0, 1024, 768)), CRect(824, 334, 1023, 433)));
}

} // namespace
