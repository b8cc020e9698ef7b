#include "ZoneFixture.h"

#include "Zones/CZoneText.h"
#include "commonui/utilsOrvena.h"
#include "platformgui/DrawingProbe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

std::string textZoneVariables(const std::string& extra)
{
    return standardVariables() + R"(<variable id="Text" type="string" value="HHH"/>
)" + extra;
}

// The box around the light pixels (text on black), right and bottom exclusive.
CRect lightBox(const DrawingProbe& probe, int width, int height)
{
    CRect box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetRValue(probe.at(x, y)) > 100)
                box = box.IsRectEmpty() ? CRect(x, y, x + 1, y + 1)
                                        : CRect(std::min<int>(box.left, x), std::min<int>(box.top, y),
                                                std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1));
    return box;
}

class TextZoneTest : public ZoneTest {
protected:
    void TearDown() override
    {
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
        ZoneTest::TearDown();
    }

    CZoneText* textZone(const std::string& extra = "", const CRect& rect = CRect(0, 0, 120, 30))
    {
        load(zoneEntry(R"(id="t" name="Gain" type="Text" container="0")", textZoneVariables(extra)));
        setRect(0, rect);
        auto* zone = make<CZoneText>(0);
        zone->Update(true);
        return zone;
    }
    std::unique_ptr<DrawingProbe> drawn(CZoneText* zone)
    {
        CRect client;
        zone->GetClientRect(&client);
        auto probe = std::make_unique<DrawingProbe>(client.Width(), client.Height(), RGB(1, 2, 3));
        zone->Draw(&probe->dc);
        return probe;
    }
};

} // namespace

TEST_F(TextZoneTest, DefaultTextIsWhiteOnDarkScreensAndBlackOnLightOnes)
{
    struct Case {
        COLORREF background;
        COLORREF text;
    };
    for (const Case c : {Case{RGB(128, 128, 128), RGB(255, 255, 255)}, Case{RGB(129, 128, 128), RGB(0, 0, 0)}}) {
        modes.SetBkgColor(c.background);
        entries.clear();
        zones.clear();
        auto probe = drawn(textZone());
        const COLORREF other = c.text == RGB(255, 255, 255) ? RGB(0, 0, 0) : RGB(255, 255, 255);
        EXPECT_GT(probe->count(c.text), 5) << c.background;
        EXPECT_EQ(probe->count(other), 0) << c.background;
        // The rest is the screen background, from the top row on.
        EXPECT_EQ(probe->at(0, 0), c.background);
        EXPECT_EQ(probe->count(RGB(1, 2, 3)), 0);
    }
}

TEST_F(TextZoneTest, FontStyleOutOfRangeFallsBackToTenPointsAndArialBold)
{
    const int cases[][3] = {{0x1400, 0, 10}, {(12 << 16) | (14 << 8), 1, 14}, {(3 << 16) | (3 << 8), 3, 10}};
    const wchar_t* faces[] = {L"Arial", L"Arial Bold", L"Arial Black", L"Arial Narrow"};
    for (const auto& c : cases) {
        entries.clear();
        zones.clear();
        CZoneText* zone = textZone(R"(<variable id="Font style" type="integer" value=")" + std::to_string(c[0]) +
                                   R"("/>)");
        LOGFONTW font;
        ASSERT_TRUE(zone->GetTextFont().GetLogFont(&font));
        EXPECT_STREQ(font.lfFaceName, faces[c[1]]) << c[0];
        EXPECT_EQ(font.lfHeight, -((c[2] * 10 * 96 + 360) / 720)) << c[0];
    }
    entries.clear();
    zones.clear();
    LOGFONTW unassigned;
    ASSERT_TRUE(textZone()->GetTextFont().GetLogFont(&unassigned));
    EXPECT_STREQ(unassigned.lfFaceName, L"Arial");
    EXPECT_EQ(unassigned.lfHeight, -13);
}

TEST_F(TextZoneTest, ShowTitlePutsTheDisplayNameRightBeforeANonEmptyText)
{
    CZoneText* zone = textZone(R"(<variable id="Show Title" type="integer" value="1"/>)");
    zone->SetDisplayName(L"Gain ");
    EXPECT_EQ(zone->GetShownText(), CString(L"Gain HHH"));
    setString(0, "Text", L"5\ndB");
    zone->Update(false);
    EXPECT_EQ(zone->GetShownText(), CString(L"Gain 5dB"));
    setString(0, "Text", L"");
    zone->Update(false);
    EXPECT_EQ(zone->GetShownText(), CString(L""));
    modes.SetBkgColor(RGB(0, 0, 0));
    zone->Update(false);
    EXPECT_EQ(drawn(zone)->count(RGB(255, 255, 255)), 0);
    setInt(0, "Show Title", 0);
    setString(0, "Text", L"HHH");
    zone->Update(false);
    EXPECT_EQ(zone->GetShownText(), CString(L"HHH"));
}

TEST_F(TextZoneTest, AnActivatedModifiableZoneInResearchModeDrawsInItsOwnColour)
{
    CZoneText* zone = textZone();
    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    EXPECT_EQ(drawn(zone)->count(CZoneText::kResearchTextColor), 0); // not selected yet
    QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), zone->widget()->mapToGlobal(QPoint(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(zone->widget(), &move);
    ASSERT_TRUE(zone->ZoneActivated());
    EXPECT_GT(drawn(zone)->count(CZoneText::kResearchTextColor), 5);
    utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
    EXPECT_EQ(drawn(zone)->count(CZoneText::kResearchTextColor), 0);
}

TEST_F(TextZoneTest, GradientBorderAndPlacementByPixels)
{
    CZoneText* zone = textZone(R"(<variable id="Bkg Color" type="color"/>
<variable id="Bkg Color 2" type="color"/>
<variable id="Border Color" type="color"/>
<variable id="Border Color 2" type="color"/>
<variable id="Border style" type="integer" value="10"/>
<variable id="Text Color" type="color"/>
<variable id="Draw Text" type="boolean" value="false"/>
<variable id="Center Text" type="boolean" value="false"/>
)",
                               CRect(0, 0, 100, 40));
    setColor(0, "Bkg Color", RGB(0, 0, 0));
    setColor(0, "Bkg Color 2", RGB(0, 0, 200));
    setColor(0, "Border Color", RGB(255, 0, 0));
    setColor(0, "Border Color 2", RGB(0, 255, 0));
    zone->Update(false);
    auto probe = drawn(zone);
    // Top side in the second border colour over a black line, bottom side in the first.
    EXPECT_EQ(probe->at(50, 0), RGB(0, 255, 0));
    EXPECT_EQ(probe->at(50, 1), RGB(0, 0, 0));
    EXPECT_EQ(probe->at(50, 39), RGB(255, 0, 0));
    EXPECT_EQ(probe->at(50, 38), RGB(0, 0, 0));
    // The gradient runs from black at the top to blue at the bottom.
    EXPECT_LT(GetBValue(probe->at(50, 5)), GetBValue(probe->at(50, 20)));
    EXPECT_LT(GetBValue(probe->at(50, 20)), GetBValue(probe->at(50, 35)));
    EXPECT_EQ(GetRValue(probe->at(50, 20)), 0);
    EXPECT_EQ(probe->count(RGB(255, 255, 255)), 0); // no text drawn

    // Left-aligned text starts as far in as it is down, centred text in the middle.
    setBool(0, "Draw Text", true);
    setInt(0, "Border style", 0);
    setColor(0, "Bkg Color 2", RGB(0, 0, 0));
    setColor(0, "Text Color", RGB(255, 255, 255));
    zone->Update(false);
    const CRect left = lightBox(*drawn(zone), 100, 40);
    setBool(0, "Center Text", true);
    zone->Update(false);
    const CRect centred = lightBox(*drawn(zone), 100, 40);
    ASSERT_FALSE(left.IsRectEmpty());
    EXPECT_LT(left.left, 20);
    EXPECT_GT(centred.left, left.left + 10);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 50.0, 3.0);
}
