#include "ZoneCollectionFixture.h"

#include "ZoneActionLog.h"

#include "Zones/CZoneMessage.h"
#include "Zones/CZoneString.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/InputMessages.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zones_test::placedVariables;
using zones_test::ZoneCollectionTest;
using zones_test::zoneEntry;

namespace {

// The color method texts in the order the mode variable allows them.
constexpr const wchar_t* kColorMethods[] = {L"Method Color", L"Method Power", L"Method Velocity", L"Method Other",
                                            L"Method Last"};

// A window of ours that keeps the wheel turns it is given.
class WheelWindow : public CWnd {
public:
    std::vector<int> turns;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEWHEEL)
            turns.push_back(GET_WHEEL_DELTA_WPARAM(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ZoneCommandTest : public ZoneCollectionTest {
protected:
    void SetUp() override
    {
        ZoneCollectionTest::SetUp();
        std::string ranges;
        for (const wchar_t* text : kColorMethods)
            ranges += "<range start=\"" + std::string(text, text + std::wcslen(text)) + "\"/>";
        const std::wstring list = folder.write("imaging.lst.xml", R"(<list><variables>
<variable id="mode id" type="string"/>
<variable id="color method" type="string"/>
<variable id="contrast-flash freeze image" type="integer"/>
<variable id="active display" type="integer"/>
</variables></list>)");
        ASSERT_TRUE(listFile.open(list, true));
        ASSERT_TRUE(modes.LoadVariables(listFile.getRootElement(), SOURCE_IMAGING, nullptr));
        const std::wstring values = folder.write("imaging.xml", R"(<preset><variables>
<variable id="color method" value="Method Color">)" + ranges + R"(</variable>
<variable id="contrast-flash freeze image" value="0"/>
</variables></preset>)");
        ASSERT_TRUE(valueFile.open(values, true));
        ASSERT_TRUE(modes.LoadPresetValues(valueFile.getRootElement(), PresetType(0)));
        log = std::make_unique<zones_test::ZoneActionLog>();
    }
    void TearDown() override
    {
        log.reset();
        utilsOrvena::ThumbnailImagePath = CString();
        ZoneCollectionTest::TearDown();
    }

    void layoutColorMode(const std::string& more = "")
    {
        layout(zoneEntry(R"(id="cm" name="Optimization Color Mode" type="String" container="0")",
                         placedVariables(CRect(0, 0, 80, 20)) +
                             R"(<variable id="String value" type="string.alias" source="imaging" value="color method"/>
<variable id="Wrap inc and dec" type="integer" value="0"/>
)") + more);
    }
    std::wstring colorMethod() const { return modes.FindStringVariable("color method")->GetValue(); }
    void setColorMethod(const wchar_t* text)
    {
        VariableChangeSet changed;
        modes.FindStringVariable("color method")->SetValue(text, changed);
    }
    void setMode(int mode) { ASSERT_TRUE(modes.SetModeID(imagingMode(mode))) << mode; }

    // The action records of the session log: (id, count, param) in order.
    std::vector<std::wstring> loggedActions() { return log->actions(); }

    kvzXMLFile listFile;
    kvzXMLFile valueFile;
    std::unique_ptr<zones_test::ZoneActionLog> log;
};

} // namespace

TEST_F(ZoneCommandTest, AnActionWithoutARowDoesNothingAndLogsNothing)
{
    layoutColorMode();
    EXPECT_FALSE(collection->DoCommand(EZoneAction(146), 0, 1));
    EXPECT_FALSE(collection->DoCommand(EZoneAction(400), 0, 1));
    EXPECT_TRUE(loggedActions().empty());
    EXPECT_EQ(colorMethod(), L"Method Color");
}

TEST_F(ZoneCommandTest, ACommandRunsCountTimesOnItsZoneAndIsLogged)
{
    layoutColorMode();
    EXPECT_TRUE(collection->DoCommand(EZoneAction(92), 5, 3)); // "Color Mode Inc"
    EXPECT_EQ(colorMethod(), L"Method Other");
    EXPECT_TRUE(collection->DoCommand(EZoneAction(93), 0, 0)); // "Color Mode Dec", once
    EXPECT_EQ(colorMethod(), L"Method Velocity");
    // Through the handler registry, as the console hands actions on.
    IActionHandler::HandleAction(ActionType(1), 93, 0, -2);
    EXPECT_EQ(colorMethod(), L"Method Power");
    EXPECT_FALSE(collection->DoCommand(EZoneAction(125), 0, 1)); // "Gain B Inc": no "Gain" zone
    EXPECT_FALSE(collection->DoCommand(EZoneAction(0), 0, 1));   // no focus zone
    EXPECT_EQ(loggedActions(), (std::vector<std::wstring>{L"Color Mode Inc|3|5", L"Color Mode Dec|1|0",
                                                          L"Color Mode Dec|1|0", L"Gain B Inc|1|0",
                                                          L"Focal Fn Toggle|1|0"}));
}

TEST_F(ZoneCommandTest, AShownThumbnailImageIsHiddenFirst)
{
    layoutColorMode();
    utilsOrvena::ThumbnailImagePath = CString(L"/tmp/shown.png");
    EXPECT_TRUE(collection->DoCommand(EZoneAction(92), 0, 1));
    EXPECT_FALSE(collection->DoCommand(EZoneAction(228), 0, 1)); // no thumbnail zone here
    EXPECT_EQ(loggedActions(), (std::vector<std::wstring>{L"Hide Shown Thumbnail Image|1|0", L"Color Mode Inc|1|0",
                                                          L"Hide Shown Thumbnail Image|1|0"}));
}

TEST_F(ZoneCommandTest, AMessageZoneTurnsItsWheelIntoZoneCommands)
{
    layout(zoneEntry(R"(id="m" name="Zoom" type="Message" container="0")",
                     placedVariables(CRect(100, 0, 180, 20)) + R"(<variable id="Wheel Up Action ID" type="integer" value="22"/>
<variable id="Wheel Down Action ID" type="integer" value="-1"/>
)"));
    CZone* zone = collection->FindID("m");
    ASSERT_NE(zone, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), zone->widget()->mapToGlobal(QPoint(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(zone->widget(), &move);
    for (int delta : {120, -120}) {
        QWheelEvent turn(QPointF(5, 5), QPointF(zone->widget()->mapToGlobal(QPoint(5, 5))), QPoint(),
                         QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(zone->widget(), &turn);
    }
    EXPECT_EQ(loggedActions(), (std::vector<std::wstring>{L"Zoom Reset|1|0"}));
}

TEST_F(ZoneCommandTest, PowerAndVelocityTogglesSwitchTheColorMethodInColorModesOnly)
{
    layoutColorMode();
    struct Case {
        int action;
        const wchar_t* before;
        const wchar_t* after;
    };
    const Case cases[] = {{289, L"Method Power", L"Method Color"}, {289, L"Method Color", L"Method Power"},
                          {289, L"Method Other", L"Method Power"}, {335, L"Method Color", L"Method Power"},
                          {335, L"Method Power", L"Method Color"}, {335, L"Method Other", L"Method Color"}};
    for (int mode : {2, 4, 9, 12, 14, 15})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(c.action));
            setMode(mode);
            setColorMethod(c.before);
            EXPECT_TRUE(collection->DoCommand(EZoneAction(c.action), 0, 1));
            EXPECT_EQ(colorMethod(), c.after);
        }
    setMode(0);
    for (int action : {289, 335}) {
        setColorMethod(L"Method Color");
        EXPECT_FALSE(collection->DoCommand(EZoneAction(action), 0, 1));
        EXPECT_EQ(colorMethod(), L"Method Color");
    }
}

TEST_F(ZoneCommandTest, ContrastFlashFreezeTogglesInContrastModeOnly)
{
    layoutColorMode();
    auto frozen = [this] { return modes.GetIntVariable("contrast-flash freeze image", -1); };
    setMode(2);
    EXPECT_FALSE(collection->DoCommand(EZoneAction(393), 0, 1));
    EXPECT_EQ(frozen(), 0);
    setMode(24);
    EXPECT_TRUE(collection->DoCommand(EZoneAction(393), 0, 1));
    EXPECT_EQ(frozen(), 1);
    EXPECT_TRUE(collection->DoCommand(EZoneAction(393), 0, 1));
    EXPECT_EQ(frozen(), 0);
}

TEST_F(ZoneCommandTest, ResearchParametersTurnTheWheelOfOurWindowUnderTheCursor)
{
    layoutColorMode();
    WheelWindow target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, L"wheel", WS_CHILD | WS_VISIBLE, CRect(300, 300, 340, 340), &host, 0));
    POINT inside{310, 310};
    target.GetParent()->ClientToScreen(&inside);
    platform::gui::setCursorPos(inside.x, inside.y);
    EXPECT_FALSE(collection->DoCommand(EZoneAction(293), 0, 1));
    EXPECT_FALSE(collection->DoCommand(EZoneAction(294), 0, 1));
    ASSERT_TRUE(runQtUntil([&] { return target.turns.size() == 2; }));
    EXPECT_EQ(target.turns, (std::vector<int>{120, -120}));
    // Away from our windows nothing is sent anywhere.
    platform::gui::setCursorPos(-5000, -5000);
    EXPECT_FALSE(collection->DoCommand(EZoneAction(293), 0, 1));
    target.DestroyWindow();
}

TEST_F(ZoneCommandTest, TheActiveNumberZoneTakesThePartOfTriplexAndPulsedModes)
{
    layout(zoneEntry(R"(id="a" name="Active" type="Number" container="0")",
                     placedVariables(CRect(0, 40, 80, 60)) + R"z(<variable id="Value (req)" type="integer" value="1"/>
)z"));
    const auto part = [this] { return described("a").variables.ReadInt("Value (req)")->GetValue(); };
    struct Case {
        int action;
        int mode;
        bool done;
        int part;
    };
    const Case cases[] = {{291, 4, true, 0},  {292, 4, true, 1},  {291, 14, true, 0}, {292, 3, true, 1},
                          {291, 3, false, 1}, {292, 11, true, 1}, {291, 4, true, 0},  {292, 2, false, 0},
                          {292, 14, true, 1}, {291, 19, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " in " + std::to_string(c.mode));
        setMode(c.mode);
        EXPECT_EQ(collection->DoCommand(EZoneAction(c.action), 0, 1), c.done);
        EXPECT_EQ(part(), c.part);
    }
    for (int mode : {3, 4, 11, 14, 19}) {
        setMode(mode);
        EXPECT_EQ(collection->getActiveDisplay(), 1) << mode;
    }
    for (int mode : {0, 2, 15}) {
        setMode(mode);
        EXPECT_EQ(collection->getActiveDisplay(), -1) << mode;
    }
}
