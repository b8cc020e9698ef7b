/*
 * Feeds one zone synthetic Qt events and raw window messages, then checks how selection, capture,
 * the mouse lock and value changes react. Setup builds a recording subclass from a loaded entry;
 * each test sends input at client points and compares the recorded call names with the zone's
 * state. Settings changed through setInt are followed by Update(false) before the next input. The
 * lock and the input mode belong to MouseCapture rather than to the zone, so teardown resets both.
 */
#include "ZoneFixture.h"

#include "commonui/MouseCapture.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MouseTracking.h"
#include "sysutil/LogLineCapture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>


using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// Another overlay that takes the lock after the zone.
class NextHandler : public IMouseHandler {
public:
    bool HandleMouseMessage(UINT, WPARAM, POINT) override { return true; }
    void GetAutoPoints(std::vector<POINT>& points) override { points.push_back({500, 500}); }
    // Ranks this handler for the hand-over: once it is registered beside the zone, the zone's
    // second press is expected to give it the lock.
    int GetLockOrder() const override { return 20; }
    void GetBackgroundRect(CRect& rect) override { rect = CRect(); }
};

// A zone that notes what the base hands its subclasses.
class NotingZone : public CZone {
public:
    using CZone::CZone;
    // Names in order of arrival. Tests compare the whole vector where an extra call would be
    // wrong, and back() where only the last reaction matters.
    std::vector<std::string> calls;
    // None of these overrides calls the base class, so a gesture leaves just its record here.
    void MouseChangeVariableValue(CPoint) override { calls.push_back("change"); }
    void MouseChangeVariableValueRelease(CPoint) override { calls.push_back("release"); }
    void MouseLeave() override { calls.push_back("leave"); }
    void MouseMove(CPoint) override { calls.push_back("move"); }
    void WheelChangeVariableValue(int delta) override { calls.push_back("wheel " + std::to_string(delta)); }
};

class ZoneMouseTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        load(zoneEntry(R"(id="a" name="Depth" type="Text" container="0")", standardVariables()));
        // Gives a zone of 100 by 40 pixels whose top left corner lies at (10, 20) in its parent.
        setRect(0, CRect(10, 20, 110, 60));
        // The vector owns the zone; the typed pointer is borrowed and is valid only while that
        // element exists.
        zones.emplace_back(new NotingZone(entry(0).info));
        zone = static_cast<NotingZone*>(zones.back().get());
        ASSERT_TRUE(zone->Create(&entry(0).variables));
        zone->Update(true);
    }
    void TearDown() override
    {
        // A test can end with the zone still locked or with touch input set. Both are undone while
        // the zone still exists, before the base teardown.
        MouseCapture::Unlock();
        MouseCapture::Initialize(CRect(), eInputMouse);
        ZoneTest::TearDown();
    }

    // A Qt pointer event at a client point of the zone.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        QWidget* widget = zone->widget();
        // Only a press reports a held button. Moves are sent with none, even the one between press
        // and release in the direct pointing test, so tracking there cannot depend on the event's
        // button state.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        // sendEvent delivers synchronously, so the zone's own reactions can be checked right after
        // the call.
        QApplication::sendEvent(widget, &event);
    }
    void click(QPoint at)
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    LRESULT hitTest(QPoint at)
    {
        const QPoint screen = zone->widget()->mapToGlobal(at);
        // WM_NCHITTEST carries screen coordinates in its LPARAM, hence the mapping from the client
        // point first.
        return zone->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y()));
    }

    NotingZone* zone = nullptr;
};

} // namespace

TEST_F(ZoneMouseTest, AnUnmodifiableZonePassesMovesToItsParent)
{
    setInt(0, "zd Modifiable", 0);
    zone->Update(false);
    send(QEvent::MouseMove, QPoint(5, 7));
    // The parent's copy of the move is awaited in the Qt loop instead of being expected at once.
    ASSERT_TRUE(runQtUntil([&] { return !host.moves.empty(); }));
    // Client (5, 7) plus the zone's corner (10, 20) gives (15, 27) in the parent.
    EXPECT_EQ(host.moves.front(), CPoint(15, 27));
    EXPECT_FALSE(zone->IsSelected());
}

TEST_F(ZoneMouseTest, AHitSelectsUntilThePointerLeavesOrMisses)
{
    send(QEvent::MouseMove, QPoint(5, 5));
    EXPECT_TRUE(zone->IsSelected());
    EXPECT_TRUE(zone->ZoneActivated());
    send(QEvent::MouseMove, QPoint(6, 5));
    // Two moves were sent but one record is expected, so one of the pair is spent without reaching
    // the MouseMove override.
    EXPECT_EQ(zone->calls, std::vector<std::string>{"move"});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(zone->widget(), &leave);
    EXPECT_FALSE(zone->IsSelected());
    EXPECT_EQ(zone->calls.back(), "leave");

    // A miss, through the mouse lock's road, deselects too.
    send(QEvent::MouseMove, QPoint(5, 5));
    ASSERT_TRUE(zone->IsSelected());
    // With this activation value the same point that selected the zone before becomes a miss.
    setInt(0, "Activation value", 1);
    zone->Update(false);
    EXPECT_EQ(hitTest(QPoint(5, 5)), HTTRANSPARENT);
    const QPoint screen = zone->widget()->mapToGlobal(QPoint(5, 5));
    // The handler takes a screen point and reports the message as handled even though it drops the
    // selection.
    EXPECT_TRUE(zone->HandleMouseMessage(WM_MOUSEMOVE, 0, POINT{screen.x(), screen.y()}));
    EXPECT_FALSE(zone->IsSelected());
}

TEST_F(ZoneMouseTest, APressOnALockableZoneLocksAndTheNextPassesTheLockOn)
{
    setInt(0, "Mouse Lock", 1);
    zone->Update(false);
    NextHandler next;
    MouseCapture::Register(zone);
    MouseCapture::Register(&next);
    // The click includes the release, so the checks below show that lock and tracking outlast the
    // button, without window capture.
    click(QPoint(5, 5));
    EXPECT_TRUE(zone->IsLocked());
    EXPECT_TRUE(zone->IsTracking());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The lock position (-1, -1) replaces the click point.
    EXPECT_EQ(zone->calls, std::vector<std::string>{"change"});
    // A press while locked ends the tracking, records the release and hands the lock to the next
    // registered handler.
    send(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(MouseCapture::GetLock(), &next);
    EXPECT_FALSE(zone->IsTracking());
    EXPECT_FALSE(zone->IsSelected());
    EXPECT_EQ(zone->calls.back(), "release");
    // The lock now points at a local object, so it is freed and the handler unregistered before
    // that object goes out of scope.
    MouseCapture::Unlock();
    MouseCapture::Unregister(&next);
}

TEST_F(ZoneMouseTest, DirectPointingCapturesInsteadOfLocking)
{
    setInt(0, "Mouse Lock", 1);
    zone->Update(false);
    // The zone stays lockable; only the input mode changes, and that alone turns the press into a
    // window capture.
    MouseCapture::Initialize(CRect(0, 0, 1024, 768), eInputTouch);
    send(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(CWnd::GetCapture(), zone);
    EXPECT_FALSE(zone->IsLocked());
    EXPECT_TRUE(zone->IsTracking());
    send(QEvent::MouseMove, QPoint(8, 5));
    send(QEvent::MouseButtonRelease, QPoint(8, 5), Qt::LeftButton);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(zone->IsTracking());
    // Press and drag each record a change, and the button release records the end; the drag is not
    // reported as a plain move.
    EXPECT_EQ(zone->calls, (std::vector<std::string>{"change", "change", "release"}));
}

TEST_F(ZoneMouseTest, AnotherLockHolderMakesTheZoneTransparentAndTheLockMessageTakesIt)
{
    EXPECT_NE(hitTest(QPoint(5, 5)), HTTRANSPARENT);
    NextHandler other;
    MouseCapture::Lock(&other, 0);
    EXPECT_EQ(hitTest(QPoint(5, 5)), HTTRANSPARENT);
    // This message moves the lock from the other handler to the zone without any click.
    EXPECT_EQ(zone->SendMessage(WM_APP + 5011), 0);
    EXPECT_TRUE(zone->IsLocked());
    EXPECT_NE(hitTest(QPoint(5, 5)), HTTRANSPARENT);
    zone->ReleaseMouse();
    // Releasing leaves no holder at all; the handler that was displaced does not get the lock
    // back.
    EXPECT_EQ(MouseCapture::GetLock(), nullptr);
}

TEST_F(ZoneMouseTest, TheWheelAndTheScreenRectangle)
{
    // The vertical angle delta of -120 should reach the zone unscaled and with its sign.
    QWheelEvent turn(QPointF(5, 5), QPointF(zone->widget()->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zone->widget(), &turn);
    EXPECT_EQ(zone->calls, std::vector<std::string>{"wheel -120"});
    CRect screen;
    zone->GetBackgroundRect(screen);
    const QPoint origin = zone->widget()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(screen, CRect(origin.x(), origin.y(), origin.x() + 100, origin.y() + 40));
}

TEST_F(ZoneMouseTest, FocusTakenByAnOutsideWindowIsLogged)
{
    CWnd outside;
    // This window has no parent, while the next is a child of the host; that difference decides
    // whether the focus loss is logged.
    ASSERT_TRUE(outside.CreateEx(0, nullptr, L"outside", WS_VISIBLE, CRect(2000, 2000, 2100, 2100), nullptr, 0));
    CWnd inside;
    ASSERT_TRUE(inside.CreateEx(0, nullptr, L"inside", WS_CHILD | WS_VISIBLE, CRect(200, 200, 300, 300), &host, 0));
    send(QEvent::MouseMove, QPoint(5, 5));
    ASSERT_TRUE(zone->IsSelected());
    const auto lines = LogLineCapture::during([&] {
        // The WPARAM of WM_KILLFOCUS names the window gaining focus. Both losses happen inside one
        // log capture, so a single warning means the inner window stayed silent.
        zone->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(inside.GetSafeHwnd()));
        zone->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(outside.GetSafeHwnd()));
    });
    const auto warnings = linesWith(lines, L"An external window (CWnd) took focus from a zone (Depth).");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find(L"|LOG_WARN|zones/zone.OnKillFocus["), std::wstring::npos);
    EXPECT_FALSE(zone->IsSelected());
    EXPECT_EQ(zone->calls.back(), "leave");
}
