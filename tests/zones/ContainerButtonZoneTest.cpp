/*
 * Tests a container zone and a button zone by loading an entry, setting its variables, building
 * the zone and then calling it directly or sending it mouse events. Results are read from window
 * rectangles, from pixels drawn into a probe, from a count of run commands and from the zone's
 * variables. The fixture's zones list owns the zones, so a pointer from container() or button() is
 * good only until that list is cleared. The entry has to be loaded before its rectangle and
 * colours can be set.
 */
#include "ZoneDialogDriver.h"
#include "ZoneFixture.h"

#include "Zones/CAttrDlgButton.h"
#include "Zones/CZoneButton.h"
#include "Zones/CZoneContainer.h"
#include "platform/gui/DialogResults.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/kvzPath.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using zones_test::standardVariables;
using zones_test::whileZoneDialogRuns;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// A plain window inside a container, as a zone window would be.
std::unique_ptr<CWnd> childAt(CWnd* parent, const CRect& rect, bool shown = true)
{
    auto child = std::make_unique<CWnd>();
    // EXPECT is used because a failing ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(child->CreateEx(0, nullptr, L"", WS_CHILD | (shown ? WS_VISIBLE : 0), rect, parent, 0));
    return child;
}

class ContainerZoneTest : public ZoneTest {
protected:
    CZoneContainer* container(const CRect& rect)
    {
        load(zoneEntry(R"(id="box" name="Box" type="Zone Container" container="0")",
                       standardVariables() + R"(<variable id="Container ID" type="integer" value="7"/>
<variable id="Bkg Color" type="color"/>
)"));
        setRect(0, rect);
        // Differs from the RGB(1, 2, 3) given to the probe in the frame test, so frame pixels can
        // be told from the rest.
        setColor(0, "Bkg Color", RGB(10, 200, 30));
        auto* zone = make<CZoneContainer>(0);
        zone->Update(true);
        return zone;
    }
};

// A button that notes the commands its release runs.
class CountingButton : public CZoneButton {
public:
    using CZoneButton::CZoneButton;
    void DoAction(int code, long value) override
    {
        // Counted before the base class acts, so the call is noted whatever the base does with the
        // code.
        ++actions;
        CZoneButton::DoAction(code, value);
    }
    int actions = 0;
};

class ButtonZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        std::filesystem::create_directories(folder.path() / "icons" / "logos");
        // The icon path outlives the fixture, so TearDown() clears it; otherwise later tests would
        // still be pointed at this test's folder.
        kvzPath::setPath(kvzPath::Icons, folder.path().wstring() + L"/icons/");
        std::string colours;
        for (const char* id : {"Bkg Color", "Bkg Color 2", "Bkg Color 3", "Bkg Color 4", "Border Color", "Border Color 2"})
            colours += std::string("<variable id=\"") + id + "\" type=\"color\"/>\n";
        load(zoneEntry(R"(id="b" name="Logo" type="Button" container="0")", standardVariables() + colours));
        setRect(0, CRect(0, 0, 100, 30));
        // All four backgrounds are black, so a black pixel in the drawing tests means background
        // whichever of them the zone used.
        for (const char* id : {"Bkg Color", "Bkg Color 2", "Bkg Color 3", "Bkg Color 4"})
            setColor(0, id, RGB(0, 0, 0));
        setColor(0, "Border Color", RGB(0, 0, 255));
        setColor(0, "Border Color 2", RGB(0, 0, 255));
    }
    void TearDown() override
    {
        kvzPath::clear();
        ZoneTest::TearDown();
    }
    void writeLogo(int width, int height)
    {
        QImage logo(width, height, QImage::Format_ARGB32);
        logo.fill(qRgb(255, 0, 0));
        // A failing ASSERT leaves only this helper and not the calling test; the logo test has its
        // own HasLogo() assert to stop it.
        ASSERT_TRUE(logo.save(QString::fromStdString((folder.path() / "icons" / "logos" / "main.png").string())));
    }
    CountingButton* button()
    {
        // The list takes ownership. The cast below works because the element just added was
        // created as a CountingButton.
        zones.emplace_back(new CountingButton(entry(0).info));
        auto* zone = static_cast<CountingButton*>(zones.back().get());
        EXPECT_TRUE(zone->Create(&entry(0).variables));
        zone->Update(true);
        return zone;
    }
    static std::unique_ptr<DrawingProbe> drawn(CZone* zone)
    {
        // RGB(1, 2, 3) matches none of the colours the button tests expect from Draw().
        auto probe = std::make_unique<DrawingProbe>(100, 30, RGB(1, 2, 3));
        zone->Draw(&probe->dc);
        return probe;
    }
    static void pointerMove(CZone* zone, const QPoint& at)
    {
        // sendEvent() runs the widget's handlers before it returns, so the hover state can be
        // checked right after the call.
        QMouseEvent move(QEvent::MouseMove, at, zone->widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &move);
    }
};

} // namespace

// B and C both start at row 10, so the stacking order breaks the tie: B is reported before C and
// is placed first.
TEST_F(ContainerZoneTest, StackingOrdersShownChildrenByTheirTopAndFitsTheHeight)
{
    CZoneContainer* box = container(CRect(0, 0, 200, 300));
    // Topmost first: A, B, C are reported in that order.
    auto c = childAt(box, CRect(0, 10, 50, 35));
    // With top 0 and height 100 this child would come first and push the others down if hidden
    // windows were counted.
    auto hidden = childAt(box, CRect(5, 0, 50, 100), false);
    auto b = childAt(box, CRect(0, 10, 50, 40));
    auto a = childAt(box, CRect(0, 40, 50, 60));
    // Command 1 must leave the children alone; command 0 below does the stacking.
    box->DoAction(1, 0);
    EXPECT_EQ(a->GetWindowPlacementRect(), CRect(0, 40, 50, 60));
    box->DoAction(0, 0);
    // Heights are kept and added up: B is 30 high and takes 0 to 30, C is 25 and takes 30 to 55, A
    // is 20 and takes 55 to 75. That last 75 becomes the container's height, while its width stays
    // 200.
    EXPECT_EQ(b->GetWindowPlacementRect(), CRect(0, 0, 50, 30));
    EXPECT_EQ(c->GetWindowPlacementRect(), CRect(0, 30, 50, 55));
    EXPECT_EQ(a->GetWindowPlacementRect(), CRect(0, 55, 50, 75));
    EXPECT_EQ(hidden->GetWindowPlacementRect(), CRect(5, 0, 50, 100));
    const CRect own = box->GetWindowPlacementRect();
    EXPECT_EQ(own, CRect(0, 0, 200, 75));
}

TEST_F(ContainerZoneTest, DestroyingAContainerHandsItsZonesToItsParent)
{
    CZoneContainer* box = container(CRect(10, 10, 200, 300));
    auto child = childAt(box, CRect(0, 0, 50, 20));
    // Destroys the container while the test still owns the child object. The child's window must
    // survive too, now under the host and still visible.
    zones.clear();
    ASSERT_NE(child->GetSafeHwnd(), nullptr);
    EXPECT_EQ(child->GetParent(), &host);
    EXPECT_TRUE(child->IsWindowVisible());
}

TEST_F(ContainerZoneTest, TheFrameIsOnePixelInTheBackgroundColour)
{
    CZoneContainer* box = container(CRect(0, 0, 50, 40));
    EXPECT_FALSE(box->HitTest(CPoint(5, 5)));
    DrawingProbe probe(50, 40, RGB(1, 2, 3));
    box->Draw(&probe.dc);
    for (const CPoint p : {CPoint(0, 0), CPoint(49, 0), CPoint(0, 39), CPoint(49, 39), CPoint(25, 0)})
        EXPECT_EQ(probe.at(p.x, p.y), RGB(10, 200, 30)) << p.x << "," << p.y;
    // Two rows of 50 plus two columns of 38, since the corners are already counted in the rows:
    // 176 pixels. Any drawing in the interior would raise the count.
    EXPECT_EQ(probe.drawnCount(), 2 * 50 + 2 * 38);
}

TEST_F(ButtonZoneTest, TheLogoSitsRightAlignedAndCentredBesideARightBorder)
{
    writeLogo(20, 10);
    CountingButton* zone = button();
    ASSERT_TRUE(zone->HasLogo());
    CRect defaults;
    zone->GetDefaultRect(&defaults);
    // The size is that of the image: 64 + 20 = 84 and 64 + 10 = 74.
    EXPECT_EQ(defaults, CRect(64, 64, 84, 74));
    auto probe = drawn(zone);
    // Centring gives (30 - 10) / 2 = 10, so the logo covers rows 10 to 19, and rows 9 and 20 are
    // the first ones outside it.
    EXPECT_EQ(probe->at(85, 15), RGB(255, 0, 0));
    EXPECT_EQ(probe->at(85, 9), RGB(0, 0, 0));
    EXPECT_EQ(probe->at(85, 20), RGB(0, 0, 0));
    EXPECT_EQ(probe->at(79, 15), RGB(0, 0, 0));
    EXPECT_EQ(probe->at(99, 2), RGB(0, 0, 255));
    EXPECT_EQ(probe->at(0, 0), RGB(0, 0, 0)); // no frame
}

TEST_F(ButtonZoneTest, WithoutTheLogoTheFrameShowsTheButtonState)
{
    CountingButton* zone = button();
    ASSERT_FALSE(zone->HasLogo());
    struct Frame {
        COLORREF outerLight, outerDark, innerAt11, innerAt22;
    };
    auto check = [&](const Frame& f) {
        auto probe = drawn(zone);
        EXPECT_EQ(probe->at(0, 0), f.outerLight);
        EXPECT_EQ(probe->at(99, 29), f.outerDark);
        EXPECT_EQ(probe->at(1, 1), f.innerAt11);
        EXPECT_EQ(probe->at(2, 2), f.innerAt22);
    };
    // These greys have equal bytes, so the blue-green-red order of a COLORREF makes no difference.
    // Hovering lifts both shades by 0x1E: 0xDC to 0xFA and 0x96 to 0xB4.
    check({0xDCDCDC, 0x969696, 0xDCDCDC, RGB(0, 0, 0)});
    pointerMove(zone, QPoint(5, 5)); // hover
    check({0xFAFAFA, 0xB4B4B4, 0xFAFAFA, RGB(0, 0, 0)});
    zone->MouseChangeVariableValue(CPoint(5, 5)); // pressed: the inner frame moves down right
    ASSERT_TRUE(zone->IsTracking());
    // The shift is one pixel: (1, 1) now shows the background and (2, 2) the frame, the reverse of
    // the two states above.
    check({0xB4B4B4, 0xB4B4B4, RGB(0, 0, 0), 0xB4B4B4});
    // Column 500 is outside the 100 wide zone, which ends the tracking.
    zone->MouseChangeVariableValue(CPoint(500, 5));
    EXPECT_FALSE(zone->IsTracking());
}

TEST_F(ButtonZoneTest, OnlyAReleaseOnTheButtonRunsItsCommand)
{
    CountingButton* zone = button();
    // No press comes before either release, so the release position alone decides here whether the
    // command runs.
    zone->MouseChangeVariableValueRelease(CPoint(500, 500));
    EXPECT_EQ(zone->actions, 0);
    zone->MouseChangeVariableValueRelease(CPoint(5, 5));
    EXPECT_EQ(zone->actions, 1);
}

TEST_F(ButtonZoneTest, ThePropertiesDialogWritesTheBackgroundOnOkOnly)
{
    setColor(0, "Bkg Color", RGB(1, 1, 1));
    CountingButton* zone = button();
    // Cancel has to come first: it leaves RGB(1, 1, 1) in place, which the dialog check expects
    // again in the second pass. Inside the loop the name button hides the fixture's method, so the
    // zone is made before it.
    for (const int button : {IDCANCEL, IDOK}) {
        // Set up before ShowPropertiesDlg(), because that call returns the dialog's result and so
        // ends only after the dialog has closed.
        whileZoneDialogRuns<CAttrDlgButton>(
            [](CAttrDlgButton& dialog) {
                EXPECT_EQ(dialog.m_backPicker.GetBkColour(), RGB(1, 1, 1));
                EXPECT_EQ(dialog.m_textPicker.GetBkColour(), RGB(0, 0, 0));
                dialog.m_backPicker.SetBkColour(RGB(9, 8, 7));
            },
            button);
        EXPECT_EQ(zone->ShowPropertiesDlg(), button);
        EXPECT_EQ(zone->GetColorVariable("Bkg Color", 0), button == IDOK ? RGB(9, 8, 7) : RGB(1, 1, 1));
    }
}
