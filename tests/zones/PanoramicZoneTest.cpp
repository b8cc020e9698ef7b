/*
 * Drives CZonePanoramic through its numbered actions and checks what happens to the builder, the
 * view's variables and the main window. The zone reaches the builder through the static
 * CZone::m_panoramic and sends its messages to the application's main window, so the fixture puts
 * its own objects in both places and takes them out again afterwards. A builder subclass can
 * pretend to have a composed image of a given width, which lets the view be tested without
 * acquiring frames. Posted commands and change sets arrive only when the queue is drained.
 */
#include "ImageZoneFixture.h"

#include "Panoramic/Panoramic.h"
#include "Zones/CZonePanoramic.h"
#include "commonui/LocalizedText.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using zones_test::FeedbackConsumer;
using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// A small motion table: ROIs 32 pixels wide.
constexpr int kSmallTable[CPanoTable::ParamCount] = {2, 1, 30, 32, 40, 4, 1, 2, 1, 60, 30};

// The builder with a composed image of a chosen width in place of one
// registered from frames.
class ComposedPanoramic : public CPanoramic {
public:
    // Zero means no pretended image, and the base class answers instead.
    int composedWidth = 0;
    const uint8_t* GetLatestImage(int* width, int* height) const override
    {
        if (composedWidth == 0)
            return CPanoramic::GetLatestImage(width, height);
        *width = composedWidth;
        *height = 100;
        // Only one byte stands behind this pointer, whatever the width, so it serves callers that
        // want the size and not the pixels.
        return &m_pixel;
    }
    bool HasImageToView() const override { return composedWidth > 0 || CPanoramic::HasImageToView(); }

private:
    uint8_t m_pixel = 0;
};

// The main window: the messages sent around the end of an acquisition with
// whether the builder still acquired, and the posted commands with the
// number of change sets that had arrived before each.
class RecordingMainWindow : public CWnd {
public:
    explicit RecordingMainWindow(const CPanoramic& builder, const std::vector<VariableChangeSet>& sets)
        : m_builder(builder), m_sets(sets)
    {
    }
    std::vector<std::pair<UINT, bool>> sent;
    std::vector<std::pair<WPARAM, std::size_t>> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CZonePanoramic::kAcquisitionEnding || message == CZonePanoramic::kAcquisitionEnded) {
            // The builder is asked while the message is being handled, so the flag tells whether
            // the message came before or after the acquisition stopped.
            sent.emplace_back(message, m_builder.IsAcquiring());
            return 0;
        }
        if (message == CZonePanoramic::kMainWindowCommand) {
            // The number of change sets so far works as a time stamp: a command posted ahead of a
            // change records the count from before it.
            commands.emplace_back(wParam, m_sets.size());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    const CPanoramic& m_builder;
    const std::vector<VariableChangeSet>& m_sets;
};

class PanoramicZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        kvzPath::setPath(kvzPath::Panoramic, folder.file("Panoramic") + L"/");
        builder.SetRebuildParams(kSmallTable);
        ASSERT_TRUE(builder.Init());
        CZone::m_panoramic = &builder;
        main = std::make_unique<RecordingMainWindow>(builder, sets->sets);
        ASSERT_TRUE(main->CreateEx(0, nullptr, L"recording main", 0, CRect(0, 0, 10, 10), nullptr, 0));
        AfxSetMainWnd(main.get());
    }
    // The main window is set back to the host before the recording window is destroyed, and the
    // zones are gone before the builder is closed.
    void TearDown() override
    {
        AfxSetMainWnd(&host);
        CZone::m_panoramic = nullptr;
        zones.clear();
        main->DestroyWindow();
        main.reset();
        builder.Close();
        kvzPath::setPath(kvzPath::Panoramic, L"");
        ImageZoneTest::TearDown();
    }
    // The zoom runs from 10 to 400 in steps of 10 and the rotation from -90 to 90 in steps of 5;
    // the adjustment tests count in these steps.
    CZonePanoramic* panoramic(int width = 160)
    {
        rangedModes(R"(<variable id="Pano Zoom" type="integer"/>
<variable id="Pano Rotate" type="integer"/>
)",
                    R"(<variable id="Pano Zoom" value="100"><range start="10" stop="400" step="10"/></variable>
<variable id="Pano Rotate" value="0"><range start="-90" stop="90" step="5"/></variable>
)");
        load(zoneEntry(R"(id="p" name="Pano" type="Panoramic" container="0")",
                       imageVariables(alias("Pano Zoom") + alias("Pano Rotate") + R"(<variable id="Pano View" type="integer" value="0"/>
<variable id="Pano Offset X" type="integer" value="0"/>
<variable id="Pano Offset Y" type="integer" value="0"/>
)")),
             {{SOURCE_IMAGING, &modes}});
        useGeometry(0, linearSetup());
        setRect(0, CRect(0, 0, width, 130));
        auto* zone = make<CZonePanoramic>(0);
        zone->Update(true);
        return zone;
    }
    bool viewOn() { return intOf(0, "Pano View") != 0; }
    void setMode(const char* id, int value)
    {
        // The change set is local and dropped, so setting a mode this way announces nothing.
        VariableChangeSet changed;
        ASSERT_TRUE(modes.FindIntVariable(id)->SetValue(value, changed)) << id;
    }
    void drainPosted() { EXPECT_TRUE(sets->drain()); }

    // Declared before the window, which keeps a reference to it, and therefore destroyed after it.
    ComposedPanoramic builder;
    std::unique_ptr<RecordingMainWindow> main;
};

} // namespace

TEST_F(PanoramicZoneTest, StartIsRefusedWhileFrozenOrWithTheViewOn)
{
    CZonePanoramic* zone = panoramic();
    setInt(0, "Freeze state", 1);
    // Frozen, the start is refused; below, the view being on refuses it for action 0. Once both
    // are cleared, the same action 2 goes through.
    zone->DoAction(2, 0);
    EXPECT_FALSE(builder.IsAcquiring());
    setInt(0, "Freeze state", 0);
    setInt(0, "Pano View", 1);
    zone->DoAction(0, 0);
    EXPECT_FALSE(builder.IsAcquiring());
    setInt(0, "Pano View", 0);
    zone->DoAction(2, 0);
    EXPECT_TRUE(builder.IsAcquiring());
    int x = 0;
    int y = 0;
    builder.GetMicronsPP(&x, &y);
    // The start also hands the image's scale to the builder.
    EXPECT_EQ(UPoint(x, y), geometry.scale);
}

TEST_F(PanoramicZoneTest, TheEndIsSentAroundComposingAndCancelSendsNothing)
{
    CZonePanoramic* zone = panoramic();
    zone->DoAction(2, 0);
    zone->DoAction(2, 0);
    EXPECT_FALSE(builder.IsAcquiring());
    // The second action 2 ends the acquisition. The first message comes while the builder still
    // acquires, the second once it has stopped.
    const std::vector<std::pair<UINT, bool>> expected{{WM_APP + 5, true}, {WM_APP + 4, false}};
    EXPECT_EQ(main->sent, expected);
    main->sent.clear();
    zone->DoAction(2, 0);
    // Action 4 cancels: no messages, and no image is left to view.
    zone->DoAction(4, 0);
    EXPECT_FALSE(builder.IsAcquiring());
    EXPECT_TRUE(main->sent.empty());
    EXPECT_FALSE(builder.HasImageToView());
}

TEST_F(PanoramicZoneTest, TheViewZoomFitsTheComposedImageInTheZone)
{
    // The zoom is the zone's width over the image's in percent. 800 / 2000 gives 40; 800 / 10000
    // gives 8 and is raised to the lowest zoom of 10; 800 / 800 gives 100; 800 / 600 would give
    // 133 and is held at 100.
    const std::pair<int, int> cases[] = {{2000, 40}, {10000, 10}, {800, 100}, {600, 100}};
    CZonePanoramic* zone = panoramic(800);
    for (const auto& [width, zoom] : cases) {
        setInt(0, "Freeze state", 1);
        // Zoom and offset start at values that fit none of the cases, so the checks see them being
        // set and not merely left alone.
        setMode("Pano Zoom", 70);
        setInt(0, "Pano Offset X", 5);
        builder.composedWidth = width;
        zone->DoAction(3, 0);
        EXPECT_TRUE(viewOn()) << width;
        EXPECT_EQ(modeInt("Pano Zoom"), zoom) << width;
        EXPECT_EQ(intOf(0, "Pano Offset X"), 0) << width;
        zone->DoAction(3, 0);
        EXPECT_FALSE(viewOn()) << width;
    }
}

TEST_F(PanoramicZoneTest, TheToggleTellsTheHostBeforeTheViewChanges)
{
    CZonePanoramic* zone = panoramic();
    // Without a composed image the toggle does nothing.
    zone->DoAction(3, 0);
    drainPosted();
    EXPECT_FALSE(viewOn());
    EXPECT_TRUE(main->commands.empty());
    builder.composedWidth = 100;
    const std::size_t before = sets->sets.size();
    zone->DoAction(3, 0);
    drainPosted();
    EXPECT_TRUE(viewOn());
    ASSERT_EQ(main->commands.size(), 1u);
    // The command arrived when there were exactly as many change sets as before the toggle, so it
    // was handled ahead of the view's own change.
    EXPECT_EQ(main->commands[0], std::make_pair(WPARAM(17), before));
    EXPECT_GT(sets->sets.size(), before);
    // Frozen, turning off differs from the freeze as well; turning on does not.
    setInt(0, "Freeze state", 1);
    zone->DoAction(3, 0);
    drainPosted();
    EXPECT_FALSE(viewOn());
    // Turning off sends a command, because the view's new state, off, no longer matches the
    // freeze. Turning on again matches it, and the count stays at 2.
    EXPECT_EQ(main->commands.size(), 2u);
    zone->DoAction(3, 0);
    drainPosted();
    EXPECT_TRUE(viewOn());
    EXPECT_EQ(main->commands.size(), 2u);
}

TEST_F(PanoramicZoneTest, AFullUpdateTurnsTheViewOffAndEndsAnAcquisition)
{
    CZonePanoramic* zone = panoramic();
    zone->DoAction(2, 0);
    // The view is switched on directly, past the zone's actions, so the full update meets both a
    // running acquisition and a view that is on.
    setInt(0, "Pano View", 1);
    zone->Update(true);
    EXPECT_FALSE(builder.IsAcquiring());
    EXPECT_FALSE(viewOn());
    // The acquisition was ended in the ordinary way, with the message before and the one after,
    // and not cancelled.
    EXPECT_EQ(main->sent.size(), 2u);
    // Unfreezing with the view on turns it off at the next update.
    builder.composedWidth = 100;
    setInt(0, "Freeze state", 1);
    zone->DoAction(3, 0);
    ASSERT_TRUE(viewOn());
    setInt(0, "Freeze state", 0);
    zone->Update(false);
    EXPECT_FALSE(viewOn());
}

TEST_F(PanoramicZoneTest, ViewAdjustmentsActOnlyWithTheViewOn)
{
    FeedbackConsumer feedback;
    feedback.listen(ActionStateInfo(L"Pano", ActionStateType(0), L"Pano Zoom"));
    CZonePanoramic* zone = panoramic(800);
    // With the view off, these three actions leave zoom, rotation and offset alone.
    zone->DoAction(5, 0);
    zone->DoAction(8, 0);
    zone->DoAction(11, 0);
    EXPECT_EQ(modeInt("Pano Zoom"), 100);
    EXPECT_EQ(modeInt("Pano Rotate"), 0);
    EXPECT_EQ(intOf(0, "Pano Offset X"), 0);
    builder.composedWidth = 2000;
    setInt(0, "Freeze state", 1);
    zone->DoAction(3, 0);
    zone->Update(false);
    // The zone is 800 wide and the image 2000, so the view opens at 40 percent, and that is the
    // text reported.
    const std::pair<std::wstring, std::wstring> zoomText(GetStr("zone.focus.zoom").str(), L"40%");
    EXPECT_NE(std::find(feedback.labels.begin(), feedback.labels.end(), zoomText), feedback.labels.end());
    zone->DoAction(5, 0);
    // One step up from 40 gives 50; two steps down then give 30. Action 7 goes straight to 100.
    EXPECT_EQ(modeInt("Pano Zoom"), 50);
    zone->DoAction(6, 0);
    zone->DoAction(6, 0);
    EXPECT_EQ(modeInt("Pano Zoom"), 30);
    zone->DoAction(7, 0);
    EXPECT_EQ(modeInt("Pano Zoom"), 100);
    zone->DoAction(9, 0);
    EXPECT_EQ(modeInt("Pano Rotate"), -5);
    zone->DoAction(10, 0);
    EXPECT_EQ(modeInt("Pano Rotate"), 0);
    setInt(0, "Pano Offset Y", 7);
    zone->DoAction(16, 0);
    EXPECT_EQ(intOf(0, "Pano Offset Y"), 0);
}

TEST_F(PanoramicZoneTest, DirectPointingDragsTheEdges)
{
    MouseCapture::Initialize(CRect(), eInputTouch);
    CZonePanoramic* zone = panoramic();
    const CRect start = builder.GetROI();
    ASSERT_GT(start.Height(), 0);
    // Edge 0 is the top one. Dragging it carries the whole region along: top and bottom both move
    // by 20 and the height stays.
    zone->SetLock(0);
    ASSERT_TRUE(MouseCapture::Lock(zone, 0));
    zone->MouseChangeVariableValue(CPoint(80, start.top + 20));
    EXPECT_EQ(builder.GetROI(), CRect(start.left, start.top + 20, start.right, start.bottom + 20));
    EXPECT_EQ(zone->GetLastMovedEdge(), 0);
    // Edge 1 is the bottom one and moves by itself. It stood at start.bottom + 20 and goes to
    // start.bottom + 10, so the region gets 10 pixels lower in height while its top stays.
    zone->SetLock(1);
    zone->MouseChangeVariableValue(CPoint(80, start.bottom + 10));
    EXPECT_EQ(builder.GetROI(), CRect(start.left, start.top + 20, start.right, start.bottom + 10));
    EXPECT_EQ(toClient(zone, zone->GetPrecisionPoint()), CPoint((start.left + start.right) / 2, start.bottom + 10));
    // The release goes back to the top edge.
    MouseCapture::Unlock();
    EXPECT_EQ(zone->GetActiveEdge(), 0);
}

TEST_F(PanoramicZoneTest, TheFrameIsGreenWhileAcquiring)
{
    CZonePanoramic* zone = panoramic();
    const CRect roi = builder.GetROI();
    const auto frame = [&](COLORREF colour) {
        DrawingProbe drawn(160, 130);
        zone->Draw(&drawn.dc);
        return drawn.boxWhere(RECT{0, 0, 160, 130}, [&](int x, int y) { return drawn.at(x, y) == colour; });
    };
    // Before the start the frame is white; the same search for green finds it once the zone
    // acquires.
    const auto white = frame(RGB(255, 255, 255));
    ASSERT_TRUE(white);
    EXPECT_EQ(CRect(*white), CRect(roi.left, roi.top, roi.right - 1, roi.bottom - 1));
    zone->DoAction(2, 0);
    const auto green = frame(RGB(0, 255, 0));
    ASSERT_TRUE(green);
    EXPECT_EQ(green->top, roi.top);
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    // The mask is black where the frame runs and white elsewhere.
    EXPECT_EQ(mask.at(roi.left, roi.top), RGB(0, 0, 0));
    EXPECT_EQ(mask.at(2, 2), RGB(255, 255, 255));
    // With the view on nothing is drawn.
    setInt(0, "Pano View", 1);
    DrawingProbe none(160, 130);
    zone->Draw(&none.dc);
    EXPECT_EQ(none.drawnCount(), 0);
}
