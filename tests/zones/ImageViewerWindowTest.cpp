/*
 * Opens the image viewer on stills and clips and checks what it draws and what it tells the main
 * window. The fixture makes a main window that records the viewer's area messages, and open()
 * creates the viewer and has it load its file. Tests then compare the recorded position and size
 * with the layout and look at pixels grabbed from the viewer. Closing a viewer that placed a
 * picture or clip must send a final message of zeros and empty the shared thumbnail path.
 */
#include "ZoneActionLog.h"
#include "ZoneFixture.h"

#include "Zones/CImageWnd.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "foundation/KvzTString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/WindowGrab.h"

#include "av/Clips.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Must equal the number the viewer sends with, or no area would ever be recorded.
constexpr UINT kViewerAreaMessage = WM_APP + 22;

// The main window of the viewer tests: it notes where the viewer says its
// picture lies.
class ViewerMainWindow : public CWnd {
public:
    // In order of arrival: the packed screen position first, the packed size second, and zeros for
    // both once the viewer has closed.
    std::vector<std::pair<WPARAM, LPARAM>> areas;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kViewerAreaMessage)
            areas.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

WPARAM viewerPack(int low, int high)
{
    // Both halves are cut to 16 bits so that a negative low value cannot spill into the high one.
    // A size of 60 x 40 packs to 0x28003C.
    return static_cast<WPARAM>(low & 0xFFFF) | static_cast<WPARAM>(high & 0xFFFF) << 16;
}

class ImageViewerWindowTest : public zones_test::ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        ASSERT_TRUE(main.CreateEx(0, nullptr, L"viewer main", WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0));
        // The area messages and area() both depend on this window being the application's main
        // window.
        AfxSetMainWnd(&main);
        KvzTString::loadStringTable(folder.write("strings.txt", "zones.thumbnail.closemsg.mouse=Click to close\n"
                                                                "zones.thumbnail.closemsg.touch=Touch to close\n"));
    }
    void TearDown() override
    {
        // The viewer goes first because closing it can still send a message to the main window.
        // The host takes over as main window before this one is destroyed.
        viewer.reset();
        KvzTString::unloadStringTable();
        AfxSetMainWnd(&host);
        main.DestroyWindow();
        ZoneTest::TearDown();
    }
    CImageWnd* open(const std::wstring& path)
    {
        // The fixture owns the viewer, so the returned pointer is good until the next open() or
        // viewer.reset().
        viewer = std::make_unique<CImageWnd>(path);
        EXPECT_TRUE(viewer->CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768),
                                     nullptr, 0));
        // Sent rather than posted, so the handler has run by the time open() returns and tests can
        // check the result at once.
        viewer->SendMessage(CImageWnd::kShowMessage, 0, 0);
        return viewer.get();
    }
    // The viewer's client area as it is drawn.
    QImage shown()
    {
        viewer->RedrawWindow();
        CBitmap grabbed;
        EXPECT_TRUE(platform::gui::grabClientArea(*viewer, CRect(0, 0, 1024, 768), grabbed));
        std::vector<std::uint32_t> pixels(1024 * 768);
        grabbed.GetBitmapBits(pixels.size() * 4, pixels.data());
        QImage image(1024, 768, QImage::Format_RGB32);
        // RGB32 uses four bytes a pixel and so has no padding between rows, which lets the whole
        // picture be copied in one run.
        std::copy(pixels.begin(), pixels.end(), reinterpret_cast<std::uint32_t*>(image.bits()));
        return image;
    }
    static int whitePixels(const QImage& image, const CRect& box)
    {
        int white = 0;
        // Right and bottom are exclusive. The threshold keeps the red test picture out of the
        // count: qGray of (200, 0, 0) is 68.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                white += qGray(image.pixel(x, y)) > 128;
        return white;
    }
    // The imaging area in the viewer, which covers the screen from (0, 0).
    static CRect area()
    {
        const CSize size = utilsOrvena::GetMainScreenSize();
        // The layout gives the origin in main window coordinates, so it is moved to the screen
        // before use.
        CPoint origin = utilsOrvena::CalculateSystemOrigin(size);
        if (CWnd* main = AfxGetMainWnd())
            main->ClientToScreen(&origin);
        return CRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    }

    ViewerMainWindow main;
    std::unique_ptr<CImageWnd> viewer;
};

TEST_F(ImageViewerWindowTest, AStillImageIsPlacedAndTheMainWindowToldWhere)
{
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 0));
    const std::wstring path = folder.file("still.png");
    ASSERT_TRUE(picture.save(QString::fromStdWString(path)));
    CImageWnd* window = open(path);
    ASSERT_TRUE(window->HasPicture());
    EXPECT_EQ(utilsOrvena::ThumbnailImagePath.str(), path);
    // Placed by the layout in the main window, on the screen.
    CPoint at = utilsOrvena::CalculateSystemOrigin(CSize(60, 40));
    main.ClientToScreen(&at);
    ASSERT_EQ(main.areas.size(), 1u);
    EXPECT_EQ(main.areas[0].first, viewerPack(at.x, at.y));
    EXPECT_EQ(main.areas[0].second, static_cast<LPARAM>(viewerPack(60, 40)));
    const QImage image = shown();
    // 0xC80000 is the fill of red 200, sampled at the middle of the 60 x 40 picture; the mask
    // drops the unused top byte.
    EXPECT_EQ(image.pixel(at.x + 30, at.y + 20) & 0xFFFFFFu, 0xC80000u);
    EXPECT_EQ(image.pixel(at.x - 2, at.y + 20) & 0xFFFFFFu, 0u) << "black around it";
    EXPECT_EQ(image.pixel(at.x + 30, at.y + 41) & 0xFFFFFFu, 0u) << "black around it";
    const CRect box = area();
    EXPECT_GT(whitePixels(image, CRect(box.right - 150, box.bottom - 30, box.right, box.bottom)), 0) << "the hint";

    // Only the window is destroyed here; the object stays with the fixture until TearDown.
    window->DestroyWindow();
    ASSERT_EQ(main.areas.size(), 2u);
    EXPECT_EQ(main.areas[1], std::make_pair(WPARAM(0), LPARAM(0)));
    EXPECT_TRUE(utilsOrvena::ThumbnailImagePath.IsEmpty());
}

TEST_F(ImageViewerWindowTest, ClipsTheMciWindowCannotPlayFailAsImages)
{
    for (const char* name : {"clip.mkv", "clip.mp4"}) {
        clips::make(folder, name, "10", 0.5, {"-c:v", "mpeg4"});
        // Created before open(), so that it catches the line written while the clip is loading.
        zones_test::ZoneActionLog log;
        const std::wstring path = folder.file(name);
        CImageWnd* window = open(path);
        const std::vector<std::wstring> lines = log.lines();
        EXPECT_FALSE(window->HasPicture()) << name;
        EXPECT_EQ(window->GetMCIWindow(), nullptr) << name;
        // The search stops before the error number, which the test leaves open.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(L"Could not load bitmap from path " + path + L", failed with code") != std::wstring::npos;
        })) << name;
        const CRect box = area();
        EXPECT_GT(whitePixels(shown(), CRect(box.left, box.top, box.left + 150, box.top + 30)), 0)
            << "Failed to load image";
        EXPECT_TRUE(main.areas.empty()) << name;
        // The areas are cleared after the viewer is gone, so anything it sends while closing is
        // not counted against the next clip.
        viewer.reset();
        main.areas.clear();
    }
}

TEST_F(ImageViewerWindowTest, AnAviPlaysWithTheBarAndAClickOnItCloses)
{
    clips::make(folder, "clip.avi", "10", 2.0, {"-c:v", "mjpeg"});
    const std::wstring path = folder.file("clip.avi");
    CImageWnd* window = open(path);
    ASSERT_NE(window->GetMCIWindow(), nullptr);
    EXPECT_FALSE(window->HasPicture());
    ASSERT_EQ(main.areas.size(), 1u);
    CWnd* clip = CWnd::FromHandle(window->GetMCIWindow());
    ASSERT_NE(clip, nullptr);
    CRect placed;
    clip->GetWindowRect(&placed);
    // Only the size is compared, and it is that of the whole clip window, the bar included.
    EXPECT_EQ(main.areas[0].second, static_cast<LPARAM>(viewerPack(placed.Width(), placed.Height())));

    const QPoint at(5, 5);
    QMouseEvent down(QEvent::MouseButtonPress, at, clip->widget()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    // The press goes straight to the clip's own widget, so the viewer has to learn of it from
    // there.
    QApplication::sendEvent(clip->widget(), &down);
    // The window may close only after the event returns, so the loop runs until the handle is
    // gone.
    ASSERT_TRUE(runQtUntil([&] { return !window->GetSafeHwnd(); }));
    EXPECT_EQ(main.areas.back(), std::make_pair(WPARAM(0), LPARAM(0)));
    EXPECT_TRUE(utilsOrvena::ThumbnailImagePath.IsEmpty());
}

} // namespace
