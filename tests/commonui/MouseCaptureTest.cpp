#include "platformgui/QtTestApp.h"

#include "commonui/IPrecisionControl.h"
#include "commonui/IPrecisionHandler.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/InputMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// A handler that records what the router does to it.
class FakeHandler : public IMouseHandler {
public:
    explicit FakeHandler(std::vector<POINT> points = {}, int order = 0, LockType type = eLockAll)
        : points(std::move(points)), order(order), type(type)
    {
        MouseCapture::Register(this);
    }
    ~FakeHandler() override = default;

    bool HandleMouseMessage(UINT message, WPARAM, POINT point) override
    {
        messages.push_back(message);
        last = point;
        return true;
    }
    void OnReleaseMouse() override { ++releases; }
    void GetAutoPoints(std::vector<POINT>& out) override { out = points; }
    void SetLock(int method) override { locks.push_back(method); }
    bool HasBackgroundPoint() const override { return background; }
    LockType GetLockType() const override { return type; }
    int GetLockOrder() const override { return order; }
    void GetBackgroundRect(CRect& rect) override { rect = backgroundRect; }

    std::vector<POINT> points;
    int order;
    LockType type;
    bool background = false;
    CRect backgroundRect;
    std::vector<UINT> messages;
    std::vector<int> locks;
    int releases = 0;
    POINT last{-1, -1};
};

class MouseRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt's screen stands for the display the clip is limited to.
        qtTestApp();
        unsetDisplay();
        MouseCapture::Initialize(CRect(0, 0, 1000, 800), eInputTouch);
        MouseCapture::m_freeze = false;
        MouseCapture::m_imaging = true;
        utilsOrvena::ResearchMode = false;
        utilsOrvena::CursorClippingDisabled = false;
        utilsOrvena::SetConsoleType(eConsoleUnknown);
    }
    void TearDown() override
    {
        MouseCapture::Unlock();
        if (m_display)
            setenv("DISPLAY", m_display->c_str(), 1);
    }
    // The clip is only recorded without a display, so these tests never
    // hold the pointer of a desktop they run on.
    void unsetDisplay()
    {
        if (const char* display = std::getenv("DISPLAY"))
            m_display = display;
        unsetenv("DISPLAY");
    }
    static bool press(POINT at) { return MouseCapture::HandleMouse(WM_LBUTTONDOWN, MK_LBUTTON, at); }

    std::optional<std::string> m_display;
};

} // namespace

TEST_F(MouseRouting, TouchPressTakesPointsStrictlyWithinFiftyPixels)
{
    FakeHandler handler({{100, 100}, {400, 400}});
    EXPECT_TRUE(press({149, 100}));
    EXPECT_EQ(MouseCapture::GetLock(), &handler);
    EXPECT_EQ(handler.locks, std::vector<int>{0});
    EXPECT_TRUE(MouseCapture::HandleMouse(WM_LBUTTONUP, 0, {149, 100}));
    EXPECT_FALSE(MouseCapture::IsLocked());
    EXPECT_EQ(handler.releases, 1);

    EXPECT_FALSE(press({150, 100}));
    EXPECT_FALSE(MouseCapture::IsLocked());

    EXPECT_TRUE(press({400, 430}));
    EXPECT_EQ(handler.locks.back(), 1);
    // The press itself is not passed on.
    EXPECT_TRUE(handler.messages.empty());
}

TEST_F(MouseRouting, EqualDistanceGoesToTheEarlierHandler)
{
    FakeHandler later({{110, 100}}, 5);
    FakeHandler first({{90, 100}}, 5);
    FakeHandler lowOrder({{100, 130}}, 1);
    // The lower order comes first even when registered last; among equal
    // orders registration decides.
    ASSERT_EQ(MouseCapture::m_handlers, (std::vector<IMouseHandler*>{&lowOrder, &later, &first}));
    press({100, 100});
    EXPECT_EQ(MouseCapture::GetLock(), &later);
    lowOrder.points = {{100, 110}};
    MouseCapture::Unlock();
    press({100, 100});
    EXPECT_EQ(MouseCapture::GetLock(), &lowOrder);
}

TEST_F(MouseRouting, LastBackgroundHandlerLocksOnlyInsideItsRectangle)
{
    FakeHandler a;
    a.background = true;
    a.backgroundRect = CRect(0, 0, 1000, 800);
    FakeHandler b;
    b.background = true;
    b.backgroundRect = CRect(500, 500, 600, 600);
    EXPECT_FALSE(press({100, 100}));
    EXPECT_TRUE(a.locks.empty());
    EXPECT_TRUE(press({550, 550}));
    EXPECT_EQ(MouseCapture::GetLock(), &b);
    EXPECT_EQ(b.locks, std::vector<int>{-1});
}

TEST_F(MouseRouting, NotOnTouchHandlerIsRefusedButTakesTheIndex)
{
    FakeHandler handler({{100, 100}}, 0, eLockNotOnTouch);
    EXPECT_FALSE(MouseCapture::Lock(&handler, 3));
    EXPECT_EQ(MouseCapture::m_autoMethod, 3);
    EXPECT_FALSE(MouseCapture::IsLocked());
    EXPECT_FALSE(press({100, 100}));

    MouseCapture::Initialize(CRect(0, 0, 1000, 800), eInputMouse);
    EXPECT_TRUE(MouseCapture::Lock(&handler, 0));
}

TEST_F(MouseRouting, MoveOnlyHolderGetsMovesClampedToTheClip)
{
    MouseCapture::Initialize(CRect(0, 0, 1000, 800), eInputMouse);
    FakeHandler handler({{100, 100}}, 0, eLockMoveOnly);
    ASSERT_TRUE(MouseCapture::Lock(&handler, 0));
    EXPECT_FALSE(MouseCapture::HandleMouse(WM_LBUTTONDOWN, MK_LBUTTON, {50, 50}));
    const RECT clip{10, 10, 200, 200};
    MouseCapture::ClipCursor(&clip);
    EXPECT_TRUE(MouseCapture::HandleMouse(WM_MOUSEMOVE, 0, {500, 5}));
    EXPECT_EQ(handler.messages, std::vector<UINT>{WM_MOUSEMOVE});
    // Right and bottom edges included.
    EXPECT_EQ(handler.last.x, 200);
    EXPECT_EQ(handler.last.y, 10);
    // Outside the imaging area nothing is routed.
    EXPECT_FALSE(MouseCapture::HandleMouse(WM_MOUSEMOVE, 0, {1000, 5}));
}

TEST_F(MouseRouting, TouchMoveWithoutButtonReleases)
{
    FakeHandler handler({{100, 100}});
    press({100, 100});
    EXPECT_TRUE(MouseCapture::HandleMouse(WM_MOUSEMOVE, MK_LBUTTON, {120, 100}));
    EXPECT_EQ(handler.messages, std::vector<UINT>{WM_MOUSEMOVE});
    EXPECT_TRUE(MouseCapture::HandleMouse(WM_MOUSEMOVE, 0, {120, 100}));
    EXPECT_FALSE(MouseCapture::IsLocked());
    EXPECT_FALSE(MouseCapture::HandleMouse(WM_MOUSEMOVE, 0, {120, 100}));
}

TEST_F(MouseRouting, LockNextStepsMethodsThenHandlers)
{
    MouseCapture::Initialize(CRect(0, 0, 1000, 800), eInputMouse);
    FakeHandler three({{1, 1}, {2, 2}, {3, 3}}, 0);
    FakeHandler none({}, 1);
    FakeHandler two({{5, 5}, {6, 6}}, 2);
    ASSERT_TRUE(MouseCapture::Lock(&three, 0));
    EXPECT_TRUE(MouseCapture::LockNext());
    EXPECT_TRUE(MouseCapture::LockNext());
    EXPECT_EQ(three.locks, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(MouseCapture::LockNext());
    EXPECT_EQ(MouseCapture::GetLock(), &two);
    EXPECT_EQ(two.locks, std::vector<int>{0});
    EXPECT_EQ(three.releases, 1);
    EXPECT_TRUE(MouseCapture::LockNext());
    // Past the last handler with points: round to the first.
    EXPECT_TRUE(MouseCapture::LockNext());
    EXPECT_EQ(MouseCapture::GetLock(), &three);
    EXPECT_TRUE(none.locks.empty());
}

TEST_F(MouseRouting, LockNextWrapsOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        bool research;
        EConsoleType console;
        bool freeze;
        bool imaging;
        bool wraps;
    };
    const Case cases[] = {
        {"plain", false, eConsoleUnknown, false, true, true},
        {"research", true, eConsoleUnknown, false, true, false},
        {"tellun", false, eConsoleTellun, false, true, false},
        {"frozen in imaging", false, eConsoleUnknown, true, true, false},
        {"frozen while measuring", false, eConsoleUnknown, true, false, true},
    };
    MouseCapture::Initialize(CRect(0, 0, 1000, 800), eInputMouse);
    FakeHandler only({{1, 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        utilsOrvena::ResearchMode = c.research;
        utilsOrvena::SetConsoleType(c.console);
        MouseCapture::SetFreeze(c.freeze);
        MouseCapture::SetImaging(c.imaging);
        ASSERT_TRUE(MouseCapture::Lock(&only, 0));
        EXPECT_EQ(MouseCapture::LockNext(), c.wraps);
        EXPECT_EQ(MouseCapture::GetLock(), c.wraps ? &only : nullptr);
    }
}

TEST_F(MouseRouting, LockNextOnTouchUnlocks)
{
    FakeHandler handler({{1, 1}, {2, 2}});
    ASSERT_TRUE(MouseCapture::Lock(&handler, 0));
    EXPECT_FALSE(MouseCapture::LockNext());
    EXPECT_FALSE(MouseCapture::IsLocked());
}

TEST_F(MouseRouting, ClipOnTouchCoversTheDisplayButClampsPoints)
{
    FakeHandler handler({{100, 100}});
    const RECT rect{10, 10, 200, 200};
    MouseCapture::ClipCursor(&rect);
    const CSize screen = platform::gui::primaryScreenSize();
    ASSERT_GT(screen.cy, 200);
    ASSERT_TRUE(platform::gui::cursorClip().has_value());
    EXPECT_EQ(CRect(*platform::gui::cursorClip()), CRect(0, 0, screen.cx, screen.cy));
    EXPECT_EQ(MouseCapture::m_clipRect, CRect(rect));
    press({100, 100});
    MouseCapture::HandleMouse(WM_MOUSEMOVE, MK_LBUTTON, {300, 0});
    EXPECT_EQ(handler.last.x, 200);
    EXPECT_EQ(handler.last.y, 10);

    MouseCapture::Initialize(CRect(0, 0, 1000, 800), eInputMouse);
    const RECT wide{-5, 10, 100000, 200};
    MouseCapture::ClipCursor(&wide);
    EXPECT_EQ(CRect(*platform::gui::cursorClip()), CRect(0, 10, screen.cx, 200));

    utilsOrvena::CursorClippingDisabled = true;
    MouseCapture::ClipCursor(&rect);
    EXPECT_FALSE(platform::gui::cursorClip().has_value());
    EXPECT_EQ(MouseCapture::m_clipRect, CRect(rect));
}

TEST_F(MouseRouting, DestroyedHolderLeavesNoLock)
{
    auto handler = std::make_unique<FakeHandler>(std::vector<POINT>{{100, 100}});
    FakeHandler other({{500, 500}});
    ASSERT_TRUE(press({100, 100}));
    handler.reset();
    EXPECT_FALSE(MouseCapture::IsLocked());
    EXPECT_EQ(MouseCapture::m_handlers, std::vector<IMouseHandler*>{&other});
    // A later move, release or step calls into nothing that is gone.
    EXPECT_FALSE(MouseCapture::HandleMouse(WM_MOUSEMOVE, MK_LBUTTON, {100, 100}));
    EXPECT_FALSE(MouseCapture::HandleMouse(WM_LBUTTONUP, 0, {100, 100}));
    MouseCapture::Initialize(CRect(0, 0, 1000, 800), eInputMouse);
    // Stepping on from no holder finds nothing after it.
    EXPECT_FALSE(MouseCapture::LockNext());
    EXPECT_TRUE(other.locks.empty());
}

namespace {

class RecordingControl : public IPrecisionControl {
public:
    void SetPrecisionHandler(IPrecisionHandler* handler) override { seen.push_back(handler); }
    std::vector<IPrecisionHandler*> seen;
};

class PointHandler : public IPrecisionHandler {
public:
    bool SetPrecisionPoint(POINT) override { return true; }
    POINT GetPrecisionPoint() override { return {}; }
};

} // namespace

TEST(PrecisionMouse, TellsEveryRegisteredControl)
{
    RecordingControl a, b;
    PointHandler handler;
    PrecisionMouse::Register(&a);
    PrecisionMouse::Register(&b);
    PrecisionMouse::Register(&a);
    PrecisionMouse::Register(nullptr);
    PrecisionMouse::UpdateHandler(&handler);
    PrecisionMouse::Unregister(&b);
    PrecisionMouse::ClearPosition();
    PrecisionMouse::Unregister(&a);
    EXPECT_EQ(a.seen, (std::vector<IPrecisionHandler*>{&handler, nullptr}));
    EXPECT_EQ(b.seen, std::vector<IPrecisionHandler*>{&handler});
}
