#include "widgets/LogoWnd.h"

#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"
#include "widgets/display/DisplayTestApp.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>

namespace {

constexpr QRgb kAboutColour = 0xFFD02010;

// The Icons folder of the test, with "logos/about.png" (100 by 20 pixels of
// one colour) when asked for.
struct IconFolder {
    explicit IconFolder(bool withAbout)
    {
        std::filesystem::create_directories(folder.path() / "logos");
        if (withAbout) {
            QImage about(100, 20, QImage::Format_ARGB32);
            about.fill(kAboutColour);
            about.save(QString::fromStdString((folder.path() / "logos" / "about.png").string()));
        }
        kvzPath::setPath(kvzPath::Icons, folder.path().wstring() + L"/");
    }
    ~IconFolder() { kvzPath::setPath(kvzPath::Icons, L""); }
    ScratchFolder folder;
};

// The logo window's frame once it has painted, on a parent of its own.
QImage renderedFrame(bool withAbout, COLORREF background)
{
    IconFolder icons(withAbout);
    CWnd parent;
    EXPECT_TRUE(parent.CreateEx(0, L"", L"About", 0, CRect(0, 0, 320, 220), nullptr, 0));
    LogoWnd logo;
    logo.SetBackgroundColor(background);
    EXPECT_TRUE(logo.Create(CRect(10, 10, 310, 210), &parent));
    parent.ShowWindow(SW_SHOW);
    runQtUntil([] { return false; }, 300);
    return logo.GrabFrame().convertToFormat(QImage::Format_RGB32);
}

// Pixels that are neither of the two colours.
int otherPixels(const QImage& frame, QRgb a, QRgb b)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y) | 0xFF000000u;
            if (pixel != (a | 0xFF000000u) && pixel != (b | 0xFF000000u))
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(LogoRender, AboutPictureShowsAloneOnTheBackground)
{
    SKIP_WITHOUT_DISPLAY();
    const QImage frame = renderedFrame(true, RGB(20, 40, 60));
    ASSERT_EQ(frame.size(), QSize(300, 200));
    EXPECT_EQ(QColor(frame.pixel(0, 0)), QColor(20, 40, 60));
    EXPECT_EQ(QColor(frame.pixel(150, 100)), QColor(kAboutColour));
    EXPECT_EQ(otherPixels(frame, qRgb(20, 40, 60), kAboutColour), 0);
}

TEST(LogoRender, WithoutTheAboutPictureTheBallShows)
{
    SKIP_WITHOUT_DISPLAY();
    // Without its pictures the ball is lit white and the logo plane is away.
    const QImage frame = renderedFrame(false, RGB(20, 40, 60));
    ASSERT_EQ(frame.size(), QSize(300, 200));
    EXPECT_EQ(QColor(frame.pixel(299, 199)), QColor(20, 40, 60));
    EXPECT_GT(otherPixels(frame, qRgb(20, 40, 60), qRgb(20, 40, 60)), 500);
}
