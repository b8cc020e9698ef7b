/*
 * Draws the dial page from plain coloured test images and reads pixels of its snapshot back, so
 * that a colour tells which dial, wand position or text was shown. The fixture writes the images
 * and loads the mode variables before a page is made; dizePage() then builds and shows a page for
 * given positions. Another test sends mouse messages and looks at the recorded actions and the
 * mode variables. The last one checks that the status page takes over a changed variable and asks
 * to be repainted.
 */
#include "TouchPageRig.h"

#include "console/TouchPanelDize.h"
#include "console/TouchPanelDizeStatus.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/InputMessages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <set>
#include <string>

namespace {

// Side in pixels of the square test images. The page is 320 high, so rows 280 to 319 lie below the
// dial, and showsText() looks for the texts there.
constexpr int kDizeDialSide = 280;

// The dials' plain colours: the unmarked one grey, each marked one its own.
const std::pair<const char*, QColor> kDizeDials[] = {
    {"dize_dial.png", QColor(100, 100, 100)},  {"dize_dial-1.png", QColor(0, 0, 200)},
    {"dize_dial-2.png", QColor(0, 200, 0)},    {"dize_dial-3.png", QColor(200, 0, 200)},
    {"dize_dial-6.png", QColor(0, 200, 200)},  {"dize_dial-9.png", QColor(200, 200, 0)},
};

constexpr const char* kDizeModeList = R"(<list><variables>
  <variable id="dize-intendedPos" type="integer" value="0"/>
  <variable id="dize-motor homed" type="integer" value="0"/>
</variables></list>)";

class BreastScannerPagesTest : public TouchPageRig {
protected:
    // The images have to lie in the preset folder before a page that shows them is made. The list
    // goes into modes because the homing text and the taps work on its two variables.
    BreastScannerPagesTest()
    {
        const std::filesystem::path misc = presets.root.path() / "Icons" / "misc";
        std::filesystem::create_directories(misc);
        for (const auto& [name, colour] : kDizeDials) {
            QImage dial(kDizeDialSide, kDizeDialSide, QImage::Format_ARGB32);
            dial.fill(colour);
            dial.save(QString::fromStdString((misc / name).string()));
        }
        // The wand: one red block at the top of the middle, clear elsewhere.
        QImage wand(kDizeDialSide, kDizeDialSide, QImage::Format_ARGB32);
        wand.fill(Qt::transparent);
        // The block covers x 130 to 149 and y 0 to 29, so (140, 15) lies in its middle. The
        // temporary painter ends with this statement, which leaves the image free to be saved
        // next.
        QPainter(&wand).fillRect(130, 0, 20, 30, QColor(255, 0, 0));
        wand.save(QString::fromStdString((misc / "dize_wand_large.png").string()));

        EXPECT_TRUE(m_list.open(scratch.write("dize.lst.xml", kDizeModeList), true));
        EXPECT_TRUE(modes.LoadVariables(m_list.getRootElement(), SOURCE_IMAGING, nullptr));
    }
    // The positions go in through the panel's own XML and not through modes, so a test can set
    // what the page reads apart from the dize-intendedPos variable that a tap writes.
    CTouchPanelDize& dizePage(int intended, int motor)
    {
        CTouchPanelDize& dize = page<CTouchPanelDize>(
            R"(<Panel name="dize" type="34" alpha="255"><Rect width="300" height="320"/><Assignments><variables>)"
            R"(<variable id="Dize-IntendedPos" type="integer" value=")" +
            std::to_string(intended) + R"("/><variable id="Dize-CurrentMotorPos" type="integer" value=")" +
            std::to_string(motor) + R"("/></variables></Assignments></Panel>)");
        dize.Show(1, true, nullptr, false);
        return dize;
    }
    // 300 repeats the width in dizePage()'s XML, so the two have to change together.
    static QRgb pixel(const CTouchPanel& page, int x, int y) { return panelPixel(page.GetSnapshotPixels(), 300, x, y); }
    // The text as the page's context writes it, white on black, over its
    // whole client area.
    static QImage textPicture(const std::wstring& text, UINT format, bool arial)
    {
        CBitmap bitmap;
        bitmap.CreateBitmap(300, 320, 1, 32, nullptr);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* previous = dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, 300, 320), 0);
        CFont font;
        font.CreatePointFont(100, L"Arial");
        // Without arial the context keeps its default font, which is what the homing texts are
        // compared with. CreatePointFont() counts in tenths of a point, so 100 above means 10
        // point.
        CFont* before = arial ? dc.SelectObject(&font) : nullptr;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(0xFFFFFF);
        dc.DrawText(text, CRect(0, 0, 300, 320), DT_SINGLELINE | DT_BOTTOM | format);
        if (arial)
            dc.SelectObject(before);
        dc.SelectObject(previous);
        // copy() makes a deep copy, so the picture outlives the local bitmap it was drawn on.
        return bitmap.GetSafeHandle()->image.copy();
    }
    // Whether the page's bottom strip shows the text where the picture does.
    static bool showsText(const CTouchPanel& page, const QImage& text, int fromX, int toX)
    {
        // Stays false when the picture has no lit pixel in the range, so a blank picture cannot
        // pass as shown text.
        bool any = false;
        for (int y = kDizeDialSide; y < 320; ++y)
            for (int x = fromX; x < toX; ++x) {
                // Both sides are cut at 128, so smoothed glyph edges may differ in value as long
                // as they fall on the same side. A pixel lit on the page but not in the picture
                // fails as well.
                const bool lit = qRed(text.pixel(x, y)) > 128;
                any = any || lit;
                if (lit != (qRed(pixel(page, x, y)) > 128))
                    return false;
            }
        return any;
    }

    kvzXMLFile m_list;
};

} // namespace

TEST_F(BreastScannerPagesTest, TheIntendedPositionPicksTheMarkedDial)
{
    // Code 4 has no marked dial among the images and falls back to the unmarked one, like code 0.
    const std::pair<int, QColor> cases[] = {{0, kDizeDials[0].second}, {1, kDizeDials[1].second}, {2, kDizeDials[2].second},
                                            {3, kDizeDials[3].second}, {6, kDizeDials[4].second}, {9, kDizeDials[5].second},
                                            {4, kDizeDials[0].second}};
    for (const auto& [code, colour] : cases) {
        SCOPED_TRACE(code);
        CTouchPanelDize& dize = dizePage(code, 0);
        EXPECT_EQ(dize.GetIntendedPos(), code);
        EXPECT_TRUE(near(pixel(dize, 200, 200), colour.red(), colour.green(), colour.blue()));
    }
}

TEST_F(BreastScannerPagesTest, TheWandTurnsAQuarterAnticlockwiseEveryTwoThousandSteps)
{
    // The wand's block at the top of the dial, at the left, at the top again.
    const std::pair<int, QPoint> cases[] = {{0, QPoint(140, 15)}, {2000, QPoint(15, 140)}, {8000, QPoint(140, 15)}};
    for (const auto& [position, block] : cases) {
        SCOPED_TRACE(position);
        CTouchPanelDize& dize = dizePage(0, position);
        EXPECT_TRUE(near(pixel(dize, block.x(), block.y()), 255, 0, 0, 8));
        // (265, 140) is where a clockwise quarter turn would put the block. At the two points
        // without the block, the grey of the unmarked dial must show through the clear part of the
        // wand.
        for (const QPoint other : {QPoint(140, 15), QPoint(15, 140), QPoint(265, 140)})
            if (other != block) {
                EXPECT_TRUE(near(pixel(dize, other.x(), other.y()), 100, 100, 100, 8)) << other.x() << "," << other.y();
            }
    }
}

TEST_F(BreastScannerPagesTest, TheTextsSayTheViewAndWhetherTheMotorIsHomed)
{
    const QImage apView = textPicture(L"AP View", DT_LEFT, true);
    const QImage needs = textPicture(L"Motor Needs Homing", DT_RIGHT, false);
    const QImage homed = textPicture(L"Motor has been Homed", DT_RIGHT, false);

    CTouchPanelDize& unhomed = dizePage(0, 0);
    EXPECT_TRUE(showsText(unhomed, apView, 0, 100));
    EXPECT_TRUE(showsText(unhomed, needs, 100, 300));

    ASSERT_TRUE(modes.SetVariable("dize-motor homed", 1, nullptr, CVariableCollection::UPDATE_NONE));
    // The page is made after the variable is set, so this checks what a new page shows, not
    // whether an open one follows the change.
    CTouchPanelDize& ready = dizePage(0, 0);
    EXPECT_TRUE(showsText(ready, apView, 0, 100));
    EXPECT_TRUE(showsText(ready, homed, 100, 300));
    EXPECT_FALSE(showsText(ready, needs, 100, 300));
}

TEST_F(BreastScannerPagesTest, ATapNearADialPositionSendsTheMotorThere)
{
    struct Case {
        int x, y;
        int code;
        int degrees;
    };
    // x 140 lies in the first two regions: the first wins.
    const Case cases[] = {{150, 20, 2, 360}, {115, 20, 1, 0}, {140, 30, 1, 0},  {260, 140, 3, 270},
                          {150, 250, 6, 180}, {0, 110, 9, 90}, {100, 100, 0, 0}, {-5, 120, 0, 0},
                          {100, -3, 0, 0}};
    CTouchPanelDize& dize = dizePage(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Each tap starts from 0, so after a miss the 0 read back below means that the variable
        // was left alone, not that it kept the code of the tap before.
        ASSERT_TRUE(modes.SetVariable("dize-intendedPos", 0, nullptr, CVariableCollection::UPDATE_NONE));
        handled.clear();
        dize.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        // Pressing alone must not move the motor; the action belongs to the release.
        EXPECT_TRUE(handled.empty());
        dize.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        if (c.code == 0) {
            EXPECT_TRUE(handled.empty());
        } else {
            ASSERT_EQ(handled.size(), 1u);
            EXPECT_EQ(handled[0], (HandledAction{8, 17, c.degrees, 0}));
        }
        EXPECT_EQ(modes.GetIntVariable("dize-intendedPos", -1), c.code);
        // The marked dial follows the variable the page reads, not the tap.
        EXPECT_EQ(dize.GetIntendedPos(), 0);
    }
}

TEST_F(BreastScannerPagesTest, TheStatusPageFollowsItsFourVariables)
{
    CTouchPanelDizeStatus& status = page<CTouchPanelDizeStatus>(
        R"(<Panel name="status" type="35"><Rect width="100" height="50"/><Assignments><variables>
        <variable id="Dize-CurrentMotorPos" type="integer" value="1200"/>
        <variable id="Dize-IntendedPos" type="integer" value="3"/>
        <variable id="Dize-Acq Start" type="integer" value="-40"/>
        <variable id="Dize-Acq End" type="integer" value="40"/>
        </variables></Assignments></Panel>)");
    EXPECT_EQ(status.GetMotorPos(), 1200);
    EXPECT_EQ(status.GetIntendedPos(), 3);
    EXPECT_EQ(status.GetAcqStart(), -40);
    EXPECT_EQ(status.GetAcqEnd(), 40);

    status.Show(1, true, nullptr, false);
    status.UpdateWindow();
    // Nothing may be left to paint at this point, or the update rectangle found at the end could
    // stem from showing the page instead of from the new value.
    ASSERT_FALSE(status.GetUpdateRect(nullptr));
    ASSERT_TRUE(status.UpdateVariable("Dize-Acq End", 55, nullptr));
    std::set<const CTouchPanel*> updated;
    for (const CVariableBase* variable : status.GetListenVariables())
        status.UpdateIfAssigned(variable, updated);
    EXPECT_EQ(status.GetAcqEnd(), 55);
    EXPECT_TRUE(status.GetUpdateRect(nullptr));
}
