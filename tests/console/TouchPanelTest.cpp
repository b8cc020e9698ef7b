#include "TouchPanelRig.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"

namespace {

// A panel that counts how often its look is composed.
class CountingPanel : public CTouchPanel {
public:
    void Draw(CDC*) override { ++draws; }
    int draws = 0;
};

using TouchPanelTest = TouchPanelRig;

// A picture of the host's size in one colour, as a caller hands panels
// what lies beneath them.
void fillPicture(CBitmap& picture, QRgb colour)
{
    picture.CreateBitmap(1024, 768, 1, 32, nullptr);
    picture.GetSafeHandle()->image.fill(colour);
}

} // namespace

TEST_F(TouchPanelTest, OutlineIsARectangleAtRadiusZeroAndRoundedCornersAtTen)
{
    CBitmap beneath;
    fillPicture(beneath, qRgb(0, 0, 100));
    CTouchPanel& rounded = panel(L"plate");
    CTouchPanel& square = panel(L"square");
    rounded.Show(1, false, &beneath, true);
    square.Show(1, false, &beneath, true);
    const auto& r = rounded.GetBackgroundPixels();
    const auto& s = square.GetBackgroundPixels();
    ASSERT_EQ(r.size(), 200u * 100 * 4);
    // The square plate covers its corner pixel; the round one leaves its
    // corner to what lies beneath, outside a circle of diameter 10.
    EXPECT_TRUE(near(panelPixel(s, 200, 0, 0), 0, 0, 200));
    EXPECT_TRUE(near(panelPixel(r, 200, 0, 0), 0, 0, 100));
    EXPECT_TRUE(near(panelPixel(r, 200, 199, 99), 0, 0, 100));
    EXPECT_TRUE(near(panelPixel(r, 200, 1, 0), 0, 0, 100));
    EXPECT_TRUE(near(panelPixel(r, 200, 4, 4), 100, 0, 50, 6));
    EXPECT_TRUE(near(panelPixel(r, 200, 5, 0), 100, 0, 50, 30));
    EXPECT_TRUE(near(panelPixel(r, 200, 10, 0), 100, 0, 50));
}

TEST_F(TouchPanelTest, BackgroundBlendsTheColourAtItsAlphaAndBlackShowsWhatLiesBeneath)
{
    CBitmap beneath;
    fillPicture(beneath, qRgb(0, 0, 100));
    CTouchPanel& plate = panel(L"plate");
    CTouchPanel& black = panel(L"black");
    plate.Show(1, false, &beneath, true);
    // Alpha 128: half the panel's red over half the blue beneath.
    EXPECT_TRUE(near(panelPixel(plate.GetBackgroundPixels(), 200, 100, 50), 100, 0, 50));
    // The snapshot is the opaque panel.
    EXPECT_TRUE(near(panelPixel(plate.GetSnapshotPixels(), 200, 100, 50), 200, 0, 0));
    // Without a picture the panel lies over black: an opaque black plate
    // paints black only, which the window leaves transparent.
    black.Show(1, false, nullptr, true);
    ASSERT_TRUE(runQtUntil([&] { return black.IsWindowVisible(); }));
    const QImage screen = grabHost();
    EXPECT_TRUE(near(screen.pixel(350, 80), 0, 160, 0)) << std::hex << screen.pixel(350, 80);
    const QRgb onPlate = screen.pixel(120, 80);
    EXPECT_TRUE(near(onPlate, 100, 0, 50)) << std::hex << onPlate;
}

TEST_F(TouchPanelTest, ShowingAShownPanelRendersOnlyWhenForced)
{
    auto& counted = panel<CountingPanel>(L"plate");
    counted.Show(1, false, nullptr, true);
    EXPECT_EQ(counted.draws, 1);
    EXPECT_TRUE(counted.IsVisible());
    counted.Show(1, false, nullptr, true);
    EXPECT_EQ(counted.draws, 1);
    counted.Show(1, true, nullptr, true);
    EXPECT_EQ(counted.draws, 2);
    counted.Show(0, false, nullptr, true);
    EXPECT_FALSE(counted.IsVisible());
    EXPECT_FALSE(counted.IsPanelVisible());
}

TEST_F(TouchPanelTest, ABlockerReportsItsRectangleOnlyWhenNotifying)
{
    CTouchOverlay::getInstance();
    utilsOrvena::SetConsoleType(eConsoleStelvo);
    utilsOrvena::SetFullscreen(true);
    const CRect sentinel(1, 2, 3, 4);
    utilsOrvena::SetBlockerPanelPos(sentinel);
    CTouchPanel& blocker = panel(L"blocker");
    blocker.Show(1, false, nullptr, false);
    EXPECT_EQ(utilsOrvena::GetBlockerPanelPos(), sentinel);
    blocker.Show(0, false, nullptr, true);
    CRect screen;
    blocker.GetWindowRect(&screen);
    // Hidden, it reports no height.
    EXPECT_EQ(utilsOrvena::GetBlockerPanelPos(), CRect(screen.left, screen.bottom, screen.right, screen.bottom));
    blocker.Show(1, false, nullptr, true);
    EXPECT_EQ(utilsOrvena::GetBlockerPanelPos(), screen);
    const URect dim = blocker.GetDim();
    EXPECT_EQ(dim.top, screen.top);
}

TEST_F(TouchPanelTest, InTheEditorNoSignalAndTheParentsColourBeneath)
{
    CTouchOverlay::getInstance()->SetEditor(true);
    CTouchPanel& plate = panel(L"plate");
    GuiRecorder heard(plate.GetGUIControlSignal());
    plate.Show(1, false, nullptr, true);
    EXPECT_TRUE(heard.calls.empty());
    EXPECT_TRUE(near(panelPixel(plate.GetBackgroundPixels(), 200, 0, 0), 0, 160, 0));

    CTouchOverlay::getInstance()->SetEditor(false);
    plate.Show(0, false, nullptr, false);
    EXPECT_EQ(heard.calls, (std::vector<GuiRecorder::Call>{{L"plate", 0, false}}));
}

TEST_F(TouchPanelTest, AnchorsMoveThePanelAcrossTheTouchScreen)
{
    CTouchOverlay::getInstance()->SetResolution(eResolution1024x768);
    CTouchPanel& centred = panel(L"centred");
    EXPECT_EQ(centred.GetWindowPlacementRect(), CRect(324, 0, 444, 50));

    utilsOrvena::SetLayoutLeft(true);
    CTouchOverlay::getInstance()->SetResolution(eResolution800x600);
    CTouchPanel& sided = panel(L"sided");
    EXPECT_EQ(sided.GetWindowPlacementRect(), CRect(680, 0, 800, 50));
    // Left-handed, the centred panel stays where the file puts it.
    centred.UpdateWindowPosition();
    EXPECT_EQ(centred.GetWindowPlacementRect(), CRect(100, 0, 220, 50));
}

TEST_F(TouchPanelTest, TheMiniPanelReportsItsRectangleAfterEveryMove)
{
    CTouchPanel& mini = panel(L"panelCommonMini");
    CRect screen;
    mini.GetWindowRect(&screen);
    EXPECT_EQ(utilsOrvena::GetMiniPanelPos(), screen);
    host.MoveWindow(10, 20, 1024, 768);
    mini.UpdateWindowPosition();
    mini.GetWindowRect(&screen);
    EXPECT_EQ(utilsOrvena::GetMiniPanelPos(), screen);
}

TEST_F(TouchPanelTest, TheCloseButtonExistsHiddenAndShowsItsIconWithAHideButton)
{
    CTouchPanel& plain = panel(L"plate");
    ASSERT_NE(plain.GetCloseButton(), nullptr);
    EXPECT_FALSE(plain.GetCloseButton()->IsButtonVisible());
    EXPECT_EQ(plain.GetCloseButton()->GetWindowPlacementRect(), CRect(169, 1, 199, 31));

    CTouchPanel& closable = panel(L"closable");
    CTouchButton& close = *closable.GetCloseButton();
    EXPECT_TRUE(close.IsButtonVisible());
    closable.Show(1, false, nullptr, true);
    ASSERT_TRUE(runQtUntil([&] { return close.IsWindowVisible(); }));
    // The icon fills the button at the top right corner.
    const QImage screen = grabHost();
    EXPECT_TRUE(near(screen.pixel(184, 16), 255, 0, 255, 10)) << std::hex << screen.pixel(184, 16);
    // The plate: green 90 at alpha 200 over the black picture beneath.
    EXPECT_TRUE(near(screen.pixel(100, 50), 0, 71, 0)) << std::hex << screen.pixel(100, 50);
}

TEST_F(TouchPanelTest, WithoutAParentOrANameNoWindowIsMade)
{
    CTouchPanel orphan;
    PanelInfo info;
    info.name = L"x";
    EXPECT_EQ(orphan.CreatePanel(info, nullptr), 0);
    info.name = L"";
    EXPECT_EQ(orphan.CreatePanel(info, &host), 0);
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
    orphan.Show(1, true, nullptr, true);
    EXPECT_FALSE(orphan.IsVisible());
}
