/*
 * Checks how the annotations zone places its capture info and steps the stage label. DoAction(22)
 * and DoAction(23) move the offsets along the current axis, DoAction(24) switches that axis, and
 * DoAction(20) and DoAction(21) step the label forward and back. Offsets count from the right and
 * bottom edges and are written to the profile. Moves take effect only while a capture or stage
 * labelling is on, and both are static state that the fixture has to put back.
 */
#include "AnnotationZoneFixture.h"

#include "commonui/CStageName.h"
#include "commonui/CaptureProtocols.h"
#include "foundation/KvzTString.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <ctime>

using zones_test::AnnotationZoneTest;
using zones_test::FeedbackConsumer;

namespace {

class CaptureInfoPlacementTest : public AnnotationZoneTest {
protected:
    void SetUp() override
    {
        AnnotationZoneTest::SetUp();
        // Supplies the middle word of the signals expected below, as in "Capture Info
        // Placement|Position|Lt/Rt".
        KvzTString::loadStringTable(folder.write("strings.txt", "zone.annotation.capturepos=Position\n"));
    }
    // The capture and stage label state is static and outlives a test, so a value left here would
    // change what the next zone draws and allows.
    void TearDown() override
    {
        CaptureProtocols::SetOn(false);
        CaptureProtocols::SetClock(nullptr);
        CStageName::m_enabled = false;
        CStageName::m_autoinc = false;
        CStageName::m_names.RemoveAll();
        CStageName::m_index = 0;
        CStageName::m_currentLabel = CString();
        AnnotationZoneTest::TearDown();
    }
    static void labels()
    {
        CStageName::m_enabled = true;
        CStageName::m_autoinc = true;
        CStageName::m_names.RemoveAll();
        for (const wchar_t* name : {L"Rest", L"Peak", L"Recovery"})
            CStageName::m_names.Add(CString(name));
        // Index and current label are set by hand and must name the same entry: 0 is "Rest".
        CStageName::m_index = 0;
        CStageName::m_currentLabel = CString(L"Rest");
    }
};

} // namespace

TEST_F(CaptureInfoPlacementTest, StepsAreTwoCellsAcrossOrOneCellUpAndStayInsideTheZone)
{
    const CSize w = cell();
    CZoneAnnotations* zone = annotations(CRect(0, 0, 600, 300));
    zone->DoAction(23, 0);
    EXPECT_EQ(zone->GetCaptureFromRight(), 0) << "ignored while nothing is captured";

    CaptureProtocols::SetOn(true);
    zone->DoAction(23, 0);
    EXPECT_EQ(zone->GetCaptureFromRight(), 2 * w.cx);
    EXPECT_EQ(setting(L"CaptureFromRight"), 2 * w.cx);
    zone->DoAction(22, 0);
    // The first step back returns to 0 and the second has to stay there, as the offset does not go
    // below 0 in a zone this wide.
    zone->DoAction(22, 0);
    EXPECT_EQ(zone->GetCaptureFromRight(), 0);
    for (int i = 0; i < 100; ++i)
        zone->DoAction(23, 0);
    // Six cells stay free at the left, however many steps are sent.
    EXPECT_EQ(zone->GetCaptureFromRight(), 600 - 6 * w.cx);

    zone->DoAction(24, 0);
    // After the push the same action 22 works on the other axis, where it raises the offset by one
    // cell height.
    zone->DoAction(22, 0);
    EXPECT_EQ(zone->GetCaptureFromBottom(), w.cy);
    for (int i = 0; i < 100; ++i)
        zone->DoAction(22, 0);
    EXPECT_EQ(setting(L"CaptureFromBottom"), 300 - 3 * w.cy);
}

TEST_F(CaptureInfoPlacementTest, ATooNarrowZoneEndsAtTheNegativeBound)
{
    const CSize w = cell();
    CaptureProtocols::SetOn(true);
    CZoneAnnotations* zone = annotations(CRect(0, 0, 5 * w.cx, 300));
    zone->DoAction(23, 0);
    // The bound is 5 - 6 = -1 cell here, and it wins over the lower limit of 0.
    EXPECT_EQ(zone->GetCaptureFromRight(), 5 * w.cx - 6 * w.cx);
}

TEST_F(CaptureInfoPlacementTest, PushSwitchesTheAxisAndSignalsItsName)
{
    FeedbackConsumer feedback;
    // Listening has to start before the zone exists, because the first signal is sent while it is
    // being sized.
    feedback.listen(ActionStateInfo(L"Annotation", ActionStateText, L"Capture Info Placement"));
    CZoneAnnotations* zone = annotations();
    ASSERT_FALSE(feedback.arrivals.empty()) << "published at the resize";
    EXPECT_EQ(feedback.arrivals.back(), L"Capture Info Placement|Position|Lt/Rt");
    const std::size_t before = feedback.arrivals.size();
    zone->DoAction(24, 0);
    EXPECT_EQ(feedback.arrivals.back(), L"Capture Info Placement|Position|Dn/Up");
    zone->DoAction(24, 0);
    EXPECT_EQ(feedback.arrivals.back(), L"Capture Info Placement|Position|Lt/Rt");
    EXPECT_EQ(feedback.arrivals.size(), before + 2);
    EXPECT_EQ(zone->GetCaptureInfoType(), 0);
    EXPECT_STREQ(CZoneAnnotations::GetCapturePlaceParamName(2), L"");
}

TEST_F(CaptureInfoPlacementTest, TheTimerShowsMinutesAndSecondsAtTheOffsets)
{
    const std::time_t now = 1'800'000'000;
    CaptureProtocols::SetClock([] { return now; });
    // 3725 seconds are 62 * 60 + 5, shown as 62:05: minutes run past 59 and no hours are split
    // off.
    CaptureProtocols::SetStartTime(now - 3725);
    CaptureProtocols::SetOn(true);
    // Both offsets are in the profile before the zone is made, so the drawn place comes from
    // stored values and not from actions.
    setting(L"CaptureFromRight", 40);
    setting(L"CaptureFromBottom", 30);
    CZoneAnnotations* zone = annotations();
    DrawingProbe drawn(400, 300);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(zone->GetTimerText(), L"62:05");
    const auto box = drawn.drawnBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_LE(box->right, 400 - 40);
    // The ink may end up to 7 pixels short of the offset, so the right edge has to fall in 353 to
    // 360.
    EXPECT_GT(box->right, 400 - 40 - 8);
    EXPECT_LE(box->bottom, 300 - 30);
    EXPECT_GT(box->top, 300 - 30 - 2 * cell().cy);

    CaptureProtocols::SetOn(false);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(zone->GetTimerText(), L"");
}

TEST_F(CaptureInfoPlacementTest, TheZoneStepsTheStageLabelAndIsItsWindow)
{
    labels();
    CZoneAnnotations* zone = annotations();
    EXPECT_EQ(CStageName::m_pWnd, zone);
    zone->DoAction(20, 0);
    EXPECT_EQ(CStageName::GetCurrent().str(), L"Peak");
    // Back from "Peak" to "Rest", then past the first name round to the last, "Recovery".
    zone->DoAction(21, 0);
    zone->DoAction(21, 0);
    EXPECT_EQ(CStageName::GetCurrent().str(), L"Recovery");

    // The label stands a text line and 5 pixels above the bottom, right-aligned.
    DrawingProbe drawn(400, 300);
    zone->Draw(&drawn.dc);
    const auto box = drawn.drawnBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_LE(box->bottom, 300 - cell().cy - 5);
    EXPECT_GT(box->right, 400 - 8);

    CaptureProtocols::SetOn(false);
    zone->DoAction(22, 0);
    EXPECT_EQ(zone->GetCaptureFromRight(), 0) << "stage labelling alone allows placing";
    // From 0 the step before had nowhere to go; this one shows that a move is accepted with the
    // capture off.
    zone->DoAction(23, 0);
    EXPECT_EQ(zone->GetCaptureFromRight(), 2 * cell().cx);

    // Destroying the zone has to clear the static window pointer, or later label steps would reach
    // a dead window.
    zones.clear();
    EXPECT_EQ(CStageName::m_pWnd, nullptr);
}
