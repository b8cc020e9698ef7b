/*
 * Checks what a CImageViewWnd shows and does with pictures, reports and volumes, as a child window
 * and as a full-screen popup. Layouts 1, 2 and 3 are grids of that many rows and columns, filled
 * from the selected item on. A press changes selection and layout, sends a command to the main
 * window, closes the viewer or does nothing. The tests read the outcome from parent.asked, from
 * the messages rig.main received and from the collection's selection.
 */
#include "ImageViewRig.h"

#include "Reporting/ImageItemKind.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ImageViewer : public ::testing::Test {
protected:
    // The viewer is built with the fixture but has no window until open(). The parent holds its
    // address so that a layout the viewer asks for can be set on it.
    ImageViewer()
    {
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0);
        parent.viewer = &viewer;
    }

    // A test with items of its own adds them first and passes 0 for the count. The selection
    // decides the first cell: open(3, 10, 7) shows items 7 to 9 in the top row and leaves six
    // cells empty.
    void open(int layout, int items, int selected = 0)
    {
        for (int i = 0; i < items; ++i)
            rig.add(rig.path("image" + std::to_string(i) + ".png"), QSize(20, 10));
        rig.collection.m_selected = selected;
        ASSERT_TRUE(viewer.CreateEx(0, nullptr, L"ImageView", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &parent,
                                    104));
        viewer.SetLayout(layout);
    }

    // SendMessage runs the handler before it returns, so a change of selection or layout can be
    // checked on the next line.
    void press(CPoint point) { viewer.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y)); }
    // The cell's rectangle comes from the viewer, so the layout must be set before this is called.
    void pressCell(int row, int column) { press(viewer.drawRect(row, column).CenterPoint()); }

    std::vector<HostMessage> commands() const { return rig.main->sentOf(CImageViewWnd::kHostCommandMessage); }

    ImageViewRig rig;
    LayoutParent parent;
    CImageViewWnd viewer{false, &rig.collection};
};

TEST(ImageItemKinds, ToldByThePathWithoutRegardToCase)
{
    // The report ending counts as a whole: notes.xml is an ordinary image, and so is a path
    // without an extension. Image is the kind left for paths that match none of the others.
    const std::pair<const wchar_t*, ImageItemKind> cases[] = {
        {L"/s/report.RPT.XML", ImageItemKind::Report}, {L"/s/a.rpt.xml", ImageItemKind::Report},
        {L"/s/scan.Vol", ImageItemKind::Volume},       {L"/s/data.RAW", ImageItemKind::Raw},
        {L"/s/clip.mkv", ImageItemKind::Video},        {L"/s/clip.AVI", ImageItemKind::Video},
        {L"/s/clip.mpg", ImageItemKind::Video},        {L"/s/image.png", ImageItemKind::Image},
        {L"/s/notes.xml", ImageItemKind::Image},       {L"/s/noextension", ImageItemKind::Image},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(kind, imageItemKind(CString(path))) << CString(path).str().size();
    // The data folder is the path without its extension; the tests below put attributes.xml there.
    EXPECT_EQ(CString(L"/s/scan"), imageItemDataFolder(CString(L"/s/scan.vol")));
}

TEST_F(ImageViewer, AGridPressOpensTheItemAloneAndAPressOnItGoesBack)
{
    open(3, 10, 2);
    viewer.SetLayout(1);
    viewer.SetLayout(2);
    // Items 2 to 5 are shown, the end being one past the last, so the cell in row 1, column 0 is
    // item 2 + 1 * 2 = 4.
    EXPECT_EQ(std::make_pair(2, 6), rig.range(viewer));
    pressCell(1, 0);
    EXPECT_EQ(std::vector<WPARAM>{1}, parent.asked);
    EXPECT_EQ(4, rig.collection.m_selected);
    EXPECT_EQ(1, viewer.GetLayout());
    EXPECT_EQ(std::make_pair(4, 5), rig.range(viewer));

    // The second press undoes the first as a whole: back to layout 2, the one just before 1 and
    // not the 3 of the opening, and back from selection 4 to 2.
    press(CPoint(500, 350));
    EXPECT_EQ((std::vector<WPARAM>{1, 2}), parent.asked) << "SetLayout(1) kept the layout before it";
    EXPECT_EQ(2, rig.collection.m_selected);
    EXPECT_EQ(2, viewer.GetLayout());
    EXPECT_TRUE(commands().empty());
}

TEST_F(ImageViewer, OpenedAloneAPressKeepsTheSelectionItOpenedWith)
{
    // Layout 1 is the first one set, so there is neither a layout nor a selection to go back to.
    open(1, 5, 3);
    press(CPoint(500, 350));
    EXPECT_EQ(std::vector<WPARAM>{2}, parent.asked) << "no earlier layout: 2";
    EXPECT_EQ(3, rig.collection.m_selected);
}

TEST_F(ImageViewer, PressesInTheGapsAndEmptyCellsDoNothing)
{
    open(3, 10, 7);
    const CRect first = viewer.drawRect(0, 0);
    // A rectangle's right and bottom edges lie outside it, so the first three points just miss the
    // first cell. The last two are centres of cells without an item, since items 7 to 9 fill the
    // top row alone.
    for (const CPoint point : {CPoint(first.right, first.top + 5), CPoint(first.right + 1, first.top + 5),
                               CPoint(first.left + 5, first.bottom), viewer.drawRect(1, 0).CenterPoint(),
                               viewer.drawRect(2, 2).CenterPoint()})
        press(point);
    EXPECT_TRUE(parent.asked.empty());
    EXPECT_EQ(7, rig.collection.m_selected);
}

TEST_F(ImageViewer, ReportsAndVolumesWithAttributesGoToTheMainWindow)
{
    // The four items fill the 2 x 2 grid in this order. A volume or raw file goes to the main
    // window if its data folder holds attributes.xml, which scan and data get here and bare does
    // not.
    rig.add(rig.path("report.RPT.XML"));
    rig.add(rig.path("scan.Vol"));
    rig.add(rig.path("data.raw"));
    rig.add(rig.path("bare.vol"));
    rig.file("scan/attributes.xml");
    rig.file("data/attributes.xml");
    open(2, 0);
    pressCell(0, 0);
    pressCell(0, 1);
    pressCell(1, 0);
    // The commands arrive through the event loop and must keep the order of the presses.
    ASSERT_TRUE(runQtUntil([&] { return commands().size() == 3; }));
    const auto sent = commands();
    EXPECT_EQ(CImageViewWnd::kOpenReportCommand, sent[0].wParam);
    EXPECT_EQ(CImageViewWnd::kOpenVolumeCommand, sent[1].wParam);
    EXPECT_EQ(rig.path("scan"), sent[1].folder);
    EXPECT_EQ(CImageViewWnd::kOpenRawDataCommand, sent[2].wParam);
    EXPECT_EQ(rig.path("data"), sent[2].folder);
    EXPECT_TRUE(parent.asked.empty()) << "selection and layout stay";
    EXPECT_EQ(0, rig.collection.m_selected);
    EXPECT_EQ(2, viewer.GetLayout());

    // Row 1, column 1 is item 3, bare.vol, which opens alone as a picture would.
    pressCell(1, 1);
    EXPECT_EQ(std::vector<WPARAM>{1}, parent.asked) << "a volume without its attributes is an ordinary item";
    EXPECT_EQ(3, rig.collection.m_selected);
}

TEST_F(ImageViewer, AFolderTextThatIsNeverHandledIsFreed)
{
    rig.add(rig.path("scan.vol"));
    rig.file("scan/attributes.xml");
    open(2, 0);
    // No event loop runs between this press and the reset, so the message is still undelivered
    // when its receiver goes.
    pressCell(0, 0);
    // The main window goes before it takes the message: its discard handler
    // frees the text (the address-checked build sees no leak).
    rig.main.reset();
    // commands() reads rig.main, so a new one has to stand there. The condition of the wait is
    // never true, so the loop runs to its limit and gives a stray delivery time to show up.
    rig.main.emplace();
    runQtUntil([] { return false; }, 50);
    EXPECT_TRUE(commands().empty());
}

TEST_F(ImageViewer, WithExitOnClickAnyPressClosesAndTheSlotMayDeleteTheViewer)
{
    rig.add(rig.path("report.rpt.xml"));
    rig.add(rig.path("image.png"), QSize(20, 10));
    // Held by a plain pointer because the slot deletes it; the fixture's own viewer gets no window
    // in this test.
    auto* closing = new CImageViewWnd(false, &rig.collection);
    ASSERT_TRUE(closing->CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr,
                                  0));
    closing->SetExitOnClick(true);
    closing->SetLayout(2);
    std::vector<bool> heard;
    // heard is filled before the delete, so the slot uses nothing after the viewer is gone. Once
    // the press is sent, the test no longer touches closing.
    closing->Connect2CloseSignal([&](bool closed) {
        heard.push_back(closed);
        delete closing;
    });
    // The report is the item that would otherwise bring a command, so an empty command list shows
    // that closing replaces the item's own action.
    const CPoint onReport = closing->drawRect(0, 0).CenterPoint();
    closing->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onReport.x, onReport.y));
    ASSERT_TRUE(runQtUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(std::vector<bool>{true}, heard);
    EXPECT_TRUE(commands().empty()) << "the report is not opened";
}

TEST_F(ImageViewer, OnlyUpdatesOfShownThumbnailsRepaint)
{
    open(2, 10, 0);
    rig.collection.m_selected = 4;
    viewer.UpdateSelection();
    // Items 4 to 7 are shown, which makes 3 and 8 the nearest ones outside.
    EXPECT_EQ(std::make_pair(4, 8), rig.range(viewer));
    // grab() paints the widget and so leaves no update region; what GetUpdateRect finds after
    // m_changed comes from that call.
    const auto repaintsFor = [&](int index) {
        viewer.widget()->grab();
        RECT dirty;
        EXPECT_FALSE(viewer.GetUpdateRect(&dirty));
        rig.collection.m_wnd->m_changed(index);
        return viewer.GetUpdateRect(&dirty) != 0;
    };
    EXPECT_FALSE(repaintsFor(3));
    EXPECT_TRUE(repaintsFor(4));
    EXPECT_TRUE(repaintsFor(7));
    EXPECT_FALSE(repaintsFor(8));
}

// A full-screen viewer over items of 200 x 100 thumbnails, deleted by its
// close signal's slot as the review window does.
void openFullScreen(ImageViewRig& rig, std::unique_ptr<CImageViewWnd>& viewer, int items, int selected)
{
        for (int i = 0; i < items; ++i)
            rig.add(rig.path("image" + std::to_string(i) + ".png"), QSize(200, 100));
        rig.collection.m_selected = selected;
        viewer = std::make_unique<CImageViewWnd>(true, &rig.collection);
        ASSERT_TRUE(viewer->CreateEx(WS_EX_TOPMOST, nullptr, L"ImageView", WS_POPUP | WS_VISIBLE,
                                     CRect(0, 0, 1024, 768), nullptr, 0));
        // The slot empties the caller's pointer, so a null viewer is how the tests see that it
        // closed. The pointer is captured by reference and must stay in place as long as the
        // viewer lives.
        viewer->Connect2CloseSignal([&viewer](bool) { viewer.reset(); });
        viewer->SetLayout(1);
}

// The viewer is declared after the rig and so goes first: its destruction still sends a message to
// rig.main.
class FullScreenViewer : public ::testing::Test {
protected:
    void open(int items, int selected) { openFullScreen(rig, viewer, items, selected); }

    std::vector<HostMessage> covered() const { return rig.main->sentOf(CImageViewWnd::kCoveredAreaMessage); }

    ImageViewRig rig;
    std::unique_ptr<CImageViewWnd> viewer;
};

TEST(FullScreenViewerButtons, FollowTheSelection)
{
    struct Case {
        int items, selected;
        bool previous, next;
    };
    // Previous needs an item before the selection and next needs one after it, so a lone item has
    // neither. Each case gets its own rig, as openFullScreen adds to the collection it is given.
    for (const Case c : {Case{1, 0, false, false}, Case{3, 0, false, true}, Case{3, 1, true, true},
                         Case{3, 2, true, false}}) {
        ImageViewRig own;
        std::unique_ptr<CImageViewWnd> shown;
        openFullScreen(own, shown, c.items, c.selected);
        EXPECT_EQ(c.previous, shown->GetPrevButton().IsWindowEnabled() != 0) << c.items << " " << c.selected;
        EXPECT_EQ(c.next, shown->GetNextButton().IsWindowEnabled() != 0) << c.items << " " << c.selected;
    }
}

TEST_F(FullScreenViewer, TellsTheCoveredAreaAndClearsIt)
{
    open(2, 0);
    viewer.reset();
    // One message tells the area when the picture is shown; the other comes with the viewer's
    // destruction and clears it with zeros.
    const auto sent = covered();
    ASSERT_EQ(2u, sent.size());
    // 200 x 100 at the right edge of the 1024 x 768 area, centred in height.
    EXPECT_EQ(WPARAM(824 | (334 << 16)), sent[0].wParam);
    // Width in the low half, height in the high half. A still picture has no strip below it, so
    // the height is the bare 100.
    EXPECT_EQ(LPARAM(200 | (100 << 16)), sent[0].lParam);
    EXPECT_EQ(WPARAM(0), sent[1].wParam);
    EXPECT_EQ(LPARAM(0), sent[1].lParam);
}

TEST_F(FullScreenViewer, NextMovesTheSelectionAndTheViewerStaysAnyOtherPressClosesIt)
{
    open(3, 0);
    QWidget* next = viewer->GetNextButton().widget();
    QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(25, 25));
    // A close would come through the event loop, so the loop runs to its limit of 100 before the
    // viewer is taken to have stayed.
    runQtUntil([] { return false; }, 100);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(1, rig.collection.m_selected);
    EXPECT_TRUE(viewer->GetPrevButton().IsWindowEnabled());

    // The point lies left of the picture, which begins at 824, so a press on the empty background
    // closes too.
    QTest::mouseClick(viewer->widget(), Qt::LeftButton, {}, QPoint(100, 400));
    EXPECT_TRUE(runQtUntil([&] { return !viewer; }));
}

} // namespace
