/*
 * Draws touch pages into a pixel buffer and checks what single points of it show. The fixture
 * writes two pictures into the scratch suite folder, mediaPanel() builds the page's XML around an
 * optional Source element, and a test shows the page before it reads the snapshot. One test checks
 * how a picture covers the page, the other that a page left without a picture gives exactly the
 * buffer of a plain panel.
 */
#include "TouchPageRig.h"

#include "console/TouchPanelMedia.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>

namespace {

// A page 200 x 100 of background (50, 60, 70) with one button in its middle.
std::string mediaPanel(int type, const std::string& source)
{
    return R"(<Panel name="media" type=")" + std::to_string(type) +
           R"(" alpha="255"><Rect width="200" height="100"/><BkColor r="50" g="60" b="70"/>)"
           R"(<Grid rows="1" columns="1" button_width="60" button_height="40"/>)"
           R"(<Buttons><Button name="play" caption="Play"><Grid row="0" column="0"/></Button></Buttons>)" +
           source + "</Panel>";
}

class MediaPageTest : public TouchPageRig {
protected:
    MediaPageTest()
    {
        // Taller than wide, the left half blue and the right half yellow.
        QImage halves(20, 80, QImage::Format_RGB32);
        halves.fill(QColor(0, 0, 255));
        // The temporary painter ends with this statement, so the drawing is finished before the
        // image is saved.
        QPainter(&halves).fillRect(10, 0, 10, 80, QColor(255, 255, 0));
        halves.save(QString::fromStdWString(scratch.file("Suite/halves.png")));
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        red.save(QString::fromStdWString(scratch.file("Suite/red.png")));
    }
    // 200 is the page width set in mediaPanel(); a new width there has to be followed here.
    static QRgb pixel(const CTouchPanel& page, int x, int y) { return panelPixel(page.GetSnapshotPixels(), 200, x, y); }
};

} // namespace

TEST_F(MediaPageTest, TheLastSourceShowsStretchedWhereThePageHasItsBackground)
{
    CTouchPanelMedia& media =
        page<CTouchPanelMedia>(mediaPanel(14, R"(<Source><Picture path="red.png"/><Picture path="halves.png"/></Source>)"));
    ASSERT_NE(media.GetPicture(), nullptr);
    media.Show(1, true, nullptr, false);
    // Stretched over the whole page: blue on the left half, yellow on the right.
    EXPECT_TRUE(near(pixel(media, 20, 90), 0, 0, 255));
    // Scaled from 20 to 200 pixels, the colour change at x = 10 lands at x = 100; the points lie
    // on both sides of it and clear of the 60 x 40 button in the middle.
    EXPECT_TRUE(near(pixel(media, 90, 10), 0, 0, 255));
    EXPECT_TRUE(near(pixel(media, 110, 10), 255, 255, 0));
    EXPECT_TRUE(near(pixel(media, 180, 90), 255, 255, 0));
    // The button lies over the picture.
    const QRgb button = pixel(media, 100, 50);
    EXPECT_FALSE(near(button, 0, 0, 255, 40) || near(button, 255, 255, 0, 40) || near(button, 255, 0, 0, 40));
}

TEST_F(MediaPageTest, WithoutAPictureThePageIsAGenericPanel)
{
    CTouchPanel& generic = page<CTouchPanel>(mediaPanel(1, ""));
    generic.Show(1, true, nullptr, false);
    const std::vector<std::uint8_t> plain = generic.GetSnapshotPixels();
    const QRgb background = pixel(generic, 20, 90);
    generic.Show(0, true, nullptr, false);
    EXPECT_TRUE(near(background, 50, 60, 70));

    // An absent Source and a last picture whose file does not exist give the same result: red.png
    // before it is not taken as a substitute.
    for (const std::string& source : {std::string(), std::string(R"(<Source><Picture path="red.png"/><Picture path="gone.png"/></Source>)")}) {
        SCOPED_TRACE(source);
        CTouchPanelMedia& media = page<CTouchPanelMedia>(mediaPanel(14, source));
        EXPECT_EQ(media.GetPicture(), nullptr);
        media.Show(1, true, nullptr, false);
        EXPECT_EQ(media.GetSnapshotPixels(), plain);
        media.Show(0, true, nullptr, false);
    }
}
