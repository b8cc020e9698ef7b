/*
 * Tests how a display collection turns the descriptions in its settings file into windows, and how
 * it treats them as a group. A test describes a layout with initialize(), builds it with create()
 * and may build it again after a change; displays that are still wanted survive as the same
 * objects. Mode variables, partly with extra declarations, then steer which display is active or
 * host. Frames written to attached rings show by their count which displays have kept or lost
 * their memory.
 */
#include "CollectionFixture.h"

#include "Display/COverlay.h"
#include "sysutil/LogLineCapture.h"

namespace {

using namespace display_test;

class DisplayLayoutTest : public CollectionTest {};

// The rectangle of the window as the window system reports it, in screen coordinates. It is
// compared only with other results of this function, not with the rectangles given in a layout.
CRect windowRect(CWnd* window)
{
    CRect rect;
    window->GetWindowRect(&rect);
    return rect;
}

} // namespace

TEST_F(DisplayLayoutTest, ARelayoutKeepsSurvivingDisplaysAndDestroysTheRest)
{
    LayoutEntry second{"B 2", "B", true, CRect(80, 0, 160, 60)};
    // Binds the existence of "B 2" to a variable of its own, so it can be switched off and on
    // without touching "B 1".
    second.existsAlias = "second exists";
    initialize({{"B 1", "B", true, CRect(0, 0, 80, 60)}, second});
    std::vector<CDisplay*> made;
    // Called for newly made displays only, which makes the size of made a record of creations: 2
    // after the first create, still 2 after the repeated ones, 3 once "B 2" has come back.
    collection->SetCreateDisplayCallback([&](CDisplay* display) { made.push_back(display); });
    ASSERT_TRUE(create());
    ASSERT_EQ(collection->GetSize(), 2);
    EXPECT_EQ(made, (std::vector<CDisplay*>{collection->GetAt(0), collection->GetAt(1)}));
    // Indices past the end and below zero both give null rather than an error.
    EXPECT_EQ(collection->GetAt(2), nullptr);
    EXPECT_EQ(collection->GetAt(-1), nullptr);
    CDisplay* first = collection->GetAt(0);
    EXPECT_TRUE(first->GetSafeHwnd());
    attachRings();
    writeFrames(1);
    EXPECT_EQ(first->GetFrameCount(), 1);

    // Same layout again: the very same objects, blocks kept.
    ASSERT_TRUE(create());
    EXPECT_EQ(collection->GetAt(0), first);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(first->GetFrameCount(), 1);
    // With removeCine the kept display loses its blocks.
    ASSERT_TRUE(create(true));
    EXPECT_EQ(collection->GetAt(0), first);
    EXPECT_EQ(first->GetFrameCount(), 0);

    // "B 2" no longer exists: destroyed, no window; "B 1" stays.
    setExists("second exists", false);
    ASSERT_TRUE(create());
    ASSERT_EQ(collection->GetSize(), 1);
    EXPECT_EQ(collection->GetAt(0), first);
    EXPECT_EQ(parent.GetChildren().size(), 3u); // the fixture's own display, "B 1", the overlay
    setExists("second exists", true);
    // "B 2" comes back as a new object, since the old one was destroyed, and it takes its former
    // place at index 1.
    ASSERT_TRUE(create());
    EXPECT_EQ(made.size(), 3u);
    EXPECT_EQ(made.back(), collection->GetAt(1));
}

TEST_F(DisplayLayoutTest, UnknownTypesAreSkippedAndTheOverlayCoversTheDisplays)
{
    LayoutEntry unbound{"B 3", "B", true, CRect(0, 0, 200, 200)};
    unbound.existsAlias = "no such variable"; // "Exists" bound to nothing: not existing
    initialize({{"B 1", "B", true, CRect(10, 20, 90, 80)},
                {"Q 1", "No such kind", true, CRect(0, 0, 50, 50)},
                unbound,
                {"B 2", "B", true, CRect(100, 40, 180, 120)}});
    ASSERT_TRUE(create());
    ASSERT_EQ(collection->GetSize(), 2);
    // The second argument counts within the type, not within the whole collection. Here every
    // display is a B display, so both counts agree.
    EXPECT_EQ(collection->FindIndex(DISPLAY_B, 1), collection->GetAt(1));
    EXPECT_EQ(collection->FindIndex(DISPLAY_B, 0), collection->GetAt(0));
    EXPECT_EQ(collection->FindIndex(DISPLAY_UNKNOWN, 0), nullptr);

    // Starts with odd values to show that GetBoundRect replaces the rectangle and does not extend
    // it. The union of (10,20,90,80) and (100,40,180,120) is (10,20,180,120); the skipped entries
    // add nothing.
    CRect bound(1, 2, 3, 4);
    EXPECT_TRUE(collection->GetBoundRect(bound));
    EXPECT_EQ(bound, CRect(10, 20, 180, 120));
    // Without "b-rectangle b" the overlay is exactly the union of the windows.
    CRect expected = windowRect(collection->GetAt(0));
    const CRect second = windowRect(collection->GetAt(1));
    // Right and bottom are enough, as the first window already has the smaller left (10 against
    // 100) and top (20 against 40).
    expected.right = std::max(expected.right, second.right);
    expected.bottom = std::max(expected.bottom, second.bottom);
    EXPECT_EQ(windowRect(collection->GetBaseOverlay()), expected);

    // With it, the rectangle counts too.
    Modes withRect(R"(<variable id="b-rectangle b" type="rectangle"/>)");
    VariableChangeSet changed;
    // The union with (0,0,40,150) runs from 0 to 180 and from 0 to 150. That makes the height 150
    // and the width 180, which is 10 more than the 170 of the windows alone.
    VariableCast<URect>(withRect.FindVariable("b-rectangle b", true), VARTYPE_RECTANGLE)
        ->SetValue(URect(0, 0, 40, 150), changed);
    ASSERT_TRUE(collection->Create(withRect, &parent, false));
    // Asks for the overlay again after the second Create instead of keeping an earlier pointer.
    const CRect overlay = windowRect(collection->GetBaseOverlay());
    EXPECT_EQ(overlay.bottom - overlay.top, 150);
    EXPECT_EQ(overlay.right - overlay.left, expected.right - expected.left + 10);
}

TEST_F(DisplayLayoutTest, ActiveAndHostDisplaysFollowTheMode)
{
    initialize({{"B 1", "B", true, CRect(0, 0, 80, 60), 1}, {"B 2", "B", true, CRect(80, 0, 160, 60), 1}});
    ASSERT_TRUE(create());
    layoutModes.setMode(6);
    // Active state is taken up in Update, so both displays need one after the mode was set. The
    // first must end up inactive, or the host check below could not tell "active" from "first".
    collection->GetAt(0)->Update(true);
    collection->GetAt(1)->Update(true);
    ASSERT_FALSE(collection->GetAt(0)->IsActive());
    Modes selected(R"(<variable id="triplex-mode" type="integer"/>
<variable id="bb-live" type="integer"/>)");
    ASSERT_TRUE(selected.SetVariable("triplex-mode", -5, nullptr, CVariableCollection::UPDATE_NONE));
    ASSERT_TRUE(selected.SetVariable("bb-live", 1, nullptr, CVariableCollection::UPDATE_NONE));
    // Each case names its collection, because the result depends on which variables exist as well
    // as on the mode: mode 6 gives 1 with "bb-live" and 0 without it. A value such as -5 comes out
    // as -1, meaning no active display.
    const struct {
        int mode;
        Modes* variables;
        int active;
    } cases[] = {
        {0, &selected, 0}, // B: one image
        {4, &selected, -1}, // Triplex, "triplex-mode" -5
        {6, &selected, 1}, // Dual B, "bb-live"
        {3, &selected, 0}, // Pulsed Wave: "pw-mode" missing
        {6, &modes, 0}, // Dual B without "bb-live"
    };
    for (const auto& c : cases) {
        c.variables->setMode(c.mode);
        EXPECT_EQ(collection->GetActiveDisplay(*c.variables), c.active) << c.mode;
    }
    // Dual B: the active B display, not the first.
    EXPECT_EQ(collection->GetHostDisplay(layoutModes), collection->GetAt(1));
    layoutModes.setMode(0);
    EXPECT_EQ(collection->GetHostDisplay(layoutModes), collection->GetAt(0));
    layoutModes.setMode(1); // M: no M display
    EXPECT_EQ(collection->GetHostDisplay(layoutModes), nullptr);
}

TEST_F(DisplayLayoutTest, BroadcastsReachEveryDisplay)
{
    // Called before any display exists: the broadcast has nobody to reach and reports false.
    EXPECT_FALSE(collection->InjectImage(nullptr, 0, 0));
    initialize({{"B 1", "B", true, CRect(0, 0, 80, 60), 1}, {"B 2", "B", true, CRect(80, 0, 160, 60), 1}});
    ASSERT_TRUE(create());
    layoutModes.setMode(6); // Dual B, the second live
    collection->GetAt(0)->Update(true);
    collection->GetAt(1)->Update(true);
    attachRings();
    writeFrames(1);
    // With true only the live display loses its frames, here the second; with false the first one
    // is emptied too.
    collection->EraseMemory(true);
    EXPECT_EQ(collection->GetAt(0)->GetFrameCount(), 1);
    EXPECT_EQ(collection->GetAt(1)->GetFrameCount(), 0);
    collection->EraseMemory(false);
    EXPECT_EQ(collection->GetAt(0)->GetFrameCount(), 0);

    // Disturbs the order on purpose, so that the result below can only come from RestoreZOrder.
    collection->GetAt(0)->BringWindowToTop();
    collection->RestoreZOrder();
    const auto order = parent.GetChildren(); // topmost first
    // Guards the three indexed reads that follow. The expected order is last display on top, then
    // the first, and the overlay beneath them.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], collection->GetAt(1));
    EXPECT_EQ(order[1], collection->GetAt(0));
    EXPECT_EQ(order[2], collection->GetBaseOverlay());
}

TEST_F(DisplayLayoutTest, ABrokenOrMissingFileLeavesNoDescriptions)
{
    // "B 1" is complete and only "B 2" breaks off, so the test also shows that descriptions read
    // before the break are not kept.
    const std::string broken = "<displays>" + describe({"B 1"}) + "<display id=\"B 2\" type=\"B\"><variables>";
    // The round without a file has to come first, because the broken file stays in the settings
    // folder once it is written.
    for (const std::string& content : {std::string(), broken}) {
        if (!content.empty())
            settings.write("displays.xml", content);
        const auto lines = LogLineCapture::during([&] { collection->Initialize(); });
        // One line per failed load, and it names the file. The later create() then fails and
        // leaves the collection empty.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(L"displays.xml"), std::wstring::npos) << lines[0];
        EXPECT_FALSE(create());
        EXPECT_EQ(collection->GetSize(), 0);
    }
    // Still usable: the mutexes exist whatever the file.
    EXPECT_TRUE(platform::named::exists(L"Process"));
    EXPECT_TRUE(platform::named::exists(L"Draw"));
}
