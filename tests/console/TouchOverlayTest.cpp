#include "TouchPanelRig.h"

#include "platform/gui/DisplayDevices.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

namespace {

using platform::gui::DisplayDevice;

class TouchOverlayTest : public TouchPanelRig {
protected:
    ~TouchOverlayTest() override { platform::gui::setDisplayDevices(nullptr); }

    // The overlay made over these desktops; the log lines it wrote.
    std::vector<std::wstring> create(const std::vector<DisplayDevice>& devices, EResolution resolution, int& result)
    {
        platform::gui::setDisplayDevices(&devices);
        return LogLineCapture::during(
            [&] { result = CTouchOverlay::getInstance()->CreateOverlay(resolution, eInputMouse); });
    }
    static CRect placed()
    {
        CRect rect;
        CTouchOverlay::getInstance()->GetWindowRect(&rect);
        return rect;
    }
};

} // namespace

TEST_F(TouchOverlayTest, TheTouchScreenIsASecondaryDesktopOfItsSizeOrThePrimaryOnTheMainScreen)
{
    int result = -1;
    auto lines = create({{L"main", true, false, 0, 0, 800, 600}, {L"mirror", false, true, 800, 0, 800, 600},
                         {L"touch", false, false, 1280, 0, 800, 600}},
                        eResolution800x600, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(CTouchOverlay::getInstance()->GetDisplayName(), CString(L"touch"));
    EXPECT_EQ(placed(), CRect(1280, 0, 2080, 600));
    EXPECT_EQ(CTouchOverlay::getInstance()->GetTouchOrigin(), CPoint(1280, 0));
    EXPECT_TRUE(CTouchOverlay::getInstance()->IsWindowVisible());
    EXPECT_EQ(linesWith(lines, L"Found a 800x600 desktop at 1280,0.").size(), 1u);
    CTouchOverlay::destroyInstance();

    // On the main screen the primary is taken when it is large enough, and
    // the window waits hidden.
    lines = create({{L"main", true, false, 0, 0, 1280, 1024}}, eResolution1024x768, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(placed(), CRect(128, 128, 1152, 896));
    EXPECT_FALSE(CTouchOverlay::getInstance()->IsWindowVisible());
    EXPECT_NE(CTouchOverlay::getInstance()->GetExStyle() & WS_EX_LAYERED, 0u);
    CTouchOverlay::getInstance()->Login();
    EXPECT_TRUE(CTouchOverlay::getInstance()->IsWindowVisible());
    ASSERT_NE(CTouchOverlay::getInstance()->GetBackBuffer(), nullptr);
    EXPECT_EQ(CTouchOverlay::getInstance()->GetBackBuffer()->size(), QSize(1024, 768));
    CTouchOverlay::destroyInstance();

    lines = create({{L"main", true, false, 0, 0, 800, 600}, {L"small", false, false, 800, 0, 640, 480}},
                   eResolution800x600, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CTouchOverlay::getInstance()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(linesWith(lines, L"Skipping 640x480 (small) desktop at 800,0, must be 800x600 (or ).").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Unable to find 800x600 desktop (or ).").size(), 1u);
}

TEST_F(TouchOverlayTest, ANamedDesktopIsTakenWhateverItsSize)
{
    sysutil::WriteProfileStringW(L"Settings", L"TouchScreenDisplayName", L"panel");
    int result = -1;
    const auto lines = create({{L"exact", false, false, 800, 0, 800, 600}, {L"panel", false, false, 0, 600, 1024, 700}},
                              eResolution800x600, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(CTouchOverlay::getInstance()->GetDisplayName(), CString(L"panel"));
    // Centred, the halvings rounding down.
    EXPECT_EQ(placed(), CRect(112, 650, 912, 1250));
    EXPECT_EQ(linesWith(lines, L"Skipping 800x600 (exact) desktop at 800,0, must be 800x600 (or panel).").size(), 1u);
}

TEST_F(TouchOverlayTest, TheProfilePlacesTheWindow)
{
    sysutil::WriteProfileInt(L"Settings", L"TouchScreenXPos", 10);
    sysutil::WriteProfileInt(L"Settings", L"TouchScreenYPos", 20);
    sysutil::WriteProfileInt(L"Settings", L"TouchScreenWidth", 300);
    sysutil::WriteProfileInt(L"Settings", L"TouchScreenHeight", 200);
    int result = -1;
    create({{L"touch", false, false, 800, 0, 640, 480}}, eResolution640x480, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(placed(), CRect(10, 20, 310, 220));
}

TEST_F(TouchOverlayTest, OnTheMainScreenBlackShowsWhatLiesBeneathOnceLoggedIn)
{
    scratch.store("Base/layouts.xml", R"(<Touchscreen width="1024"><Panels>)"
                                      R"(<Panel name="Lit" visible="1"><Rect left="100" top="100" width="200" height="100"/>)"
                                      R"(<BkColor r="255"/></Panel></Panels></Touchscreen>)");
    int result = -1;
    create({{L"main", true, false, 0, 0, 1024, 768}}, eResolution1024x768, result);
    ASSERT_EQ(result, 1);
    CTouchOverlay& overlay = *CTouchOverlay::getInstance();
    overlay.LoadLayoutsXML();
    overlay.Login();
    QWidget* window = overlay.windowWidget();
    ASSERT_TRUE(runQtUntil([&] { return !window->mask().isEmpty() && window->mask().contains(QPoint(150, 150)); }));
    // The panel shows; the black around it lets the main screen through.
    EXPECT_TRUE(window->mask().contains(QPoint(280, 180)));
    EXPECT_FALSE(window->mask().contains(QPoint(50, 50)));
    EXPECT_FALSE(window->mask().contains(QPoint(600, 400)));
}
