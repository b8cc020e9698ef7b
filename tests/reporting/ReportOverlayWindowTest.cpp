#include "OverlayRig.h"

#include "Reporting/CReportThumbnailWnd.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWindowTestBlue = RGB(0, 0, 200);
constexpr COLORREF kWindowTestYellow = RGB(250, 250, 0);

// An 840 x 640 background, blue with a yellow square at (20, 20).
void writeWindowTestBackground(const std::filesystem::path& icons)
{
    std::filesystem::create_directories(icons / "misc");
    QImage image(840, 640, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 200));
    QPainter(&image).fillRect(20, 20, 10, 10, QColor(250, 250, 0));
    image.save(QString::fromStdWString((icons / "misc" / "background.png").wstring()), "PNG");
}

} // namespace

TEST(ReportOverlayWindow, TheFullScreenLayoutPlacesTheStripTheButtonsTheListAndTheExitButton)
{
    OverlayRig rig;
    rig.create();
    CRect window;
    rig.overlay.GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 1024);
    EXPECT_EQ(window.Height(), 768);
    ASSERT_NE(rig.overlay.GetThumbnails(), nullptr);
    EXPECT_EQ(rig.overlay.GetThumbnails()->GetWindowPlacementRect(), CRect(0, 620, 1024, 763));
    EXPECT_EQ(rig.overlay.ExitButton().GetWindowPlacementRect(), CRect(1002, 0, 1024, 21));
    EXPECT_EQ(rig.overlay.AppList().GetWindowPlacementRect(), CRect(805, 0, 1004, 500));
    const CWnd* selectAll = rig.overlay.GetDlgItem(static_cast<int>(CReportOverlay::kSelectAllId));
    ASSERT_NE(selectAll, nullptr);
    EXPECT_EQ(selectAll->GetWindowPlacementRect(), CRect(810, 555, 890, 574));
    EXPECT_EQ(selectAll->GetWindowText(), L"All");

    // The exit button shows the library's own picture.
    rig.overlay.ShowWindow(SW_SHOW);
    const auto button = grabbed(rig.overlay.ExitButton(), RGB(0, 0, 0));
    EXPECT_EQ(button->at(1, 1), RGB(96, 96, 96));
    EXPECT_EQ(button->at(4, 4), RGB(240, 240, 240));
    rig.overlay.ShowWindow(SW_HIDE);
}

TEST(ReportOverlayWindow, TemplatesLoadAtTheFirstCreationOnlyAndLaterOnesMoveTheWindow)
{
    OverlayRig rig;
    rig.writeTemplate("a.rpt.xml", reportXml("A", "master template", 1, 3));
    rig.create();
    rig.writeTemplate("b.rpt.xml", reportXml("B", "master template", 2, 3));
    ASSERT_TRUE(rig.overlay.CreateWnd(&rig.main, nullptr, true, 0, 0));
    EXPECT_EQ(rig.overlay.GetTemplateCount(), 1);
    EXPECT_EQ(rig.overlay.GetWindowPlacementRect(), CRect(0, 0, 800, 600));
}

TEST(ReportOverlayWindow, TheBackgroundIsCentredOnTheReportArea)
{
    OverlayRig rig;
    writeWindowTestBackground(rig.scratch.folder.path() / "icons");
    rig.create();
    rig.overlay.ShowWindow(SW_SHOW);
    const auto shot = grabbed(rig.overlay, RGB(0, 0, 0));
    EXPECT_EQ(shot->at(0, 0), kWindowTestYellow);
    EXPECT_EQ(shot->at(9, 9), kWindowTestYellow);
    EXPECT_EQ(shot->at(10, 10), kWindowTestBlue);
    EXPECT_EQ(shot->at(819, 619), kWindowTestBlue);
    EXPECT_EQ(shot->at(821, 621), RGB(0, 0, 0));
    rig.overlay.ShowWindow(SW_HIDE);
}
