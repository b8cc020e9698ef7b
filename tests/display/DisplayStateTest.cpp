/*
 * Checks how a single display turns its bound variables, the mode and the freeze state into
 * placement, index, activity, refill requests, timing text and image signals. Variables and mode
 * are set first, because Create and Update read them and the results are looked at only
 * afterwards. Displays without a window live on the stack, while those given a parent come from
 * new and end in DestroyWindow, which deletes them.
 */
#include "DisplayFixture.h"

#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GuiMessagePump.h"

using namespace display_test;

namespace {

// Counts the refill requests that displays post to the main window.
class MainWindow : public CWnd {
public:
    int refills = 0;

protected:
    // Counts on dispatch, not on posting, so a test must run the event loop before it reads
    // refills. Counted messages still go on to CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 6 && wParam == 0 && lParam == 0)
            ++refills;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class DisplayStateTest : public WiredDisplays {
protected:
    DisplayVariables variables;
};

} // namespace

TEST_F(DisplayStateTest, TheRectangleIsWholeWordsWideAndMovedByTheOrigin)
{
    // The width of 101 is rounded up to 104, which moves the right edge from 111 to 114; the
    // height of 50 stays.
    variables.setRect(10, 20, 111, 70);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    auto* display = new TestDisplay;
    display->SetOrigin(5, 7);
    ASSERT_TRUE(display->Create(info("B 1", DISPLAY_M), &variables.assigned, &parent));
    CRect rect;
    display->GetDisplayRect(rect);
    EXPECT_EQ(rect, CRect(10, 20, 114, 70));
    CRect client;
    display->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 104);
    EXPECT_EQ(client.Height(), 50);
    EXPECT_EQ(display->GetDlgCtrlID(), 16u);
    RECT window, parentWindow;
    display->GetWindowRect(&window);
    parent.GetWindowRect(&parentWindow);
    // The origin shifts only the window, not the rectangle GetDisplayRect returns: 10 + 5 = 15
    // across and 20 + 7 = 27 down.
    EXPECT_EQ(window.left - parentWindow.left, 15);
    EXPECT_EQ(window.top - parentWindow.top, 27);

    // Update with reposition follows a changed rectangle.
    variables.setRect(0, 0, 40, 30);
    // The origin outlives the new rectangle, so the left edge lands at 0 + 5. The parent has not
    // moved, so its earlier rectangle still serves.
    display->Update(true);
    display->GetWindowRect(&window);
    EXPECT_EQ(window.left - parentWindow.left, 5);
    display->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 40);
    display->DestroyWindow();
}

TEST_F(DisplayStateTest, TheIndexIsTheNumberAfterTheLastBlank)
{
    // The index is the number less one. A name without a blank is read whole, so "3" gives 2, and
    // a name without a number, or an empty one, gives -1.
    const std::pair<std::string, int> cases[] = {{"B 2", 1}, {"Dual B 1", 0}, {"3", 2}, {"Spectrum", -1}, {"", -1}};
    for (const auto& [id, index] : cases) {
        TestDisplay display;
        display.Create(info(id), nullptr, nullptr);
        EXPECT_EQ(display.GetDisplayIndex(), index) << id;
    }
}

TEST_F(DisplayStateTest, UpdateNeedsExistsToBeTrue)
{
    // With no variables bound there is no Exists to read, which counts as not existing: Update
    // returns without doing its work.
    TestDisplay unbound;
    unbound.Create(info("B 1"), nullptr, nullptr);
    unbound.Update(false);
    EXPECT_EQ(unbound.updates, 0);

    TestDisplay bound;
    bound.Create(info("B 1"), &variables.assigned, nullptr);
    variables.setExists(false);
    bound.Update(false);
    EXPECT_EQ(bound.updates, 0);
    variables.setExists(true);
    bound.Update(false);
    EXPECT_EQ(bound.updates, 1);
}

TEST_F(DisplayStateTest, ActivityFollowsModeTypeAndTheActiveVariable)
{
    struct Case {
        int mode;
        EDisplayType type;
        const char* id;
        int active;
        bool expected;
    };
    // In modes 3, 4 and 19 the variable chooses between image and spectrum: 1 makes the spectrum
    // active, 0 the B image. In modes 6 and 10 it is compared with the display's index, so "Dual
    // 2" (index 1) is active at 1 and "Dual 1" is not. In modes 0 and 1 the display is active
    // although the variable holds 1 for the B display and 0 for the M display.
    const Case cases[] = {
        {4, DISPLAY_B, "B 1", 1, false},         {4, DISPLAY_SPECTRUM, "S 1", 1, true},
        {4, DISPLAY_B, "B 1", 0, true},          {4, DISPLAY_SPECTRUM, "S 1", 0, false},
        {3, DISPLAY_COMPOUND, "C 1", 1, false},  {19, DISPLAY_VECTOR_DOPPLER, "V 1", 0, false},
        {6, DISPLAY_B, "Dual 1", 1, false},      {6, DISPLAY_B, "Dual 2", 1, true},
        {10, DISPLAY_COMPOUND, "Dual 1", 0, true}, {0, DISPLAY_B, "B 1", 1, true},
        {1, DISPLAY_M, "M 1", 0, true},
    };
    for (const Case& c : cases) {
        modes.setMode(c.mode);
        variables.setInt("Active", c.active);
        TestDisplay display;
        display.Create(info(c.id, c.type), &variables.assigned, nullptr);
        display.Update(false);
        EXPECT_EQ(display.IsActive(), c.expected) << "mode " << c.mode << " " << c.id << " active " << c.active;
    }
}

TEST_F(DisplayStateTest, AnEmptyActiveHalfOfAFrozenSplitAsksTheHostToRefillIt)
{
    GuiMessagePump pump;
    MainWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    AfxSetMainWnd(&main);
    modes.setMode(6);
    variables.setInt("Active", 1);
    freeze.set(true);
    TestDisplay second, first;
    second.Create(info("Dual 2"), &variables.assigned, nullptr);
    first.Create(info("Dual 1"), &variables.assigned, nullptr);

    // Both expected requests come from these three frozen updates of the empty, active half, so
    // one of the three must stay silent. The later updates each miss a condition: first has index
    // 0 while Active is 1, the next runs unfrozen, and filled has cine data.
    second.Update(false);
    second.Update(false);
    second.Update(true);
    first.Update(false);
    freeze.set(false);
    second.Update(false);
    freeze.set(true);
    // Declared before the display that uses its block, so that it is destroyed after it.
    CineRing ring;
    ring.write(1);
    TestDisplay filled;
    filled.Create(info("Dual 2"), &variables.assigned, nullptr);
    filled.AddCineBlock(kB, &ring.block);
    filled.Update(false);

    // The condition is never true, so the loop runs its full 100 ms. That delivers the posted
    // requests and gives a surplus one time to show up in the count.
    runQtUntil([] { return false; }, 100);
    EXPECT_EQ(main.refills, 2);
    // The main window is a local of this test; the global pointer must not outlast it.
    AfxSetMainWnd(nullptr);
}

TEST_F(DisplayStateTest, TheTimingTextShowsTimingsIdAreaAndDropsAndTurnsRedWhenLate)
{
    struct Case {
        int rate;
        double processing, drawing;
        int dropped;
        const char* text;
        bool late;
    };
    // The total is the larger of the two times, not their sum, and the acquisition time is 1000 /
    // rate: 25 gives 40 ms. A frame is late when the total exceeds that period (41.0 > 40) or when
    // frames were dropped, even if the times are short. Rate 0 gives a period of 0, so 0.1 ms is
    // late and 0.0 ms is not.
    const Case cases[] = {
        {25, 12.34, 3.0, 0, "(Prc)  12.3ms\n(Drw)   3.0ms\n(Tot)  12.3ms\n(Acq)   40ms\n(ID)   17\n1, 2, 30, 40\n(Dropped)0",
         false},
        {25, 2.0, 41.0, 0, "(Prc)   2.0ms\n(Drw)  41.0ms\n(Tot)  41.0ms\n(Acq)   40ms\n(ID)   17\n1, 2, 30, 40\n(Dropped)0",
         true},
        {25, 1.0, 1.0, 3, "(Prc)   1.0ms\n(Drw)   1.0ms\n(Tot)   1.0ms\n(Acq)   40ms\n(ID)   17\n1, 2, 30, 40\n(Dropped)3",
         true},
        {0, 0.1, 0.0, 0, "(Prc)   0.1ms\n(Drw)   0.0ms\n(Tot)   0.1ms\n(Acq)    0ms\n(ID)   17\n1, 2, 30, 40\n(Dropped)0",
         true},
        {0, 0.0, 0.0, 0, "(Prc)   0.0ms\n(Drw)   0.0ms\n(Tot)   0.0ms\n(Acq)    0ms\n(ID)   17\n1, 2, 30, 40\n(Dropped)0",
         false},
    };
    for (const Case& c : cases) {
        modes.setRate(c.rate);
        TestDisplay display;
        display.m_timings[0] = c.processing;
        display.m_timings[1] = c.drawing;
        display.m_dropped = c.dropped;
        display.m_frameId = 17;
        // Starts as the opposite of the expected value, so the check passes only if TimingText
        // really writes it.
        bool late = !c.late;
        // The area is printed as left, top, width and height, hence 30 and 40 from the edges 31
        // and 42.
        const std::wstring text = display.TimingText(CRect(1, 2, 31, 42), late);
        const std::string expected(c.text);
        EXPECT_EQ(text, std::wstring(expected.begin(), expected.end()));
        EXPECT_EQ(late, c.late) << c.text;
    }
    TestDisplay display;
    EXPECT_EQ(display.CalcTiming(static_cast<CDisplay::ETimerType>(3)), 0.0);
}

TEST_F(DisplayStateTest, TheTimingTextIsDrawnOnlyWhenAskedFor)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    variables.setRect(0, 0, 160, 120);
    auto* display = new TestDisplay;
    ASSERT_TRUE(display->Create(info("B 1"), &variables.assigned, &parent));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(160, 120, 1, 32, nullptr));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    // Clears the bitmap to black before each drawing, so pixels from an earlier call are not
    // counted. The display has no image data, which leaves the timing text as the only source of
    // other colours.
    const auto drawnPixels = [&] {
        dc.FillSolidRect(CRect(0, 0, 160, 120), RGB(0, 0, 0));
        display->Draw(&dc);
        int count = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                count += dc.GetPixel(x, y) != RGB(0, 0, 0);
        return count;
    };
    display->m_showTiming = false;
    EXPECT_EQ(drawnPixels(), 0);
    display->m_showTiming = true;
    EXPECT_GT(drawnPixels(), 0);
    display->DestroyWindow();
}

TEST_F(DisplayStateTest, GivesItsFourVariables)
{
    TestDisplay display;
    // The stale entries show that the call replaces the list: appending would give seven.
    std::vector<varAssignments> list(3, varAssignments{"old", VARTYPE_INTEGER, ACCESS_READ});
    display.GetVariablesToAssign(list);
    ASSERT_EQ(list.size(), 4u);
    const std::pair<std::string, EVariableType> expected[] = {{"Display Rectangle", VARTYPE_RECTANGLE},
                                                              {"Active", VARTYPE_INTEGER},
                                                              {"Frozen State", VARTYPE_INTEGER},
                                                              {"Exists", VARTYPE_BOOLEAN}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].name, expected[i].first);
        EXPECT_EQ(list[i].type, expected[i].second);
        EXPECT_EQ(list[i].access, i == 0 ? ACCESS_WRITE : ACCESS_READ);
    }
}

TEST_F(DisplayStateTest, CineUpdatesEmitTheImageToEverySlotOnce)
{
    struct Receiver {
        std::vector<std::string> calls;
        std::string name;
        void image(unsigned char* bytes, int width, int height, int flip)
        {
            calls.push_back(name + (bytes ? ":" : ":null:") + std::to_string(width) + "x" + std::to_string(height) +
                            "/" + std::to_string(flip));
        }
    };
    Receiver a{{}, "a"}, b{{}, "b"};
    cSlot<Receiver, void, unsigned char*, int, int, int> slotA, slotB;
    slotA.bind(&a, &Receiver::image);
    slotB.bind(&b, &Receiver::image);
    TestDisplay display;
    display.GetImageSignal().connect(&slotA);
    display.GetImageSignal().connect(&slotB);

    CDisplay::CineUpdateSignal cineUpdate;
    display.ConnectToCineUpdateSlot(&cineUpdate);
    // The repeated connection must not double the emission, so each receiver still gets one call.
    // Without image data that call carries a null pointer and zero sizes.
    display.ConnectToCineUpdateSlot(&cineUpdate);
    cineUpdate();
    EXPECT_EQ(a.calls, (std::vector<std::string>{"a:null:0x0/0"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"b:null:0x0/0"}));

    display.DisconnectToCineUpdateSlot();
    EXPECT_TRUE(cineUpdate.peers().empty());
    cineUpdate();
    EXPECT_EQ(a.calls.size(), 1u);
}

TEST_F(DisplayStateTest, AWindowedDisplayDeletesItselfWhenItsWindowIsDestroyed)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    variables.setRect(0, 0, 40, 40);
    COverlay overlay;
    CDisplay::SetOverlay(&overlay);
    bool deleted = false;
    auto* display = new TestDisplay;
    // The flag lives outside the display, because the object itself can't be read after
    // DestroyWindow.
    display->deletedFlag = &deleted;
    ASSERT_TRUE(display->Create(info("B 1"), &variables.assigned, &parent));
    display->DestroyWindow();
    EXPECT_TRUE(deleted);
    CDisplay::SetOverlay(nullptr);
}
